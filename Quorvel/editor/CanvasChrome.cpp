/*
 * Paints the editing marks of a canvas: guides, layer outlines, corner handles, the drag label and
 * the drop border. The methods are independent of each other and take positions from
 * CanvasGeometry or CanvasSnapping where a layer or guide is involved. Each one that draws saves
 * and restores the painter, so its pen, brush and hints do not reach the next.
 */
#include "Quorvel/editor/CanvasChrome.h"

#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/editor/CanvasSnapping.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel {

namespace {

// A cosmetic pen ignores the painter's transform and counts its width in device pixels, hence the
// factor: 1 point at a ratio of 2 is 2 pixels.
QPen cosmeticPen(const QColor &color, double points, double pixelRatio)
{
    QPen pen(color, points * pixelRatio);
    pen.setCosmetic(true);
    return pen;
}

// The radius shrinks with the inset, so the inner curve stays parallel to the canvas corner; it
// stops at 0 when the inset exceeds the radius.
QPainterPath roundedCanvas(const QSizeF &canvas, double inset)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), canvas).adjusted(inset, inset, -inset, -inset),
                        std::max(0.0, CanvasChrome::cornerRadius - inset),
                        std::max(0.0, CanvasChrome::cornerRadius - inset));
    return path;
}

} // namespace

void CanvasChrome::paintGuides(QPainter &painter, const CanvasGuides &guides, double scale, const QSizeF &canvas,
                               double pixelRatio)
{
    if (guides.isEmpty())
        return;
    painter.save();
    // Opaque and straight: whole device pixels need no antialiasing.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Gives a whole number of device pixels, at least one. At a ratio of 1.5, rounding gives 2,
    // the width is 2 / 1.5 points, and cosmeticPen() multiplies it back to 2 pixels.
    painter.setPen(cosmeticPen(guideColor(), std::max(1.0, std::round(pixelRatio)) / pixelRatio, pixelRatio));
    painter.drawLines(CanvasSnapping::guideLines(guides, scale, canvas));
    painter.restore();
}

void CanvasChrome::paintOutline(QPainter &painter, const Layer &layer, double scale, bool selected,
                                const QColor &accent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    const double width = selected ? 1.5 : 1.0;
    QPen pen(selected ? accent : QColor::fromRgbF(1, 1, 1, 0.7f), width);
    pen.setJoinStyle(Qt::MiterJoin);
    if (!selected) {
        // Dash lengths are in pen widths.
        pen.setDashPattern({5 / width, 3 / width});
    }
    painter.setPen(pen);
    painter.drawPolygon(CanvasGeometry::outline(layer, scale, width / 2));
    painter.restore();
}

void CanvasChrome::paintHandles(QPainter &painter, const LayerFrame &frame, double scale, const QColor &accent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    constexpr double border = 1.5;
    for (CanvasCorner corner : canvasCorners) {
        const QRectF square = CanvasGeometry::handleRect(frame, corner, scale);
        painter.fillRect(square, Qt::white);
        painter.setPen(QPen(accent, border));
        painter.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so moving in by half of 1.5 keeps the border within the
        // white square.
        painter.drawRect(square.adjusted(border / 2, border / 2, -border / 2, -border / 2));
    }
    painter.restore();
}

void CanvasChrome::paintDragLabel(QPainter &painter, const LayerFrame &frame, double scale)
{
    const QString text = CanvasGeometry::dragLabelText(frame);
    const QFont font = TextStyles::monospaced(UiTextStyle::caption2);
    const QFontMetricsF metrics(font);
    // Leaves 7 units at either side of the text and 3 above and below. The corner radius of half
    // the height then rounds the ends fully.
    const QSizeF size(metrics.horizontalAdvance(text) + 2 * 7, metrics.height() + 2 * 3);
    const QPointF centre = CanvasGeometry::dragLabelCentre(frame, scale);
    const QRectF box(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.7f));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

void CanvasChrome::paintDropBorder(QPainter &painter, const QSizeF &canvas, const QColor &accent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent, 3));
    // Half the pen width of 3, so the stroke's outer edge meets the canvas edge instead of
    // crossing it.
    painter.drawPath(roundedCanvas(canvas, 1.5));
    painter.restore();
}

} // namespace quorvel
