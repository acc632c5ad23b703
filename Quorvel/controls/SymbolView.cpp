/*
 * Paints one symbol at the size of the text beside it. The setters store their value and ask for a
 * repaint, a new layout or both. The size hint and the painting each derive the symbol's edge from
 * the same text size.
 */
#include "Quorvel/controls/SymbolView.h"

#include "Quorvel/controls/SymbolIcon.h"

#include <QPainter>

namespace quorvel {

SymbolView::SymbolView(const QString &symbol, UiColorRole role, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_role(role)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(const QString &symbolName)
{
    if (m_symbol == symbolName)
        return;
    m_symbol = symbolName;
    update();
}

void SymbolView::setRole(UiColorRole role)
{
    m_role = role;
    update();
}

void SymbolView::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

QColor SymbolView::color() const
{
    // A set colour wins over the role. Without one the role is looked up in the widget's palette
    // on each call, so a paint after a palette change uses the new shade.
    return m_color ? *m_color : UiColors::of(this).color(m_role);
}

void SymbolView::setTextSize(double pixelSize)
{
    m_textSize = pixelSize;
    updateGeometry();
    update();
}

void SymbolView::setFrameWidth(int width)
{
    m_frameWidth = width;
    updateGeometry();
}

QSize SymbolView::sizeHint() const
{
    const int edge = int(SymbolIcon::pixelSizeForText(m_textSize));
    return QSize(std::max(edge, m_frameWidth), edge);
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double edge = SymbolIcon::pixelSizeForText(m_textSize);
    const QPointF centre = QRectF(rect()).center();
    const QRectF box(centre.x() - edge / 2, centre.y() - edge / 2, edge, edge);
    SymbolIcon::paint(painter, box, m_symbol, color());
}

} // namespace quorvel
