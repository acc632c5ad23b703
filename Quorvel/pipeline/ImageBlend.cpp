/*
 * Blends pictures straight into 32-bit pixel rows, past QPainter, with the painter's own rounding.
 * A caller gets a Target from one of the two `of` functions and passes it to `over`, which clips
 * the picture and hands pixelrows::over one row at a time. A Target holds a bare pointer, so the
 * image must outlive it and keep its buffer meanwhile.
 */
#include "Quorvel/pipeline/ImageBlend.h"

#include "Quorvel/pipeline/PixelRows.h"

#include <QPaintEngine>

#include <cmath>

namespace quorvel::imageblend {

std::optional<Target> of(QPainter &painter)
{
    if (!painter.isActive() || !painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster)
        return std::nullopt;
    QPaintDevice *device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return std::nullopt;
    auto *image = static_cast<QImage *>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
        return std::nullopt;
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.hasClipping()
        || painter.opacity() != 1.0)
        return std::nullopt;
    const QTransform t = painter.deviceTransform();
    // A fractional move would need resampling, so it is refused; the 1e6 limit keeps the casts to
    // int below in range.
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())
        || std::abs(t.dx()) > 1e6 || std::abs(t.dy()) > 1e6)
        return std::nullopt;
    // The buffer the painter draws into: taken without detaching, as the
    // painter itself holds it.
    return Target{const_cast<uchar *>(image->constBits()), image->bytesPerLine(), image->size(),
                  QPoint(int(t.dx()), int(t.dy()))};
}

Target of(QImage &image, QSize size)
{
    // bits() detaches a shared image first, so blending changes this image alone. `size` is taken
    // as given and must not exceed the image's.
    return Target{image.bits(), image.bytesPerLine(), size, QPoint()};
}

std::uint32_t opacityByte(double opacity)
{
    // The raster painter keeps opacity in 1/256ths, cut off, and blends
    // with (that × 255) >> 8.
    if (!(opacity > 0))
        return 0;
    // At 0.5, q is 128 and 128 × 255 >> 8 gives 127; a NaN has already returned 0.
    const int q = opacity >= 1 ? 256 : int(opacity * 256);
    return q >= 256 ? 255u : std::uint32_t(q * 255) >> 8;
}

void over(const Target &target, const QImage &picture, QPoint at, std::uint32_t opacity)
{
    if (!target.bits || picture.isNull() || opacity == 0)
        return;
    const QImage source = picture.format() == QImage::Format_ARGB32_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QPoint place = at + target.offset;
    // Outside this overlap the row pointers below would leave one buffer or the other.
    const QRect area = QRect(place, source.size()) & QRect(QPoint(0, 0), target.size);
    if (area.isEmpty())
        return;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *from
            = reinterpret_cast<const std::uint32_t *>(source.constScanLine(y - place.y())) + (area.left() - place.x());
        auto *to = reinterpret_cast<std::uint32_t *>(target.bits + y * target.bytesPerLine) + area.left();
        pixelrows::over(from, to, area.width(), opacity);
    }
}

} // namespace quorvel::imageblend
