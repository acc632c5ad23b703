#include "QuorvelExtension/bridges/BridgeConverter.h"

#include <libyuv.h>

#include <algorithm>
#include <cstring>

namespace quorvel {

using bridgerows::Store;

QString BridgeFormat::text() const
{
    const char *name = pixels == Pixels::bgrx ? "BGRx" : pixels == Pixels::yuy2 ? "YUY2" : "NV12";
    return QStringLiteral("%1 %2 × %3").arg(QLatin1String(name)).arg(width).arg(height);
}

void BridgeConverter::setFormat(const BridgeFormat &format)
{
    if (format == m_format)
        return;
    m_format = format;
    m_cards.clear();
}

bool BridgeConverter::convert(const BridgeFrame &frame, std::uint8_t *out)
{
    if (frame.isCard()) {
        const std::uint8_t *card = convert(frame);
        if (card)
            bridgerows::copy(card, m_format.frameBytes(), out, Store::streamed);
        return card != nullptr;
    }
    if (!frame.pixels || !m_format.isValid())
        return false;
    convertInto(frame.pixels, frame.width, frame.height, frame.stride, m_format, out, m_scratch, Store::streamed);
    return true;
}

const std::uint8_t *BridgeConverter::convert(const BridgeFrame &frame)
{
    if (!frame.pixels || !m_format.isValid())
        return nullptr;
    if (frame.isCard()) {
        auto found = m_cards.find(frame.card);
        if (found == m_cards.end()) {
            std::vector<std::uint8_t> converted(m_format.frameBytes());
            convertInto(frame.pixels, frame.width, frame.height, frame.stride, m_format, converted.data(), m_scratch);
            found = m_cards.emplace(frame.card, std::move(converted)).first;
        }
        return found->second.data();
    }
    // Kept in the cache: the writer hands it to the kernel right after.
    m_output.resize(m_format.frameBytes());
    convertInto(frame.pixels, frame.width, frame.height, frame.stride, m_format, m_output.data(), m_scratch);
    return m_output.data();
}

namespace {

enum class Scale { none, half, threeQuarters, other };

// libyuv's ARGB scaler weighs its two horizontal taps by 7-bit fractions that
// add up to 127 of 128: every pixel comes out about 1 % dark (191 → 189). Its
// planar box filters round right, so sizes the rows do not scale are scaled
// one colour plane at a time.
void scaleByPlanes(const std::uint8_t *bgra, int width, int height, int stride, std::uint8_t *out, int w, int h,
                   std::uint8_t *planes)
{
    const std::size_t source = std::size_t(width) * std::size_t(height);
    const std::size_t scaled = std::size_t(w) * std::size_t(h);
    std::uint8_t *small = planes + 3 * source;
    libyuv::SplitARGBPlane(bgra, stride, planes, width, planes + source, width, planes + 2 * source, width, nullptr, 0,
                           width, height);
    for (int plane = 0; plane < 3; ++plane)
        libyuv::ScalePlane(planes + std::size_t(plane) * source, width, width, height,
                           small + std::size_t(plane) * scaled, w, w, h, libyuv::kFilterBox);
    libyuv::MergeARGBPlane(small, w, small + scaled, w, small + 2 * scaled, w, nullptr, 0, out, w * 4, w, h);
}

// How the output's rows are made. Units of rows are made and converted
// together, a chunk of columns at a time, so that the scaled rows are still
// in the first-level cache when they are converted; three quarters make two
// groups of three rows at once, since NV12's pairs of rows span groups.
struct Plan {
    int unitRows = 2; // output rows per unit
    int sourceRows = 2; // source rows per unit
    int chunk = 0; // output columns per chunk
};

Plan planFor(Scale scale, int w)
{
    switch (scale) {
    case Scale::half:
        return {2, 4, w % 256 == 0 ? 256 : w};
    case Scale::threeQuarters:
        return {6, 8, w % 384 == 0 ? 384 : w};
    case Scale::none:
    case Scale::other:
        break;
    }
    return {2, 2, w};
}

// A unit's scaled rows for the `count` columns from `x`.
void scaleChunk(const std::uint8_t *source, std::size_t stride, Scale scale, int x, int count, int rows,
                std::uint8_t *const *out)
{
    if (scale == Scale::half) {
        for (int row = 0; row < rows; ++row)
            bridgerows::halveRows(source + 2 * std::size_t(row) * stride + 8 * std::size_t(x), stride, count, out[row],
                                  Store::cached);
        return;
    }
    for (int group = 0; 3 * group < rows; ++group)
        bridgerows::threeQuarterRows(source + 4 * std::size_t(group) * stride + std::size_t(x / 3) * 16, stride, count,
                                     out + 3 * group);
}

} // namespace

void BridgeConverter::convertInto(const std::uint8_t *bgra, int width, int height, int stride,
                                  const BridgeFormat &format, std::uint8_t *out, std::vector<std::uint8_t> &scratch,
                                  Store store)
{
    const int w = format.width;
    const int h = format.height;
    Scale scale = Scale::other;
    if (w == width && h == height)
        scale = Scale::none;
    else if (w * 2 == width && h * 2 == height)
        scale = Scale::half;
    else if (w * 4 == width * 3 && h * 4 == height * 3)
        scale = Scale::threeQuarters;
    const std::size_t rowBytes = std::size_t(w) * 4;
    const std::size_t pictureBytes = scale == Scale::other ? rowBytes * std::size_t(h) : 0;
    const std::size_t planeBytes
        = scale == Scale::other ? 3 * (std::size_t(width) * std::size_t(height) + std::size_t(w) * std::size_t(h)) : 0;
    const Plan plan = planFor(scale, w);
    // Each scaled row has room for two pixels more (the three-quarter rows').
    const std::size_t chunkBytes = (std::size_t(plan.chunk) + 2) * 4;
    const std::size_t rowsBytes = std::size_t(plan.unitRows) * chunkBytes;
    scratch.resize(rowsBytes + pictureBytes + planeBytes);
    std::size_t sourceStride = std::size_t(stride);
    if (scale == Scale::other) {
        std::uint8_t *picture = scratch.data() + rowsBytes;
        scaleByPlanes(bgra, width, height, stride, picture, w, h, picture + pictureBytes);
        bgra = picture;
        sourceStride = rowBytes;
        scale = Scale::none;
    }
    std::uint8_t *scaled[6];
    for (int row = 0; row < plan.unitRows; ++row)
        scaled[row] = scratch.data() + std::size_t(row) * chunkBytes;
    const std::size_t outStride = std::size_t(format.stride());
    std::uint8_t *chroma = out + std::size_t(w) * std::size_t(h);
    // libyuv's ARGB is B, G, R, A in memory: the device's BGRA.
    for (int top = 0; top < h; top += plan.unitRows) {
        const int rows = std::min(plan.unitRows, h - top);
        const std::uint8_t *source = bgra + std::size_t(top / plan.unitRows * plan.sourceRows) * sourceStride;
        if (scale == Scale::none) {
            // Straight from the source's rows.
            for (int row = 0; row < rows; ++row) {
                const std::uint8_t *line = source + std::size_t(row) * sourceStride;
                std::uint8_t *to = out + std::size_t(top + row) * outStride;
                if (format.pixels == BridgeFormat::Pixels::bgrx)
                    bridgerows::copy(line, rowBytes, to, store);
                else if (format.pixels == BridgeFormat::Pixels::yuy2)
                    bridgerows::toYuy2(line, w, to, store);
            }
            if (format.pixels == BridgeFormat::Pixels::nv12)
                bridgerows::toNv12(source, source + sourceStride, w, out + std::size_t(top) * outStride,
                                   out + std::size_t(top + 1) * outStride, chroma + std::size_t(top / 2) * outStride,
                                   store);
            continue;
        }
        if (scale == Scale::half && format.pixels == BridgeFormat::Pixels::bgrx) {
            for (int row = 0; row < rows; ++row)
                bridgerows::halveRows(source + 2 * std::size_t(row) * sourceStride, sourceStride, w,
                                      out + std::size_t(top + row) * outStride, store);
            continue;
        }
        for (int x = 0; x < w; x += plan.chunk) {
            const int count = std::min(plan.chunk, w - x);
            scaleChunk(source, sourceStride, scale, x, count, rows, scaled);
            for (int row = 0; row < rows; ++row) {
                std::uint8_t *line = out + std::size_t(top + row) * outStride;
                switch (format.pixels) {
                case BridgeFormat::Pixels::bgrx:
                    bridgerows::copy(scaled[row], std::size_t(count) * 4, line + std::size_t(x) * 4, store);
                    break;
                case BridgeFormat::Pixels::yuy2:
                    bridgerows::toYuy2(scaled[row], count, line + std::size_t(x) * 2, store);
                    break;
                case BridgeFormat::Pixels::nv12:
                    if (row % 2 == 0)
                        bridgerows::toNv12(scaled[row], scaled[row + 1], count, line + x, line + outStride + x,
                                           chroma + std::size_t((top + row) / 2) * outStride + std::size_t(x), store);
                    break;
                }
            }
        }
    }
    bridgerows::fence();
}

} // namespace quorvel
