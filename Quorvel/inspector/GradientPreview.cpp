/*
 * Paints a strip of fixed height that previews a fill's gradient over a checkerboard. setFill()
 * keeps a copy of the fill and asks for a repaint; paintEvent() then composes squares and gradient
 * in an offscreen image and uses that image as the brush of one rounded shape. paintGradient()
 * turns the stored fill into Qt stops and picks a radial or a linear gradient. The fill is the
 * only state the painting depends on besides the widget's own size, pixel ratio and palette.
 */
#include "Quorvel/inspector/GradientPreview.h"

#include "Quorvel/controls/Checkerboard.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/inspector/FillOps.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace quorvel {

GradientPreview::GradientPreview(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(
        PlainText::toolTip(QStringLiteral("Preview of the gradient (the checkerboard shows where it's see-through)")));
}

void GradientPreview::setFill(const Fill &fill)
{
    // An equal fill returns early, so a refresh that changes nothing costs no repaint.
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

QSize GradientPreview::sizeHint() const
{
    return QSize(160, stripHeight);
}

QSize GradientPreview::minimumSizeHint() const
{
    return QSize(40, stripHeight);
}

void GradientPreview::paintEvent(QPaintEvent *)
{
    // The gradient over the checkerboard first, then clipped once: two
    // clipped layers would let the squares show along the antialiased edge.
    const double ratio = devicePixelRatioF();
    // The image is sized in device pixels: at ratio 2 a 160 by 26 widget gets 320 by 52. Giving it
    // the same ratio lets the layer painter work in logical coordinates, so one area serves both
    // painters.
    QImage strip(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    strip.setDevicePixelRatio(ratio);
    strip.fill(Qt::transparent);
    const QRectF area(rect());
    {
        // The inner scope ends this painter before the image is read as a brush below.
        QPainter layer(&strip);
        Checkerboard::paint(layer, area, squareSize);
        paintGradient(layer, area);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double hairline = 1.0;
    QPainterPath shape;
    // Half the pen width is taken off each side, so the border stays inside the widget instead of
    // being cut at its edge.
    shape.addRoundedRect(area.adjusted(hairline / 2, hairline / 2, -hairline / 2, -hairline / 2), cornerRadius,
                         cornerRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(strip);
    painter.drawPath(shape);
    QColor border = UiColors::of(this).primaryLabel;
    border.setAlphaF(0.1f);
    painter.setPen(QPen(border, hairline));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void GradientPreview::paintGradient(QPainter &painter, const QRectF &area) const
{
    // Qt keeps one colour per location, so stops at one location (a hard
    // edge) are set a hair apart.
    QGradientStops stops;
    double previous = -1;
    for (const ColorStop &stop : m_fill.gradientStops()) {
        // std::clamp would pass a NaN through, so a location that is not finite becomes 0 first.
        double location = std::isfinite(stop.location) ? std::clamp(stop.location, 0.0, 1.0) : 0.0;
        // Two stops at 0.5 end up at 0.5 and 0.500001. Starting previous at -1 leaves a first stop
        // at 0 where it is, and the minimum keeps a shifted stop within Qt's range of 0 to 1.
        if (location <= previous)
            location = std::min(1.0, previous + 1e-6);
        previous = location;
        stops.append({location, stop.color});
    }
    if (stops.isEmpty())
        return;
    if (m_fill.kind == FillKind::radial) {
        // ObjectMode measures in fractions of the filled rectangle, so centre 0.5 and radius 0.5
        // reach all four edges whatever the strip's size.
        QRadialGradient gradient(QPointF(0.5, 0.5), 0.5);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setStops(stops);
        painter.fillRect(area, gradient);
        return;
    }
    const auto [start, end] = FillOps::linearEndPoints(std::isfinite(m_fill.angle) ? m_fill.angle : 0);
    QLinearGradient gradient(start, end);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setStops(stops);
    painter.fillRect(area, gradient);
}

} // namespace quorvel
