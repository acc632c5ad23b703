/*
 * Draws plain text cut to the available width and tells layouts how much room it wants. Painting
 * and heightForWidth share one line-fitting function, so the reserved height follows from the
 * lines that will be drawn. Changes of text, line count or font also ask for a new layout, while
 * colour, alignment and elide mode only repaint.
 */
#include "Quorvel/controls/ElidedLabel.h"

#include "Quorvel/controls/TextElision.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace quorvel {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setFont(TextStyles::font(UiTextStyle::body));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
}

void ElidedLabel::setMaximumLines(int lines)
{
    // Zero and negative counts become one line.
    m_maxLines = std::max(1, lines);
    QSizePolicy policy = sizePolicy();
    // Several lines need the height their width gives, not one line's.
    policy.setVerticalPolicy(m_maxLines > 1 ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_maxLines > 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void ElidedLabel::setTextStyle(UiTextStyle style, std::optional<QFont::Weight> weight)
{
    setFont(weight ? TextStyles::font(style, *weight) : TextStyles::font(style));
}

void ElidedLabel::setRole(UiColorRole role)
{
    m_role = role;
    update();
}

void ElidedLabel::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

QColor ElidedLabel::color() const
{
    // An explicit colour wins over the role; the role is looked up again on each call.
    return m_color ? *m_color : UiColors::of(this).color(m_role);
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QStringList ElidedLabel::linesFor(int width) const
{
    return TextElision::fit(m_text, font(), width, m_maxLines, m_mode);
}

QStringList ElidedLabel::shownLines() const
{
    return linesFor(contentsRect().width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF fm(font());
    const QMargins m = contentsMargins();
    // The whole text on a single line, even when more lines are allowed, so wrapping starts only
    // when the layout gives less width.
    const int width = int(std::ceil(fm.horizontalAdvance(m_text)));
    return QSize(width + m.left() + m.right(), int(std::ceil(fm.height())) + m.top() + m.bottom());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetricsF fm(font());
    const QMargins m = contentsMargins();
    return QSize(int(std::ceil(fm.horizontalAdvance(QStringLiteral("…")))) + m.left() + m.right(),
                 int(std::ceil(fm.height())) + m.top() + m.bottom());
}

bool ElidedLabel::hasHeightForWidth() const
{
    return m_maxLines > 1;
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // At least one line is counted, so the label keeps its height when fitting yields none. Three
    // lines at a spacing of 17.5 ask for ceil(52.5) = 53 plus the margins.
    const qsizetype lines = std::max<qsizetype>(1, linesFor(width - m.left() - m.right()).size());
    return int(std::ceil(QFontMetricsF(font()).lineSpacing() * lines)) + m.top() + m.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(color());
    painter.setFont(font());
    const QFontMetricsF fm(font());
    const QRectF area = QRectF(contentsRect());
    const QStringList lines = shownLines();
    // Line spacing includes the leading, which the last line does not need below it: three lines
    // at 20 with a leading of 2 take 58.
    const double height = fm.lineSpacing() * lines.size() - fm.leading();
    double y = area.top();
    if (m_alignment & Qt::AlignVCenter)
        y = area.top() + (area.height() - height) / 2;
    else if (m_alignment & Qt::AlignBottom)
        y = area.bottom() - height;
    // Only the horizontal part is passed on, because y already holds the vertical placement.
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    for (const QString &line : lines) {
        painter.drawText(QRectF(area.left(), y, area.width(), fm.height()), horizontal | Qt::AlignTop, line);
        y += fm.lineSpacing();
    }
}

void ElidedLabel::changeEvent(QEvent *event)
{
    // The size hints depend on the font; setTextStyle relies on this to get a new layout.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace quorvel
