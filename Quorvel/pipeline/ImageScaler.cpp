/*
 * Scales a crop of a 32-bit image by blending two source pixels across and two down. The
 * constructor works out once which source pixels each target column and row needs; the scaling
 * calls then widen source rows to the target's width and mix two widened rows into each target
 * row. scale and scaleRows read the whole crop, while scalePart and blendPart go through partRows,
 * which treats everything outside the part as transparent. The part calls are const but share
 * mutable buffers, so on one scaler they must not overlap each other.
 */
#include "Quorvel/pipeline/ImageScaler.h"

#include "Quorvel/pipeline/BandWorkers.h"

#include <algorithm>

namespace quorvel {

// Maps each target pixel to two source pixels and the second's weight. Going from 4 to 8, target
// pixel 1 sits at 0.25: 16384 in 16.16, so index 0, next 1, weight 64. Pixel 0 falls at -0.25 and
// is held on source pixel 0. Indexes never fall as i grows, which the two-row caches rely on.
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
        // At the far edge both indexes name the last pixel: pixel 7 of that example falls at 3.25
        // and becomes index 3, next 3, weight 0.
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
    // Each target pixel reads two source pixels per axis, so 200 onto 100 passes and 201 onto 100
    // does not.
    return !crop.isEmpty() && !size.isEmpty() && crop.width() <= 2 * size.width() && crop.height() <= 2 * size.height();
}

ImageScaler::ImageScaler(QRect crop, QSize size, bool mirror)
    : m_crop(crop), m_size(size), m_rows(taps(crop.height(), size.height())), m_mirror(mirror)
{
    const int width = crop.width();
    m_doubling = width >= 2 && size.width() == 2 * width;
    std::vector<Tap> columns = taps(width, size.width());
    // Reversing the finished taps is enough to mirror: target column 0 now reads what the last
    // column did.
    if (mirror)
        std::reverse(columns.begin(), columns.end());
    m_columnTaps = columns;
    if (m_doubling || width < 1)
        return;
    // As pairs of neighbours: a tap clamped at the last pixel takes all of
    // the second of the last two, which is the same pixel.
    m_columns.reserve(columns.size());
    // Weights here run to 256, one beyond a tap's: with 4 source pixels, index 3, next 3 becomes
    // the pair starting at 2 with weight 256, so the pair stays inside the row.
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
        // Mirrored, the doubled row goes to `spare` first, which must therefore hold the full
        // target width.
        pixelrows::doubleRow(line, width, spare);
        pixelrows::reverseRow(spare, m_size.width(), out);
        return;
    }
    // A single source pixel has no neighbour to pair with, so it fills the row.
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
    // Returns source row `index` widened, from one of two slots. On a miss the slot with the lower
    // index is overwritten: holding rows 0 and 1, a target row that needs 1 and 2 keeps 1 and
    // replaces 0. Both start at -1, below every real row.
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
        // With no share for the second row, it is neither read nor widened.
        if (row.weight == 0) {
            std::copy(top, top + width * 4, out);
            continue;
        }
        // widenedRow(row.next) never evicts row.index: rows only move forward.
        const auto *bottom = reinterpret_cast<const std::uint8_t *>(widenedRow(row.next));
        pixelrows::mix(top, bottom, out, width * 4, row.weight, true);
    }
}

template<typename Start, typename Row>
QRect ImageScaler::partRows(const PartRows &rows, const QRect &part, const QRect &limit, Start &&start, Row &&row) const
{
    const QRect inCrop = part & QRect(QPoint(0, 0), m_crop.size());
    if (inCrop.isEmpty() || m_size.isEmpty())
        return QRect();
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
    const auto [x0, x1] = reach(m_columnTaps, inCrop.left(), inCrop.right());
    const auto [y0, y1] = reach(m_rows, inCrop.top(), inCrop.bottom());
    if (x0 < 0 || y0 < 0)
        return QRect();
    const QRect area = QRect(QPoint(x0, y0), QPoint(x1, y1)) & limit;
    // `start` runs before any row is made, so that a caller can allocate for the area or stop.
    if (area.isEmpty() || !start(area))
        return QRect();

    // A source row as the whole source has it: the part's pixels, nothing
    // around them; widened only where the area lies (all of it when doubling).
    PartScratch &scratch = m_part;
    const int sourceWidth = m_crop.width();
    const std::size_t width = std::size_t(m_size.width());
    // Columns outside the part stay 0; a part as wide as the crop is read
    // where it lies when it can be.
    const bool wholeRows = inCrop.width() == sourceWidth;
    if (wholeRows)
        scratch.line.resize(std::size_t(sourceWidth));
    else
        scratch.line.assign(std::size_t(sourceWidth), 0u);
    // Serves for the source rows above and below the part.
    scratch.none.assign(width, 0u);
    for (auto &widened : scratch.widened)
        widened.resize(width);
    scratch.spare.resize(m_doubling ? width : 0);
    int held[2] = {-1, -1};
    const int first = area.left(), columns = area.width();
    // The column samples are fixed for this scaler, so the range alone tells whether the last
    // groups still fit; the initial -1 pair matches no real range.
    if (!m_doubling && m_partColumns != std::pair{first, area.right()}) {
        m_partGroups = pixelrows::groupSamples(m_columns.data() + first, columns, sourceWidth);
        m_partColumns = {first, area.right()};
    }
    const auto widenedRow = [&](int index) -> const std::uint32_t * {
        if (index < inCrop.top() || index > inCrop.bottom())
            return scratch.none.data();
        for (int slot = 0; slot < 2; ++slot) {
            if (held[slot] == index)
                return scratch.widened[slot].data();
        }
        const int slot = held[0] < held[1] ? 0 : 1;
        held[slot] = index;
        std::uint32_t *into = scratch.line.data() + inCrop.left();
        // `rows` counts from the part's own corner: a part starting at column -3 of the crop is
        // read from its x = 3.
        const std::uint32_t *from = rows(index - part.top(), inCrop.left() - part.left(), inCrop.width(), into);
        const std::uint32_t *line = from;
        if (!wholeRows) {
            // The part must sit at its place among the zero columns, so a row left where it lies
            // is copied in.
            if (from != into)
                std::copy(from, from + inCrop.width(), into);
            line = scratch.line.data();
        }
        if (m_doubling)
            widen(line, scratch.widened[slot].data(), scratch.spare.data());
        else
            pixelrows::sampleRow(line, m_columns.data() + first, m_partGroups, columns,
                                 scratch.widened[slot].data() + first);
        return scratch.widened[slot].data();
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const Tap &tap = m_rows[std::size_t(y)];
        const auto *top = reinterpret_cast<const std::uint8_t *>(widenedRow(tap.index) + first);
        const auto *bottom = reinterpret_cast<const std::uint8_t *>(widenedRow(tap.next) + first);
        row(y, top, bottom, tap.index == tap.next ? 0u : tap.weight);
    }
    return area;
}

namespace {

// The rows of a premultiplied image, where they lie.
ImageScaler::PartRows rowsOf(const QImage &image)
{
    // Holds a reference, so the returned function must not outlive `image`.
    return [&image](int y, int x, int, std::uint32_t *) {
        return reinterpret_cast<const std::uint32_t *>(image.constScanLine(y)) + x;
    };
}

} // namespace

QRect ImageScaler::scalePart(const QImage &part, QPoint partOrigin, QImage &out) const
{
    return scalePart(rowsOf(part), QRect(partOrigin, part.size()), out);
}

QRect ImageScaler::blendPart(const QImage &part, QPoint partOrigin, const imageblend::Target &target, QPoint at,
                             std::uint32_t opacity) const
{
    return blendPart(rowsOf(part), QRect(partOrigin, part.size()), target, at, opacity);
}

QRect ImageScaler::scalePart(const PartRows &rows, const QRect &part, QImage &out) const
{
    QRect area;
    const auto start = [&](const QRect &reached) {
        area = reached;
        // A fitting buffer is reused only when unshared: writing to a shared one would first copy
        // pixels that are all about to be replaced.
        if (out.size() != area.size() || !out.isDetached() || out.format() != QImage::Format_ARGB32_Premultiplied)
            out = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        return !out.isNull();
    };
    const auto row = [&](int y, const std::uint8_t *top, const std::uint8_t *bottom, std::uint32_t weight) {
        pixelrows::mix(top, bottom, out.scanLine(y - area.top()), std::size_t(area.width()) * 4, weight);
    };
    if (partRows(rows, part, QRect(QPoint(0, 0), m_size), start, row).isEmpty()) {
        // The area is still empty here when nothing was reached; after a failed allocation `out`
        // is null already.
        if (area.isEmpty())
            out = QImage();
        return QRect();
    }
    return area;
}

QRect ImageScaler::blendPart(const PartRows &rows, const QRect &part, const imageblend::Target &target, QPoint at,
                             std::uint32_t opacity) const
{
    if (!target.bits || opacity == 0)
        return QRect();
    // The target's pixels in this scaler's coordinates: only they are made.
    const QPoint shift = at + target.offset;
    // With the scaled crop placed at x = 10 on a target 100 wide, columns -10 to 89 are inside, so
    // column 90 and beyond are not made.
    const QRect inTarget = QRect(-shift, target.size);
    QRect area;
    const auto start = [&](const QRect &reached) {
        area = reached;
        return true;
    };
    const auto row = [&](int y, const std::uint8_t *top, const std::uint8_t *bottom, std::uint32_t weight) {
        // The shift turns scaled-crop coordinates back into target ones; the limit passed to
        // partRows keeps both row and column inside the target.
        auto *to = reinterpret_cast<std::uint32_t *>(target.bits + qsizetype(y + shift.y()) * target.bytesPerLine)
            + area.left() + shift.x();
        pixelrows::mixOver(top, bottom, weight, to, area.width(), opacity);
    };
    return partRows(rows, part, QRect(QPoint(0, 0), m_size) & inTarget, start, row);
}

bool ImageScaler::scale(const QImage &source, QImage &target, BandWorkers *workers) const
{
    if (target.size() != m_size)
        return false;
    const int bands = workers ? workers->bandCount() : 1;
    if (int(m_bands.size()) < bands)
        m_bands.resize(std::size_t(bands));
    // scaleInto only ever lowers these flags, so each call starts them at true.
    for (Scratch &scratch : m_bands)
        scratch.opaque = true;
    // Detach once here; the bands then write disjoint rows of one buffer.
    uchar *bits = target.bits();
    const qsizetype bytesPerLine = target.bytesPerLine();
    if (!workers) {
        scaleInto(source, bits, bytesPerLine, 0, m_size.height(), m_bands[0]);
        return m_bands[0].opaque;
    }
    // Each band has its own scratch, so bands share no widened rows; a source row needed on both
    // sides of a band's edge is widened twice.
    workers->run([&](int band) {
        const auto [first, last] = BandWorkers::bandRows(m_size.height(), bands, band);
        scaleInto(source, bits, bytesPerLine, first, last, m_bands[std::size_t(band)]);
    });
    return std::all_of(m_bands.begin(), m_bands.begin() + bands, [](const Scratch &s) { return s.opaque; });
}

} // namespace quorvel
