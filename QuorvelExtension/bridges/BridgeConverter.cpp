#include "QuorvelExtension/bridges/BridgeConverter.h"

#include <libyuv.h>

#include <algorithm>
#include <cstring>

namespace quorvel {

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
            std::memcpy(out, card, m_format.frameBytes());
        return card != nullptr;
    }
    if (!frame.pixels || !m_format.isValid())
        return false;
    convertInto(frame.pixels, frame.width, frame.height, frame.stride, m_format, out, m_scaled);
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
            convertInto(frame.pixels, frame.width, frame.height, frame.stride, m_format, converted.data(), m_scaled);
            found = m_cards.emplace(frame.card, std::move(converted)).first;
        }
        return found->second.data();
    }
    m_output.resize(m_format.frameBytes());
    convertInto(frame.pixels, frame.width, frame.height, frame.stride, m_format, m_output.data(), m_scaled);
    return m_output.data();
}

namespace {

// libyuv's ARGB scaler weighs its two horizontal taps by 7-bit fractions that
// add up to 127 of 128: every pixel comes out about 1 % dark (191 → 189). Its
// planar box filters round right, so other ratios than a plain half are
// scaled one colour plane at a time: into `out`, or with none into the first
// `reserved` bytes of `scratch`.
void scaleByPlanes(const std::uint8_t *bgra, int width, int height, int stride, std::uint8_t *out, int w, int h,
                   std::vector<std::uint8_t> &scratch, std::size_t reserved = 0)
{
    const std::size_t source = std::size_t(width) * std::size_t(height);
    const std::size_t scaled = std::size_t(w) * std::size_t(h);
    scratch.resize(reserved + 3 * source + 3 * scaled);
    if (!out)
        out = scratch.data();
    std::uint8_t *in = scratch.data() + reserved;
    std::uint8_t *small = in + 3 * source;
    libyuv::SplitARGBPlane(bgra, stride, in, width, in + source, width, in + 2 * source, width, nullptr, 0, width,
                           height);
    for (int plane = 0; plane < 3; ++plane)
        libyuv::ScalePlane(in + std::size_t(plane) * source, width, width, height, small + std::size_t(plane) * scaled,
                           w, w, h, libyuv::kFilterBox);
    libyuv::MergeARGBPlane(small, w, small + scaled, w, small + 2 * scaled, w, nullptr, 0, out, w * 4, w, h);
}

void convertRows(const std::uint8_t *band, int bandStride, const BridgeFormat &format, int y, int rows,
                 std::uint8_t *out)
{
    const int w = format.width;
    const int h = format.height;
    if (format.pixels == BridgeFormat::Pixels::yuy2) {
        libyuv::ARGBToYUY2(band, bandStride, out + std::size_t(y) * std::size_t(format.stride()), format.stride(), w,
                           rows);
    } else {
        std::uint8_t *luma = out + std::size_t(y) * std::size_t(w);
        std::uint8_t *chroma = out + std::size_t(w) * std::size_t(h) + std::size_t(y / 2) * std::size_t(w);
        libyuv::ARGBToNV12(band, bandStride, luma, w, chroma, w, w, rows);
    }
}

} // namespace

void BridgeConverter::convertInto(const std::uint8_t *bgra, int width, int height, int stride,
                                  const BridgeFormat &format, std::uint8_t *out, std::vector<std::uint8_t> &scratch)
{
    const int w = format.width;
    const int h = format.height;
    const bool same = w == width && h == height;
    const bool half = w * 2 == width && h * 2 == height;
    // libyuv's ARGB is B, G, R, A in memory: the device's BGRA.
    if (format.pixels == BridgeFormat::Pixels::bgrx) {
        if (same)
            libyuv::ARGBCopy(bgra, stride, out, format.stride(), w, h);
        else if (half)
            libyuv::ARGBScale(bgra, stride, width, height, out, format.stride(), w, h, libyuv::kFilterBox);
        else
            scaleByPlanes(bgra, width, height, stride, out, w, h, scratch);
        return;
    }
    const int scaledStride = w * 4;
    if (!same && !half) {
        // The whole picture scaled first; the planes go after it in `scratch`.
        scaleByPlanes(bgra, width, height, stride, nullptr, w, h, scratch, std::size_t(scaledStride) * std::size_t(h));
        convertRows(scratch.data(), scaledStride, format, 0, h, out);
        return;
    }
    // Scaled and converted a band of rows at a time, so the scaled rows are
    // still in the cache when they are converted.
    scratch.resize(std::size_t(scaledStride) * std::size_t(bandRows));
    for (int y = 0; y < h; y += bandRows) {
        const int rows = std::min(bandRows, h - y);
        const std::uint8_t *band = nullptr;
        int bandStride = scaledStride;
        if (same) {
            band = bgra + std::size_t(y) * std::size_t(stride);
            bandStride = stride;
        } else {
            // The clip writes at its own rows of the whole destination;
            // shifting the base makes them land in the band.
            std::uint8_t *base = scratch.data() - std::ptrdiff_t(y) * scaledStride;
            libyuv::ARGBScaleClip(bgra, stride, width, height, base, scaledStride, w, h, 0, y, w, rows,
                                  libyuv::kFilterBox);
            band = scratch.data();
        }
        convertRows(band, bandStride, format, y, rows, out);
    }
}

} // namespace quorvel
