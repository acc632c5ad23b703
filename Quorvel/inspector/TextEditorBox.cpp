/*
 * Wraps a plain text editor in a painted plate whose height follows the text. A change in the
 * document calls updateGeometry(), which makes the surrounding layout ask sizeHint() again, and
 * the fixed vertical policy turns that hint into the real height.
 */
#include "Quorvel/inspector/TextEditorBox.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace quorvel {

namespace {
constexpr double plateRadius = 5;
constexpr int textInset = 4;
} // namespace

TextEditorBox::TextEditorBox(QPlainTextEdit *editor, int minimumHeight, int maximumHeight, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_minimumHeight(minimumHeight), m_maximumHeight(maximumHeight)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(textInset, textInset / 2, textInset, textInset / 2);
    layout->addWidget(editor);
    // The editor gives up its frame and background fills so that the plate drawn in paintEvent()
    // shows through.
    editor->setFrameShape(QFrame::NoFrame);
    editor->viewport()->setAutoFillBackground(false);
    editor->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(editor->document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
}

void TextEditorBox::showText(const QString &text)
{
    // Setting equal text would still clear the undo history and reset the cursor.
    if (m_editor->toPlainText() == text)
        return;
    // Blocks the editor's signals but not its document's, so the box still adjusts its height.
    const QSignalBlocker blocker(m_editor);
    const int position = m_editor->textCursor().position();
    m_editor->setPlainText(text);
    QTextCursor cursor = m_editor->textCursor();
    // characterCount() includes the final paragraph separator, so the last valid position is one
    // less. For "Hello" it is 6, and an old position of 9 becomes 5.
    cursor.setPosition(std::min(position, int(m_editor->document()->characterCount()) - 1));
    m_editor->setTextCursor(cursor);
}

QSize TextEditorBox::sizeHint() const
{
    const QFontMetrics metrics(m_editor->font());
    const int lines = std::max(1, m_editor->document()->lineCount());
    // The last term is the layout's top and bottom margins, half of textInset each. Two lines of
    // spacing 16 with a document margin of 4 give 32 + 8 + 4 = 44 before clamping, which requires
    // minimum <= maximum.
    const int content = lines * metrics.lineSpacing() + 2 * int(m_editor->document()->documentMargin()) + textInset;
    return QSize(160, std::clamp(content, m_minimumHeight, m_maximumHeight));
}

QSize TextEditorBox::minimumSizeHint() const
{
    return QSize(60, m_minimumHeight);
}

void TextEditorBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(QRectF(rect()), plateRadius, plateRadius);
}

} // namespace quorvel
