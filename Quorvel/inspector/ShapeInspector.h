#pragma once

#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"

class QComboBox;

namespace quorvel {

class AdaptiveRow;
class FillEditor;
class InspectorSection;
class SliderRow;
class StrokeEditor;

// The sections of a shape layer: "Shape" (its type, and the corner radius
// of a rounded rectangle), "Fill" and "Outline". A radius hidden with its
// row stays stored.
class ShapeInspector : public InspectorPart {
    Q_OBJECT
public:
    explicit ShapeInspector(FieldLens<ShapeContent> content, QWidget *parent = nullptr);

    void refresh() override;

    InspectorSection *shapeSection() const { return m_shapeSection; }
    InspectorSection *fillSection() const { return m_fillSection; }
    InspectorSection *outlineSection() const { return m_outlineSection; }
    QComboBox *typePicker() const { return m_type; }
    AdaptiveRow *typeRow() const { return m_typeRow; }
    SliderRow *cornerRadiusRow() const { return m_cornerRadius; }
    FillEditor *fillEditor() const { return m_fill; }
    StrokeEditor *outlineEditor() const { return m_outline; }

private:
    FieldLens<ShapeContent> m_content;
    InspectorSection *m_shapeSection;
    InspectorSection *m_fillSection;
    InspectorSection *m_outlineSection;
    QComboBox *m_type;
    AdaptiveRow *m_typeRow;
    SliderRow *m_cornerRadius;
    FillEditor *m_fill;
    StrokeEditor *m_outline;
};

} // namespace quorvel
