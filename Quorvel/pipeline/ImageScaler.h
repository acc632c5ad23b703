#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

namespace quorvel {

class BandWorkers;

// Bilinear scaling of premultiplied BGRA, pixel centres aligned, edges
// clamped, written straight into rows of a target. Weights are whole
// 1/256ths with rounding, so a solid colour stays exactly that colour; any
// band of rows comes out as the same rows of the whole.
class ImageScaler {
public:
    // Scales `crop` of a source onto a `size` target, mirrored left to right
    // if asked.
    ImageScaler(QRect crop, QSize size, bool mirror);

    // Writes target rows [firstRow, lastRow). `source` holds `crop`;
    // `target` has the size given above; both premultiplied BGRA.
    void scaleRows(const QImage &source, QImage &target, int firstRow, int lastRow) const;
    // All rows, in bands on `workers` when given.
    void scale(const QImage &source, QImage &target, BandWorkers *workers) const;

    // Whether bilinear sampling suits that reduction (no source pixel skipped).
    static bool suits(QSize crop, QSize size);

private:
    struct Tap {
        int index;            // first source pixel, relative to the crop
        int next;             // second source pixel
        std::uint32_t weight; // of the second, 0–255
    };
    static std::vector<Tap> taps(int sourceLength, int targetLength);
    // `spare` holds as many pixels as the target is wide.
    void scaleColumns(const std::uint32_t *line, std::uint32_t *out, std::uint32_t *spare) const;
    void scaleInto(const QImage &source, uchar *bits, qsizetype bytesPerLine, int firstRow, int lastRow) const;

    QRect m_crop;
    QSize m_size;
    std::vector<Tap> m_columns;
    std::vector<Tap> m_rows;
    bool m_mirror = false;
};

} // namespace quorvel
