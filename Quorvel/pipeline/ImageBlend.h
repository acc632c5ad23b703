#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <optional>

namespace quorvel::imageblend {

// Pixels that pictures may be blended into straight, without the painter:
// premultiplied 32-bit rows. Results are those the raster painter gives.
struct Target {
    uchar *bits = nullptr;
    qsizetype bytesPerLine = 0;
    QSize size;
    QPoint offset; // added to every position: the painter's whole-pixel move
};

// The image `painter` draws on, when it may be written straight: a raster
// painter on a premultiplied image, source-over, opaque, unclipped, moved by
// whole pixels at most. None otherwise (draw through the painter then).
std::optional<Target> of(QPainter &painter);
// The top-left `size` of an image's pixels.
Target of(QImage &image, QSize size);

// The painter's own rounding of an opacity to a byte, 0–255.
std::uint32_t opacityByte(double opacity);

// `picture` (premultiplied) with its top-left at `at`, over the target,
// clipped to it, at `opacity` / 255.
void over(const Target &target, const QImage &picture, QPoint at, std::uint32_t opacity);

} // namespace quorvel::imageblend
