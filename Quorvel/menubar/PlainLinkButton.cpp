/*
 * Joins a symbol and a wrapping caption into one clickable area. The two children draw the
 * content, while the button handles the mouse and paints just the pressed and focus feedback
 * behind them.
 */
#include "Quorvel/menubar/PlainLinkButton.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/SymbolView.h"

#include <QBoxLayout>
#include <QPainter>

namespace quorvel {

namespace {
// Upper limit on wrapped lines, handed to the label below.
constexpr int lines = 20;
}

PlainLinkButton::PlainLinkButton(const QString &symbol, UiColorRole role, QWidget *parent)
    : QAbstractButton(parent), m_symbol(new SymbolView(symbol, role)), m_text(new ElidedLabel)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_symbol->setTextSize(TextStyles::pixelSize(UiTextStyle::caption));
    // Mouse events pass through both children, so a press on the symbol or the text reaches the
    // button itself.
    m_symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    m_text->setTextStyle(UiTextStyle::caption);
    m_text->setRole(role);
    m_text->setMaximumLines(lines);
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_text, 1);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Lets the layout ask for a height that fits the given width, which wrapped text needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PlainLinkButton::setLabel(const QString &text)
{
    m_text->setText(text);
    setAccessibleName(text);
    // A new text may wrap to another height, so the parent layout has to measure again.
    updateGeometry();
}

QString PlainLinkButton::label() const
{
    return m_text->text();
}

void PlainLinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (isDown())
        painter.fillRect(rect(), UiColors::withOpacity(UiColors::of(this).primaryLabel, 0.06));
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(UiColors::withOpacity(UiColors::of(this).accent, 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The inset is half the 1.5 pen width, so the outline is not cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
}

} // namespace quorvel
