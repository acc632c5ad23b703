#pragma once

#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"

class QPlainTextEdit;

namespace quorvel {

class BoxStyleEditor;
class FontFamilyCache;
class InspectorSection;
class SliderRow;
class TextEditorBox;
class TextStyleEditor;

// The sections of a text layer: "Text" (the words, several lines, and the
// style with its alignment) and "Background Box" (the box and the padding
// between it and the text). Every keystroke is written at once; the words
// are set back into the editor only when they differ, so the cursor and the
// editor's own undo survive the refresh that each keystroke brings.
class TextInspector : public InspectorPart {
    Q_OBJECT
public:
    TextInspector(FieldLens<TextContent> content, const FontFamilyCache &families, QWidget *parent = nullptr);

    void refresh() override;

    InspectorSection *textSection() const { return m_textSection; }
    InspectorSection *boxSection() const { return m_boxSection; }
    QPlainTextEdit *textEditor() const { return m_text; }
    TextStyleEditor *styleEditor() const { return m_style; }
    BoxStyleEditor *boxEditor() const { return m_box; }
    SliderRow *paddingRow() const { return m_padding; }

    static constexpr int minimumTextHeight = 60;
    static constexpr int maximumTextHeight = 120;

private:
    FieldLens<TextContent> m_content;
    InspectorSection *m_textSection;
    InspectorSection *m_boxSection;
    QPlainTextEdit *m_text;
    TextEditorBox *m_textBox;
    TextStyleEditor *m_style;
    BoxStyleEditor *m_box;
    SliderRow *m_padding;
};

} // namespace quorvel
