/*
 * Lays out three sections over one TickerContent and ties each control to its field. The text
 * style and the background are left to nested editors, which work through lenses narrowed from the
 * same content. Edits go out through the lens one field at a time. refresh() brings the stored
 * content back into the controls and then passes the call on to the nested editors.
 */
#include "Quorvel/inspector/TickerInspector.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/BoxStyleEditor.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorMetrics.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/TextEditorBox.h"
#include "Quorvel/inspector/TextStyleEditor.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace quorvel {

// m_content has to be initialised first, since the style and background editors take their lenses
// from it. m_headlinesBox is missing from this list: it wraps m_headlines and is made in the body,
// which must happen before refresh() uses it.
TickerInspector::TickerInspector(FieldLens<TickerContent> content, const FontFamilyCache &families, QWidget *parent)
    : InspectorPart(parent),
      m_content(std::move(content)),
      m_tickerSection(new InspectorSection(QStringLiteral("Ticker"))),
      m_textSection(new InspectorSection(QStringLiteral("Ticker Text"))),
      m_backgroundSection(new InspectorSection(QStringLiteral("Ticker Background"))),
      m_headlines(new QPlainTextEdit),
      m_separator(new QLineEdit),
      m_speed(new SliderRow({QStringLiteral("Speed"), -600, 600, 5, QStringLiteral("px/s"), 0,
                             QStringLiteral("How fast the text scrolls. Negative values scroll to the right.")})),
      m_edgeFade(new SliderRow({QStringLiteral("Edge fade"), 0, 300, 1, QString(), 0,
                                QStringLiteral("Width of the soft fade where text enters and leaves the bar")})),
      m_padding(new SliderRow({QStringLiteral("Side padding"), 0, 200, 1, QString(), 0,
                               QStringLiteral("Space at the left and right ends of the bar where no text is drawn")})),
      m_style(new TextStyleEditor(m_content.member(&TickerContent::style), false, families)),
      m_box(new BoxStyleEditor(m_content.member(&TickerContent::background)))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(InspectorMetrics::sectionSpacing);
    layout->addWidget(m_tickerSection);
    layout->addWidget(m_textSection);
    layout->addWidget(m_backgroundSection);

    // The headlines: a caption above the editor.
    auto *headlines = new QWidget;
    auto *column = new QVBoxLayout(headlines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(InspectorKit::note(QStringLiteral("Headlines (one per line)"), UiTextStyle::caption));
    m_headlines->setFont(TextStyles::font(UiTextStyle::body));
    // Tab moves on to the next control instead of typing a tab character into a headline.
    m_headlines->setTabChangesFocus(true);
    m_headlines->setAccessibleName(QStringLiteral("Headlines"));
    // The box wraps the editor and is what goes into the layout; refresh() also sets the text
    // through it rather than on the editor.
    m_headlinesBox = new TextEditorBox(m_headlines, minimumHeadlinesHeight, maximumHeadlinesHeight);
    column->addWidget(m_headlinesBox);
    // The tool tip sits on the container, so it covers the caption as well as the editor.
    headlines->setToolTip(PlainText::toolTip(QStringLiteral("Each line becomes one headline in the scrolling loop")));
    m_tickerSection->addRow(headlines);

    m_separator->setAccessibleName(QStringLiteral("Separator"));
    m_tickerSection->addRow(InspectorKit::labelled(QStringLiteral("Separator"), m_separator,
                                                   QStringLiteral("Shown between headlines, e.g. \u201C \u2022 \u201D "
                                                                  "or \u201C | \u201D")));
    for (SliderRow *row : {m_speed, m_edgeFade, m_padding}) {
        InspectorKit::clickFocus(row);
        m_tickerSection->addRow(row);
    }
    m_tickerSection->setFooter(QStringLiteral("Negative speeds scroll to the right."));

    // The nested editors' rows are added to these sections directly, so both look like part of the
    // inspector and not a panel inside it.
    m_textSection->addRows(m_style);
    m_backgroundSection->addRows(m_box);
    m_backgroundSection->setFooter(QStringLiteral("The bar behind the scrolling text."));

    // Each handler below keeps its own copy of the lens.
    const FieldLens<TickerContent> lens = m_content;
    // Set back only with signals blocked, so this is the user's typing.
    connect(m_headlines, &QPlainTextEdit::textChanged, this, [this, lens] {
        // textChanged carries no text, so the whole document is read and stored at each change.
        // Lines stay joined by newlines in the one string: two headlines "A" and "B" are stored as
        // "A\nB".
        const QString text = m_headlines->toPlainText();
        lens.edit([&text](TickerContent &c) { c.text = text; });
    });
    // Exactly as typed: the spaces around a separator are its look.
    connect(m_separator, &QLineEdit::textEdited, this, [lens](const QString &separator) {
        // textEdited comes only from the user's typing, not from setText(), so a refresh can't
        // write the separator back.
        lens.edit([&separator](TickerContent &c) { c.separator = separator; });
    });
    // The sign is stored with the speed and carries the direction: -120 scrolls to the right at
    // the same pace as 120 to the left.
    connect(m_speed, &SliderRow::valueEdited, this,
            [lens](double speed) { lens.edit([speed](TickerContent &c) { c.speed = speed; }); });
    connect(m_edgeFade, &SliderRow::valueEdited, this,
            [lens](double fade) { lens.edit([fade](TickerContent &c) { c.edgeFade = fade; }); });
    connect(m_padding, &SliderRow::valueEdited, this,
            [lens](double padding) { lens.edit([padding](TickerContent &c) { c.padding = padding; }); });
    // Comes last, when every control exists, so the inspector starts out with the stored values.
    refresh();
}

// With no ticker content behind the lens, everything keeps what it last showed, the nested editors
// included. Otherwise one read supplies all the controls of the first section, so they show the
// same state of the layer.
void TickerInspector::refresh()
{
    const std::optional<TickerContent> content = m_content.read();
    if (!content)
        return;
    m_headlinesBox->showText(content->text);
    InspectorKit::showText(m_separator, content->separator);
    InspectorKit::showValue(m_speed, content->speed);
    InspectorKit::showValue(m_edgeFade, content->edgeFade);
    InspectorKit::showValue(m_padding, content->padding);
    // The style and the background aren't passed on; each editor reads its own part again through
    // its lens.
    m_style->refresh();
    m_box->refresh();
}

} // namespace quorvel
