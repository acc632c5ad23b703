#include "Quorvel/pipeline/ImageScaler.h"

#include "Quorvel/pipeline/BandWorkers.h"

#include <algorithm>

namespace quorvel {

namespace {

// a × (256 − w) + b × w, rounded, two channels per 32-bit lane.
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((a & 0x00ff00ffu) * iw + (b & 0x00ff00ffu) * w + 0x00800080u) >> 8) & 0x00ff00ffu;
    const std::uint32_t ag = (((a >> 8) & 0x00ff00ffu) * iw + ((b >> 8) & 0x00ff00ffu) * w + 0x00800080u) & 0xff00ff00u;
    return rb | ag;
}

} // namespace

std::vector<ImageScaler::Tap> ImageScaler::taps(int sourceLength, int targetLength)
{
    std::vector<Tap> result(std::size_t(std::max(0, targetLength)));
    for (int i = 0; i < targetLength; ++i) {
        // Centre of target pixel i in source pixels, 16.16 fixed point.
        const std::int64_t position
            = (std::int64_t(2 * i + 1) * sourceLength * 65536) / (2 * std::int64_t(targetLength)) - 32768;
        Tap tap{0, 0, 0};
        if (position > 0) {
            tap.index = int(position >> 16);
            tap.weight = std::uint32_t((position >> 8) & 0xff);
        }
        if (tap.index >= sourceLength - 1) {
            tap.index = sourceLength - 1;
            tap.weight = 0;
        }
        tap.next = std::min(tap.index + 1, sourceLength - 1);
        result[std::size_t(i)] = tap;
    }
    return result;
}

bool ImageScaler::suits(QSize crop, QSize size)
{
    return !crop.isEmpty() && !size.isEmpty() && crop.width() <= 2 * size.width()
        && crop.height() <= 2 * size.height();
}

ImageScaler::ImageScaler(QRect crop, QSize size, bool mirror)
    : m_crop(crop), m_size(size), m_columns(taps(crop.width(), size.width())),
      m_rows(taps(crop.height(), size.height())), m_mirror(mirror)
{
    if (mirror)
        std::reverse(m_columns.begin(), m_columns.end());
}

void ImageScaler::scaleRows(const QImage &source, QImage &target, int firstRow, int lastRow) const
{
    if (target.size() == m_size)
        scaleInto(source, target.bits(), target.bytesPerLine(), firstRow, lastRow);
}

void ImageScaler::scaleColumns(const std::uint32_t *line, std::uint32_t *out, std::uint32_t *spare) const
{
    const int width = m_crop.width();
    if (m_size.width() != 2 * width || width < 2) {
        for (const Tap &column : m_columns)
            *out++ = blend(line[column.index], line[column.next], column.weight);
        return;
    }
    // Doubling: target pixel 2k is ¼ of source k − 1 and ¾ of k, pixel
    // 2k + 1 is ¾ of k and ¼ of k + 1 (edges clamped), the same sums as the
    // taps give. Per byte over shifted copies of the row, which vectorises.
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(line);
    auto *even = reinterpret_cast<std::uint8_t *>(spare);
    auto *odd = reinterpret_cast<std::uint8_t *>(spare + width);
    const std::size_t n = std::size_t(width) * 4;
    for (std::size_t i = 0; i < 4; ++i) {
        even[i] = bytes[i];
        odd[n - 4 + i] = bytes[n - 4 + i];
    }
    for (std::size_t i = 4; i < n; ++i)
        even[i] = std::uint8_t((bytes[i - 4] * 64u + bytes[i] * 192u + 128) >> 8);
    for (std::size_t i = 0; i + 4 < n; ++i)
        odd[i] = std::uint8_t((bytes[i] * 192u + bytes[i + 4] * 64u + 128) >> 8);
    const std::uint32_t *evenPixels = spare, *oddPixels = spare + width;
    if (m_mirror) {
        std::uint32_t *last = out + 2 * width - 1;
        for (int k = 0; k < width; ++k) {
            last[-2 * k] = evenPixels[k];
            last[-2 * k - 1] = oddPixels[k];
        }
    } else {
        for (int k = 0; k < width; ++k) {
            out[2 * k] = evenPixels[k];
            out[2 * k + 1] = oddPixels[k];
        }
    }
}

void ImageScaler::scaleInto(const QImage &source, uchar *bits, qsizetype bytesPerLine, int firstRow,
                            int lastRow) const
{
    if (m_crop.isEmpty() || !bits)
        return;
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, m_size.height());
    const auto sourceLine = [&](int index) {
        return reinterpret_cast<const std::uint32_t *>(source.constScanLine(m_crop.y() + index)) + m_crop.x();
    };
    // Source rows are widened once each and kept while neighbouring target
    // rows use them; the vertical mix then runs over contiguous bytes.
    const std::size_t width = std::size_t(m_size.width());
    std::vector<std::uint32_t> widened[2] = {std::vector<std::uint32_t>(width), std::vector<std::uint32_t>(width)};
    std::vector<std::uint32_t> spare(width);
    int held[2] = {-1, -1};
    const auto widenedRow = [&](int index) -> const std::uint32_t * {
        for (int slot = 0; slot < 2; ++slot) {
            if (held[slot] == index)
                return widened[slot].data();
        }
        // Replace the row that is not the other one asked for on this target row.
        const int slot = held[0] < held[1] ? 0 : 1;
        held[slot] = index;
        scaleColumns(sourceLine(index), widened[slot].data(), spare.data());
        return widened[slot].data();
    };
    for (int y = firstRow; y < lastRow; ++y) {
        const Tap &row = m_rows[std::size_t(y)];
        auto *out = reinterpret_cast<std::uint8_t *>(bits + y * bytesPerLine);
        const auto *top = reinterpret_cast<const std::uint8_t *>(widenedRow(row.index));
        if (row.weight == 0) {
            std::copy(top, top + width * 4, out);
            continue;
        }
        const auto *bottom = reinterpret_cast<const std::uint8_t *>(widenedRow(row.next));
        // widenedRow(row.next) never evicts row.index: rows only move forward.
        const std::uint32_t w = row.weight, iw = 256 - w;
        for (std::size_t i = 0; i < width * 4; ++i)
            out[i] = std::uint8_t((top[i] * iw + bottom[i] * w + 128) >> 8);
    }
}

void ImageScaler::scale(const QImage &source, QImage &target, BandWorkers *workers) const
{
    if (!workers) {
        scaleRows(source, target, 0, m_size.height());
        return;
    }
    if (target.size() != m_size)
        return;
    // Detach once here; the bands then write disjoint rows of one buffer.
    uchar *bits = target.bits();
    const qsizetype bytesPerLine = target.bytesPerLine();
    const int bands = workers->bandCount();
    workers->run([&](int band) {
        const auto [first, last] = BandWorkers::bandRows(m_size.height(), bands, band);
        scaleInto(source, bits, bytesPerLine, first, last);
    });
}

} // namespace quorvel
