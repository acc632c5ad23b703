/*
 * Turns drawing code into a bitmap that covers whole output pixels. rasterize asks pixelRect for
 * the rectangle, paints into a transparent image of that size and returns it with the rectangle's
 * top-left as origin.
 */
#include "Quorvel/pipeline/LayerBitmap.h"

#include <cmath>

namespace quorvel {

// Rounds outwards, so partly covered edge pixels are kept: x from 10.3 to 20.2 at scale 2 spans
// 20.6 to 40.4 and gives left 20, right 41, width 21. An empty rect still gets one pixel each way.
std::optional<QRect> LayerBitmap::pixelRect(const QRectF &rect, double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return std::nullopt;
    const double left = std::floor(rect.left() * scale);
    const double top = std::floor(rect.top() * scale);
    const double right = std::ceil(rect.right() * scale);
    const double bottom = std::ceil(rect.bottom() * scale);
    for (double v : {left, top, right, bottom}) {
        // Origins beyond the int range can't be placed; nothing that far out shows anyway.
        if (!std::isfinite(v) || std::abs(v) > 1e9)
            return std::nullopt;
    }
    const double width = right - left;
    const double height = bottom - top;
    if (width > maximumSide || height > maximumSide)
        return std::nullopt;
    return QRect(int(left), int(top), std::max(1, int(width)), std::max(1, int(height)));
}

std::optional<LayerBitmap> LayerBitmap::rasterize(const QRectF &rect, double scale,
                                                  const std::function<void(QPainter &)> &draw)
{
    const std::optional<QRect> pixels = pixelRect(rect, scale);
    if (!pixels)
        return std::nullopt;
    QImage image(pixels->size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        // A design point p lands at p × scale minus the origin, which puts the rectangle's corner
        // at pixel 0, 0.
        painter.setTransform(QTransform(scale, 0, 0, scale, -pixels->left(), -pixels->top()));
        draw(painter);
    }
    return LayerBitmap{std::move(image), pixels->topLeft()};
}

} // namespace quorvel
