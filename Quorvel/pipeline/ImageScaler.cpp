#include "Quorvel/pipeline/ImageScaler.h"

#include "Quorvel/pipeline/BandWorkers.h"

#include <algorithm>
#include <tuple>

namespace quorvel {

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
    : m_crop(crop), m_size(size), m_rows(taps(crop.height(), size.height())), m_mirror(mirror)
{
    const int width = crop.width();
    m_doubling = width >= 2 && size.width() == 2 * width;
    std::vector<Tap> columns = taps(width, size.width());
    if (mirror)
        std::reverse(columns.begin(), columns.end());
    m_columnTaps = columns;
    if (m_doubling || width < 1)
        return;
    // As pairs of neighbours: a tap clamped at the last pixel takes all of
    // the second of the last two, which is the same pixel.
    m_columns.reserve(columns.size());
    for (const Tap &tap : columns) {
        if (width == 1)
            m_columns.push_back({0, 0});
        else if (tap.next == tap.index + 1)
            m_columns.push_back({tap.index, tap.weight});
        else
            m_columns.push_back({tap.index - 1, 256});
    }
    if (width > 1)
        m_groups = pixelrows::groupSamples(m_columns.data(), int(m_columns.size()), width);
}

void ImageScaler::scaleRows(const QImage &source, QImage &target, int firstRow, int lastRow) const
{
    if (target.size() != m_size)
        return;
    Scratch scratch;
    scaleInto(source, target.bits(), target.bytesPerLine(), firstRow, lastRow, scratch);
}

void ImageScaler::widen(const std::uint32_t *line, std::uint32_t *out, std::uint32_t *spare) const
{
    const int width = m_crop.width();
    if (m_doubling) {
        if (!m_mirror) {
            pixelrows::doubleRow(line, width, out);
            return;
        }
        pixelrows::doubleRow(line, width, spare);
        pixelrows::reverseRow(spare, m_size.width(), out);
        return;
    }
    if (width == 1) {
        std::fill(out, out + m_size.width(), line[0]);
        return;
    }
    pixelrows::sampleRow(line, m_columns.data(), m_groups, int(m_columns.size()), out);
}

void ImageScaler::scaleInto(const QImage &source, uchar *bits, qsizetype bytesPerLine, int firstRow, int lastRow,
                            Scratch &scratch) const
{
    if (m_crop.isEmpty() || !bits)
        return;
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, m_size.height());
    const auto sourceLine = [&](int index) {
        return reinterpret_cast<const std::uint32_t *>(source.constScanLine(m_crop.y() + index)) + m_crop.x();
    };
    const std::size_t width = std::size_t(m_size.width());
    for (auto &row : scratch.widened)
        row.resize(width);
    scratch.spare.resize(m_mirror && m_doubling ? width : 0);
    // Held rows belong to the source of the last call: start afresh.
    scratch.held[0] = scratch.held[1] = -1;
    const auto widenedRow = [&](int index) -> const std::uint32_t * {
        for (int slot = 0; slot < 2; ++slot) {
            if (scratch.held[slot] == index)
                return scratch.widened[slot].data();
        }
        // Replace the row that is not the other one asked for on this target row.
        const int slot = scratch.held[0] < scratch.held[1] ? 0 : 1;
        scratch.held[slot] = index;
        const std::uint32_t *line = sourceLine(index);
        // Read anyway, so checking it here costs next to nothing.
        scratch.opaque = scratch.opaque && pixelrows::opaque(line, std::size_t(m_crop.width()));
        widen(line, scratch.widened[slot].data(), scratch.spare.data());
        return scratch.widened[slot].data();
    };
    for (int y = firstRow; y < lastRow; ++y) {
        const Tap &row = m_rows[std::size_t(y)];
        auto *out = reinterpret_cast<std::uint8_t *>(bits + y * bytesPerLine);
        const auto *top = reinterpret_cast<const std::uint8_t *>(widenedRow(row.index));
        if (row.weight == 0) {
            std::copy(top, top + width * 4, out);
            continue;
        }
        // widenedRow(row.next) never evicts row.index: rows only move forward.
        const auto *bottom = reinterpret_cast<const std::uint8_t *>(widenedRow(row.next));
        pixelrows::mix(top, bottom, out, width * 4, row.weight, true);
    }
}

QRect ImageScaler::scalePart(const QImage &part, QPoint partOrigin, QImage &out) const
{
    const QRect inCrop = QRect(partOrigin, part.size()) & QRect(QPoint(0, 0), m_crop.size());
    if (inCrop.isEmpty() || m_size.isEmpty()) {
        out = QImage();
        return QRect();
    }
    // The target pixels whose two source pixels meet the part.
    const auto reach = [](const std::vector<Tap> &taps, int first, int last) {
        int from = -1, to = -1;
        for (int i = 0; i < int(taps.size()); ++i) {
            const Tap &tap = taps[std::size_t(i)];
            const bool meets = (tap.index >= first && tap.index <= last) || (tap.next >= first && tap.next <= last);
            if (meets) {
                if (from < 0)
                    from = i;
                to = i;
            }
        }
        return std::pair{from, to};
    };
    // Plain variables rather than structured bindings: the lambda below uses
    // x0, and clang before 16 cannot capture a binding.
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    std::tie(x0, x1) = reach(m_columnTaps, inCrop.left(), inCrop.right());
    std::tie(y0, y1) = reach(m_rows, inCrop.top(), inCrop.bottom());
    if (x0 < 0 || y0 < 0) {
        out = QImage();
        return QRect();
    }
    const QRect area(QPoint(x0, y0), QPoint(x1, y1));
    if (out.size() != area.size() || !out.isDetached() || out.format() != QImage::Format_ARGB32_Premultiplied)
        out = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return QRect();

    // A source row as the whole source has it: the part's pixels, nothing
    // around them.
    const int sourceWidth = m_crop.width();
    std::vector<std::uint32_t> line(std::size_t(sourceWidth), 0u);
    const std::size_t width = std::size_t(m_size.width());
    std::vector<std::uint32_t> widened[2] = {std::vector<std::uint32_t>(width), std::vector<std::uint32_t>(width)};
    std::vector<std::uint32_t> spare(m_doubling ? width : 0);
    const std::vector<std::uint32_t> none(width, 0u);
    int held[2] = {-1, -1};
    const int columns = x1 - x0 + 1;
    if (!m_doubling && m_partColumns != std::pair{x0, x1}) {
        m_partGroups = pixelrows::groupSamples(m_columns.data() + x0, columns, sourceWidth);
        m_partColumns = {x0, x1};
    }
    const auto widenedRow = [&](int index) -> const std::uint32_t * {
        if (index < inCrop.top() || index > inCrop.bottom())
            return none.data();
        for (int slot = 0; slot < 2; ++slot) {
            if (held[slot] == index)
                return widened[slot].data();
        }
        const int slot = held[0] < held[1] ? 0 : 1;
        held[slot] = index;
        const auto *from = reinterpret_cast<const std::uint32_t *>(part.constScanLine(index - partOrigin.y()))
            + (inCrop.left() - partOrigin.x());
        std::copy(from, from + inCrop.width(), line.begin() + inCrop.left());
        if (m_doubling)
            widen(line.data(), widened[slot].data(), spare.data());
        else
            pixelrows::sampleRow(line.data(), m_columns.data() + x0, m_partGroups, columns, widened[slot].data() + x0);
        return widened[slot].data();
    };
    for (int y = y0; y <= y1; ++y) {
        const Tap &row = m_rows[std::size_t(y)];
        const auto *top = reinterpret_cast<const std::uint8_t *>(widenedRow(row.index) + x0);
        const auto *bottom = reinterpret_cast<const std::uint8_t *>(widenedRow(row.next) + x0);
        pixelrows::mix(top, bottom, out.scanLine(y - y0), std::size_t(area.width()) * 4,
                       row.index == row.next ? 0 : row.weight);
    }
    return area;
}

bool ImageScaler::scale(const QImage &source, QImage &target, BandWorkers *workers) const
{
    if (target.size() != m_size)
        return false;
    const int bands = workers ? workers->bandCount() : 1;
    if (int(m_bands.size()) < bands)
        m_bands.resize(std::size_t(bands));
    for (Scratch &scratch : m_bands)
        scratch.opaque = true;
    // Detach once here; the bands then write disjoint rows of one buffer.
    uchar *bits = target.bits();
    const qsizetype bytesPerLine = target.bytesPerLine();
    if (!workers) {
        scaleInto(source, bits, bytesPerLine, 0, m_size.height(), m_bands[0]);
        return m_bands[0].opaque;
    }
    workers->run([&](int band) {
        const auto [first, last] = BandWorkers::bandRows(m_size.height(), bands, band);
        scaleInto(source, bits, bytesPerLine, first, last, m_bands[std::size_t(band)]);
    });
    return std::all_of(m_bands.begin(), m_bands.begin() + bands, [](const Scratch &s) { return s.opaque; });
}

} // namespace quorvel
