/*
 * Edits a TextContent in two sections, one for the words and their style and one for the
 * background box and its padding. The words and the padding are written from here; style and
 * background belong to nested editors with lenses on those members. refresh() reads the content
 * once for its own controls and tells the nested editors to read theirs. Text travels both ways
 * through the same editor widget, so the path back from the model must stay silent, or showing a
 * text would count as typing it.
 */
#include "Quorvel/inspector/TextInspector.h"

#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/inspector/BoxStyleEditor.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorMetrics.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/TextEditorBox.h"
#include "Quorvel/inspector/TextStyleEditor.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>

#include <algorithm>

namespace quorvel {

// m_content must stay declared ahead of m_style and m_box, whose lenses are derived from it after
// the parameter has been moved away.
TextInspector::TextInspector(FieldLens<TextContent> content, const FontFamilyCache &families, QWidget *parent)
    : InspectorPart(parent),
      m_content(std::move(content)),
      m_textSection(new InspectorSection(QStringLiteral("Text"))),
      m_boxSection(new InspectorSection(QStringLiteral("Background Box"))),
      m_text(new QPlainTextEdit),
      m_style(new TextStyleEditor(m_content.member(&TextContent::style), true, families)),
      m_box(new BoxStyleEditor(m_content.member(&TextContent::background))),
      m_padding(new SliderRow({QStringLiteral("Padding"), 0, 100, 1, QString(), 0,
                               QStringLiteral("Space between the text and the edge of its background box")}))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(InspectorMetrics::sectionSpacing);
    layout->addWidget(m_textSection);
    layout->addWidget(m_boxSection);

    m_text->setFont(TextStyles::font(UiTextStyle::body));
    // Tab moves on to the next control instead of inserting a tab character into the text.
    m_text->setTabChangesFocus(true);
    m_text->setAccessibleName(QStringLiteral("Text"));
    m_text->setToolTip(PlainText::toolTip(QStringLiteral("The words to show. Press Return for a new line.")));
    m_textBox = new TextEditorBox(m_text, minimumTextHeight, maximumTextHeight);
    m_textSection->addRow(m_textBox);
    m_textSection->addRows(m_style);
    m_textSection->setFooter(QStringLiteral("Long text wraps inside the box and shrinks to fit if needed."));

    m_boxSection->addRows(m_box);
    InspectorKit::clickFocus(m_padding);
    m_boxSection->addRow(m_padding);
    m_boxSection->setFooter(QStringLiteral("An optional box behind the text, e.g. a badge or label."));

    const FieldLens<TextContent> lens = m_content;
    // Set back only with signals blocked, so this is the user's typing.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this, lens] {
        // textChanged carries no text, so the whole of it is read from the editor and stored on
        // each change.
        const QString text = m_text->toPlainText();
        lens.edit([&text](TextContent &value) { value.text = text; });
    });
    // Padding is a member of TextContent and not of the box style, which is why its row is handled
    // here and not in BoxStyleEditor.
    connect(m_padding, &SliderRow::valueEdited, this,
            [lens](double padding) { lens.edit([padding](TextContent &value) { value.padding = padding; }); });
    refresh();
}

void TextInspector::refresh()
{
    // Reading back a text just typed is harmless: showText() finds it equal and leaves cursor and
    // undo history alone.
    const std::optional<TextContent> content = m_content.read();
    if (!content)
        return;
    // Changed elsewhere (an undo, another window): the cursor stays near where it was.
    m_textBox->showText(content->text);
    // Both must be called here, as the read above updates only the text and the padding.
    m_style->refresh();
    m_box->refresh();
    InspectorKit::showValue(m_padding, content->padding);
}

} // namespace quorvel
