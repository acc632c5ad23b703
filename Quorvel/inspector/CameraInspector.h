#pragma once

#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"

class QComboBox;

namespace quorvel {

class AdaptiveRow;
class InspectorSection;
class SliderRow;
class StrokeEditor;

// The "Webcam" section of a webcam layer: the window's shape (no
// triangle: a stored one shows no selection and is left as it is), its
// corner radius while it is a rounded rectangle, how the camera picture
// fits, and its border.
class CameraInspector : public InspectorPart {
    Q_OBJECT
public:
    explicit CameraInspector(FieldLens<CameraContent> content, QWidget *parent = nullptr);

    void refresh() override;

    InspectorSection *section() const { return m_section; }
    QComboBox *shapePicker() const { return m_shape; }
    AdaptiveRow *shapeRow() const { return m_shapeRow; }
    SliderRow *cornerRadiusRow() const { return m_cornerRadius; }
    QComboBox *fitPicker() const { return m_fit; }
    StrokeEditor *borderEditor() const { return m_border; }

private:
    FieldLens<CameraContent> m_content;
    InspectorSection *m_section;
    QComboBox *m_shape;
    AdaptiveRow *m_shapeRow;
    SliderRow *m_cornerRadius;
    QComboBox *m_fit;
    StrokeEditor *m_border;
};

} // namespace quorvel
