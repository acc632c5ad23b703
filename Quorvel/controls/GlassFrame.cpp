#include "Quorvel/controls/GlassFrame.h"

#include "Quorvel/controls/GlassLook.h"
#include "Quorvel/controls/GlassPainter.h"

#include <QPainter>

namespace quorvel {

GlassFrame::GlassFrame(Shape shape, double cornerRadius, QWidget *parent)
    : QWidget(parent), m_shape(shape), m_radius(cornerRadius)
{
    setContentsMargins(GlassMetrics::shadowMargins());
}

void GlassFrame::setTint(std::optional<QColor> tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    update();
}

void GlassFrame::setHighlight(double highlight)
{
    if (m_highlight == highlight)
        return;
    m_highlight = highlight;
    update();
}

QRect GlassFrame::glassRect() const
{
    return rect().marginsRemoved(GlassMetrics::shadowMargins());
}

void GlassFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    GlassBackground glass;
    const QRectF r = QRectF(glassRect());
    glass.shape = m_shape == Shape::capsule ? GlassPainter::capsule(r) : GlassPainter::roundedRect(r, m_radius);
    glass.tint = m_tint;
    glass.highlight = m_highlight;
    GlassPainter::paintBehind(painter, glass, UiColors::of(this));
    // Children paint after this; they sit inside the padding, clear of the
    // hairline, so drawing it now keeps it on top of everything visible.
    GlassPainter::paintEdge(painter, glass);
}

} // namespace quorvel
