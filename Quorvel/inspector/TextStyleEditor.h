#pragma once

#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"

#include <QStringList>

class QComboBox;

namespace quorvel {

class AdaptiveRow;
class FillEditor;
class FontFamilyCache;
class GlassButton;
class InspectorRows;
class SegmentedControl;
class SliderRow;
class StrokeEditor;

// Edits the font and paint of text: font family, size, bold and italic,
// the alignment where the place has one, the "Text fill" (never "None") and
// the "Text outline". The families are the shared list of choices, read
// when the editor shows and again whenever the list changes; a family the
// list lacks (a font no longer installed) shows no entry and stays stored.
// Its rows join the section that adds it (InspectorSection::addRows).
class TextStyleEditor : public InspectorPart {
    Q_OBJECT
public:
    TextStyleEditor(FieldLens<TextStyle> style, bool showAlignment, const FontFamilyCache &families,
                    QWidget *parent = nullptr);

    void refresh() override;

    bool showsAlignment() const { return m_showAlignment; }
    InspectorRows *rows() const { return m_rows; }
    QComboBox *fontPicker() const { return m_font; }
    AdaptiveRow *fontRow() const { return m_fontRow; }
    SliderRow *sizeRow() const { return m_size; }
    GlassButton *boldButton() const { return m_bold; }
    GlassButton *italicButton() const { return m_italic; }
    // Null when the editor has no alignment.
    AdaptiveRow *alignmentRow() const { return m_alignmentRow; }
    SegmentedControl *alignmentPicker() const { return m_alignment; }
    FillEditor *fillEditor() const { return m_fill; }
    StrokeEditor *outlineEditor() const { return m_outline; }

private:
    void showFamilies();
    GlassButton *makeToggle(const QString &title, const QString &help);

    FieldLens<TextStyle> m_style;
    bool m_showAlignment;
    const FontFamilyCache &m_familyCache;
    QStringList m_families;
    InspectorRows *m_rows;
    QComboBox *m_font;
    AdaptiveRow *m_fontRow;
    SliderRow *m_size;
    GlassButton *m_bold;
    GlassButton *m_italic;
    AdaptiveRow *m_alignmentRow = nullptr;
    SegmentedControl *m_alignment = nullptr;
    FillEditor *m_fill;
    StrokeEditor *m_outline;
};

} // namespace quorvel
