#pragma once

#include <QImage>

namespace quorvel {

// One camera picture: opaque 32-bit BGRA (QImage::Format_ARGB32_Premultiplied,
// rows top-down) and the media time it was captured at. Copies share the
// pixels.
struct CameraFrame {
    QImage image;
    double time = 0;

    bool isNull() const { return image.isNull(); }
    int width() const { return image.width(); }
    int height() const { return image.height(); }
    qsizetype stride() const { return image.bytesPerLine(); }
    const uchar *bits() const { return image.constBits(); }
};

} // namespace quorvel
