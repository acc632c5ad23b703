#pragma once

#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"

class QLineEdit;
class QPlainTextEdit;

namespace quorvel {

class BoxStyleEditor;
class FontFamilyCache;
class InspectorSection;
class SliderRow;
class TextEditorBox;
class TextStyleEditor;

// The sections of a news-ticker layer: "Ticker" (the headlines, one per
// line, the separator stored exactly as typed, spaces included, the speed
// and direction, the edge fade and the side padding), "Ticker Text" (the
// style, without alignment) and "Ticker Background" (the bar, without
// padding: the side padding lives in the first section).
class TickerInspector : public InspectorPart {
    Q_OBJECT
public:
    TickerInspector(FieldLens<TickerContent> content, const FontFamilyCache &families, QWidget *parent = nullptr);

    void refresh() override;

    InspectorSection *tickerSection() const { return m_tickerSection; }
    InspectorSection *textSection() const { return m_textSection; }
    InspectorSection *backgroundSection() const { return m_backgroundSection; }
    QPlainTextEdit *headlinesEditor() const { return m_headlines; }
    TextEditorBox *headlinesBox() const { return m_headlinesBox; }
    QLineEdit *separatorField() const { return m_separator; }
    SliderRow *speedRow() const { return m_speed; }
    SliderRow *edgeFadeRow() const { return m_edgeFade; }
    SliderRow *paddingRow() const { return m_padding; }
    TextStyleEditor *styleEditor() const { return m_style; }
    BoxStyleEditor *boxEditor() const { return m_box; }

    static constexpr int minimumHeadlinesHeight = 80;
    static constexpr int maximumHeadlinesHeight = 160;

private:
    FieldLens<TickerContent> m_content;
    InspectorSection *m_tickerSection;
    InspectorSection *m_textSection;
    InspectorSection *m_backgroundSection;
    QPlainTextEdit *m_headlines;
    TextEditorBox *m_headlinesBox;
    QLineEdit *m_separator;
    SliderRow *m_speed;
    SliderRow *m_edgeFade;
    SliderRow *m_padding;
    TextStyleEditor *m_style;
    BoxStyleEditor *m_box;
};

} // namespace quorvel
