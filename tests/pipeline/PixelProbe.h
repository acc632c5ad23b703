#pragma once

#include <QImage>
#include <QRect>

#include <functional>

// Small helpers for reading painted bitmaps in tests.
namespace pixelprobe {

inline int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// The smallest rectangle holding every pixel whose alpha passes `threshold`.
inline QRect inkBounds(const QImage &image, int threshold = 0)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > threshold)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

inline qint64 alphaSum(const QImage &image, const QRect &area)
{
    qint64 sum = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            sum += qAlpha(image.pixel(x, y));
    }
    return sum;
}

// Premultiplied components of a pixel, as stored.
struct Premultiplied {
    int r, g, b, a;
};
inline Premultiplied premultipliedAt(const QImage &image, int x, int y)
{
    const QRgb p = reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
    return {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
}

} // namespace pixelprobe
