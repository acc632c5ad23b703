/*
 * Paints glass in two passes around the caller's content: paintBehind() first, then the content,
 * then paintEdge() with the same GlassBackground. Nothing is kept between calls, and the drawing
 * methods save and restore the painter, so the caller's pen, brush and clip survive. The shape
 * helpers build the outlines that controls use for painting and for hit tests alike.
 */
#include "Quorvel/controls/GlassPainter.h"

#include "Quorvel/controls/SymbolIcon.h"

#include <QPainter>

namespace quorvel {

void GlassPainter::paintShadow(QPainter &painter, const QPainterPath &shape, QColor color, double radius,
                               QPointF offset)
{
    if (shape.isEmpty() || radius <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Outside the shape only: translucent glass must not look darker than
    // the same glass without a shadow.
    QPainterPath outside;
    // Has to hold the whole blur: the strokes reach radius beyond the moved outline, and 4 more
    // leaves slack.
    outside.addRect(shape.boundingRect().adjusted(-radius - 4, -radius - 4, radius + 4, radius + 4).translated(offset));
    painter.setClipPath(outside.subtracted(shape));
    // The moved shape at part of the opacity, and around it nested strokes
    // whose overlaps fall off linearly to nothing at the radius.
    const QPainterPath moved = shape.translated(offset);
    const double alpha = color.alphaF();
    QColor core = color;
    core.setAlphaF(float(alpha * 0.4));
    painter.fillPath(moved, core);
    const int rings = 6;
    QColor ring = color;
    // A colour at 0.12 gives a core of 0.048 and six rings of 0.01 each.
    ring.setAlphaF(float(alpha * 0.5 / rings));
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i <= rings; ++i) {
        // Half of a stroke lies on either side of the outline, hence the factor 2. With radius 3
        // the widths are 1 to 6 and reach 0.5 to 3 outwards: close to the edge six rings add up,
        // at 2.2 out only the last two do.
        QPen pen(ring, 2.0 * radius * i / rings);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawPath(moved);
    }
    painter.restore();
}

void GlassPainter::paintBehind(QPainter &painter, const GlassBackground &glass, const UiPalette &palette)
{
    if (glass.shape.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintShadow(painter, glass.shape, QColor::fromRgbF(0, 0, 0, 0.12f), 3.0, QPointF(0, 1));
    const QColor fill = glass.tint ? UiColors::withOpacity(*glass.tint, 0.92) : palette.regularMaterial;
    painter.fillPath(glass.shape, fill);
    if (glass.highlight > 0)
        painter.fillPath(glass.shape, QColor::fromRgbF(1, 1, 1, float(glass.highlight)));
    painter.restore();
}

void GlassPainter::paintEdge(QPainter &painter, const GlassBackground &glass)
{
    if (glass.shape.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Clipped to the shape, only the inner half of a line drawn on the
    // outline shows: a 1.5 line leaves a 0.75 hairline inside the edge.
    painter.setClipPath(glass.shape);
    QPen pen(QColor::fromRgbF(1, 1, 1, 0.16f), 1.5);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(glass.shape);
    painter.restore();
}

double GlassPainter::chevronEdge()
{
    return SymbolIcon::pixelSizeForText(9);
}

void GlassPainter::paintChevron(QPainter &painter, const QRectF &box, const QColor &color)
{
    const double edge = chevronEdge();
    // The glyph is placed as a square of side edge starting at the origin, so half the edge is
    // taken off to centre it.
    const QPainterPath chevron = SymbolIcon::path(QStringLiteral("chevron.down"), edge)
                                     .translated(box.center().x() - edge / 2, box.center().y() - edge / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(chevron, color);
    // The stroke straddles the outline and adds 0.3 on each side.
    painter.strokePath(chevron, QPen(color, 0.6));
    painter.restore();
}

void GlassPainter::paintFocusRing(QPainter &painter, const QPainterPath &ring, const UiPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(UiColors::withOpacity(palette.accent, 0.6), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ring);
    painter.restore();
}

QPainterPath GlassPainter::capsule(const QRectF &rect)
{
    QPainterPath path;
    // Half the shorter side makes the ends full semicircles: 100 by 34 gives 17, and a square
    // becomes a circle.
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath GlassPainter::roundedRect(const QRectF &rect, double radius)
{
    QPainterPath path;
    // Held to half of either side, or neighbouring corners would overlap: radius 12 on a rect of
    // 40 by 16 becomes 8.
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, r, r);
    return path;
}

} // namespace quorvel
