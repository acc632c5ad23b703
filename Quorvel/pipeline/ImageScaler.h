#pragma once

#include "Quorvel/pipeline/ImageBlend.h"
#include "Quorvel/pipeline/PixelRows.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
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

    QRect crop() const { return m_crop; }
    QSize size() const { return m_size; }
    bool mirror() const { return m_mirror; }

    // Writes target rows [firstRow, lastRow). `source` holds `crop`;
    // `target` has the size given above; both premultiplied BGRA.
    void scaleRows(const QImage &source, QImage &target, int firstRow, int lastRow) const;
    // All rows, in bands on `workers` when given. One caller at a time.
    // True when every source pixel it read was opaque.
    bool scale(const QImage &source, QImage &target, BandWorkers *workers) const;
    // Only the target pixels that `part` reaches, when the rest of the
    // source is transparent: `part` (premultiplied) lies at `partOrigin` in
    // the crop's coordinates. Each pixel comes out as in the whole target.
    // `out` becomes the rectangle of the target returned (none when empty).
    QRect scalePart(const QImage &part, QPoint partOrigin, QImage &out) const;
    // What scalePart makes, blended over `target` at `opacity` / 255 with the
    // scaled crop's top-left at `at`, as imageblend::over would blend it, but
    // straight from the rows as they are made: no scaled image in between.
    // Only pixels that land in the target are made. Returns the part of the
    // scaled crop written (none when empty).
    QRect blendPart(const QImage &part, QPoint partOrigin, const imageblend::Target &target, QPoint at,
                    std::uint32_t opacity) const;

    // A part given by its rows, premultiplied: pixels [x, x + count) of its
    // row y, where they lie or written into `scratch` (room for `count`).
    using PartRows = std::function<const std::uint32_t *(int y, int x, int count, std::uint32_t *scratch)>;
    // The same for a part read through `rows`, lying at `part` in the crop.
    QRect scalePart(const PartRows &rows, const QRect &part, QImage &out) const;
    QRect blendPart(const PartRows &rows, const QRect &part, const imageblend::Target &target, QPoint at,
                    std::uint32_t opacity) const;

    // Whether bilinear sampling suits that reduction (no source pixel skipped).
    static bool suits(QSize crop, QSize size);

private:
    struct Tap {
        int index; // first source pixel, relative to the crop
        int next; // second source pixel
        std::uint32_t weight; // of the second, 0–255
    };
    // Two source rows widened to the target's width, kept while
    // neighbouring target rows use them.
    struct Scratch {
        std::vector<std::uint32_t> widened[2];
        std::vector<std::uint32_t> spare;
        int held[2] = {-1, -1};
        bool opaque = true; // every source row widened had alpha 255 throughout
    };
    // Rows of a part's scaled area, kept between calls.
    struct PartScratch {
        std::vector<std::uint32_t> line;
        std::vector<std::uint32_t> widened[2];
        std::vector<std::uint32_t> spare;
        std::vector<std::uint32_t> none;
    };
    static std::vector<Tap> taps(int sourceLength, int targetLength);
    // Walks the target rows that a part reaches within `limit`: `start(area)`
    // first (false stops), then `row(y, top, bottom, weight)` for each row of
    // the area, with the two widened source rows from the area's first column
    // on, to be mixed by `weight`. Returns the area.
    template<typename Start, typename Row>
    QRect partRows(const PartRows &rows, const QRect &part, const QRect &limit, Start &&start, Row &&row) const;
    void widen(const std::uint32_t *line, std::uint32_t *out, std::uint32_t *spare) const;
    void scaleInto(const QImage &source, uchar *bits, qsizetype bytesPerLine, int firstRow, int lastRow,
                   Scratch &scratch) const;

    QRect m_crop;
    QSize m_size;
    std::vector<pixelrows::Sample> m_columns; // unless doubling
    pixelrows::SampleGroups m_groups;
    std::vector<Tap> m_rows;
    std::vector<Tap> m_columnTaps; // as m_columns, for finding what a part reaches
    bool m_mirror = false;
    bool m_doubling = false;
    mutable std::vector<Scratch> m_bands; // one per band, reused between calls
    // The groups of the last part's target columns.
    mutable pixelrows::SampleGroups m_partGroups;
    mutable std::pair<int, int> m_partColumns{-1, -1};
    mutable PartScratch m_part;
};

} // namespace quorvel
