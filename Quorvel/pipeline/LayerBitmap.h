#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRectF>

#include <functional>
#include <optional>

namespace quorvel {

// A layer drawn into its own bitmap and the output pixel where the bitmap's
// top-left corner belongs. The origin is always a whole output pixel, so a
// cached bitmap composites without resampling.
struct LayerBitmap {
    QImage image; // Format_ARGB32_Premultiplied
    QPoint origin;

    static constexpr int maximumSide = 8192;

    // Draws `rect` (design points, y down) at `scale` output pixels per point.
    // The painter handed to `draw` maps design points onto the bitmap. Nothing
    // when the bitmap would be larger than maximumSide on a side or the
    // geometry is not finite.
    static std::optional<LayerBitmap> rasterize(const QRectF &rect, double scale,
                                                const std::function<void(QPainter &)> &draw);
    // The output-pixel rectangle `rasterize` would allocate for `rect`.
    static std::optional<QRect> pixelRect(const QRectF &rect, double scale);
};

} // namespace quorvel
