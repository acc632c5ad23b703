#include "Quorvel/inspector/TextInspector.h"

#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/inspector/BoxStyleEditor.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorMetrics.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/TextStyleEditor.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>

#include <algorithm>

namespace quorvel {

namespace {
constexpr double textBoxRadius = 5;
constexpr int textInset = 4;
} // namespace

// The text editor on a rounded plate of the text-background colour, as tall
// as its lines within the bounds (it scrolls beyond them).
class TextInspector::TextBox : public QWidget {
public:
    TextBox(QPlainTextEdit *editor, QWidget *parent = nullptr) : QWidget(parent), m_editor(editor)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(textInset, textInset / 2, textInset, textInset / 2);
        layout->addWidget(editor);
        editor->setFrameShape(QFrame::NoFrame);
        editor->viewport()->setAutoFillBackground(false);
        editor->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(editor->document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(m_editor->font());
        const int lines = std::max(1, m_editor->document()->lineCount());
        const int content = lines * metrics.lineSpacing() + 2 * int(m_editor->document()->documentMargin()) + textInset;
        return QSize(160, std::clamp(content, minimumTextHeight, maximumTextHeight));
    }
    QSize minimumSizeHint() const override { return QSize(60, minimumTextHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(QRectF(rect()), textBoxRadius, textBoxRadius);
    }

private:
    QPlainTextEdit *m_editor;
};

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
    m_text->setTabChangesFocus(true);
    m_text->setAccessibleName(QStringLiteral("Text"));
    m_text->setToolTip(PlainText::toolTip(QStringLiteral("The words to show. Press Return for a new line.")));
    m_textBox = new TextBox(m_text);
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
        const QString text = m_text->toPlainText();
        lens.edit([&text](TextContent &value) { value.text = text; });
    });
    connect(m_padding, &SliderRow::valueEdited, this,
            [lens](double padding) { lens.edit([padding](TextContent &value) { value.padding = padding; }); });
    refresh();
}

void TextInspector::refresh()
{
    const std::optional<TextContent> content = m_content.read();
    if (!content)
        return;
    if (m_text->toPlainText() != content->text) {
        // Changed elsewhere (an undo, another window): keep the cursor near
        // where it was.
        const QSignalBlocker blocker(m_text);
        const int position = m_text->textCursor().position();
        m_text->setPlainText(content->text);
        QTextCursor cursor = m_text->textCursor();
        cursor.setPosition(std::min(position, int(m_text->document()->characterCount()) - 1));
        m_text->setTextCursor(cursor);
    }
    m_style->refresh();
    m_box->refresh();
    InspectorKit::showValue(m_padding, content->padding);
}

} // namespace quorvel
