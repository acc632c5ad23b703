#include "QuorvelExtension/bridges/BridgeConverter.h"

#include <libyuv.h>

#include <algorithm>
#include <cstring>
#include <thread>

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
// scaled one colour plane at a time.
void scaleByPlanes(const std::uint8_t *bgra, int width, int height, int stride, std::uint8_t *out, int w, int h,
                   std::vector<std::uint8_t> &scratch)
{
    const std::size_t source = std::size_t(width) * std::size_t(height);
    const std::size_t scaled = std::size_t(w) * std::size_t(h);
    scratch.resize(3 * source + 3 * scaled);
    std::uint8_t *in = scratch.data();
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

// YUV at another ratio than a half: converted at the source's size, then each
// plane scaled by the planar box filter (the matrix is linear, so the order
// does not matter but for rounding, and this way is the cheaper). Bands of the
// picture go to threads of their own: one thread alone takes about a frame's
// time on a busy machine.
void convertThenScale(const std::uint8_t *bgra, int width, int height, int stride, const BridgeFormat &format,
                      std::uint8_t *out, std::vector<std::uint8_t> &scratch)
{
    const int w = format.width;
    const int h = format.height;
    const bool nv12 = format.pixels == BridgeFormat::Pixels::nv12;
    // Bands that scale on their own: each a whole number of rows in every
    // plane on both sides, and a whole number of the filter's row groups.
    int bands = 4;
    while (bands > 1 && (height % (bands * 8) != 0 || h % (bands * 2) != 0 || (height / bands) * h % height != 0))
        --bands;
    const int bandHeight = height / bands;
    const int scaledBandHeight = h / bands;
    const std::size_t luma = std::size_t(width) * std::size_t(height);
    const std::size_t chroma = std::size_t(width / 2) * std::size_t(nv12 ? height / 2 : height);
    const std::size_t scaledChroma = std::size_t(w / 2) * std::size_t(nv12 ? h / 2 : h);
    const std::size_t scaledLuma = std::size_t(w) * std::size_t(h);
    scratch.resize(luma + 2 * chroma + scaledLuma + 2 * scaledChroma);
    std::uint8_t *y = scratch.data();
    std::uint8_t *u = y + luma;
    std::uint8_t *v = u + chroma;
    std::uint8_t *scaledY = v + chroma;
    std::uint8_t *scaledU = scaledY + scaledLuma;
    std::uint8_t *scaledV = scaledU + scaledChroma;
    const auto band = [&](int index) {
        const int top = index * bandHeight;
        const int scaledTop = index * scaledBandHeight;
        const int chromaTop = nv12 ? top / 2 : top;
        const int chromaRows = nv12 ? bandHeight / 2 : bandHeight;
        const int scaledChromaTop = nv12 ? scaledTop / 2 : scaledTop;
        const int scaledChromaRows = nv12 ? scaledBandHeight / 2 : scaledBandHeight;
        const std::uint8_t *source = bgra + std::size_t(top) * std::size_t(stride);
        std::uint8_t *bandY = y + std::size_t(top) * std::size_t(width);
        std::uint8_t *bandU = u + std::size_t(chromaTop) * std::size_t(width / 2);
        std::uint8_t *bandV = v + std::size_t(chromaTop) * std::size_t(width / 2);
        if (nv12)
            libyuv::ARGBToI420(source, stride, bandY, width, bandU, width / 2, bandV, width / 2, width, bandHeight);
        else
            libyuv::ARGBToI422(source, stride, bandY, width, bandU, width / 2, bandV, width / 2, width, bandHeight);
        // NV12's luma goes straight into place.
        std::uint8_t *lumaOut = (nv12 ? out : scaledY) + std::size_t(scaledTop) * std::size_t(w);
        std::uint8_t *outU = scaledU + std::size_t(scaledChromaTop) * std::size_t(w / 2);
        std::uint8_t *outV = scaledV + std::size_t(scaledChromaTop) * std::size_t(w / 2);
        libyuv::ScalePlane(bandY, width, width, bandHeight, lumaOut, w, w, scaledBandHeight, libyuv::kFilterBox);
        libyuv::ScalePlane(bandU, width / 2, width / 2, chromaRows, outU, w / 2, w / 2, scaledChromaRows,
                           libyuv::kFilterBox);
        libyuv::ScalePlane(bandV, width / 2, width / 2, chromaRows, outV, w / 2, w / 2, scaledChromaRows,
                           libyuv::kFilterBox);
        if (nv12)
            libyuv::MergeUVPlane(outU, w / 2, outV, w / 2,
                                 out + scaledLuma + std::size_t(scaledChromaTop) * std::size_t(w), w, w / 2,
                                 scaledChromaRows);
        else
            libyuv::I422ToYUY2(scaledY + std::size_t(scaledTop) * std::size_t(w), w, outU, w / 2, outV, w / 2,
                               out + std::size_t(scaledTop) * std::size_t(format.stride()), format.stride(), w,
                               scaledBandHeight);
    };
    std::vector<std::thread> helpers;
    for (int index = 1; index < bands; ++index)
        helpers.emplace_back(band, index);
    band(0);
    for (std::thread &helper : helpers)
        helper.join();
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
        convertThenScale(bgra, width, height, stride, format, out, scratch);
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
