#include "QuorvelExtension/bridges/BridgeConverter.h"

#include <libyuv.h>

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

void BridgeConverter::convertInto(const std::uint8_t *bgra, int width, int height, int stride,
                                  const BridgeFormat &format, std::uint8_t *out, std::vector<std::uint8_t> &scratch)
{
    const int w = format.width;
    const int h = format.height;
    const std::uint8_t *source = bgra;
    int sourceStride = stride;
    if (w != width || h != height) {
        const int scaledStride = w * 4;
        if (format.pixels == BridgeFormat::Pixels::bgrx) {
            libyuv::ARGBScale(bgra, stride, width, height, out, scaledStride, w, h, libyuv::kFilterBox);
            return;
        }
        scratch.resize(std::size_t(scaledStride) * std::size_t(h));
        libyuv::ARGBScale(bgra, stride, width, height, scratch.data(), scaledStride, w, h, libyuv::kFilterBox);
        source = scratch.data();
        sourceStride = scaledStride;
    }
    // libyuv's ARGB is B, G, R, A in memory: the device's BGRA.
    switch (format.pixels) {
    case BridgeFormat::Pixels::bgrx:
        libyuv::ARGBCopy(source, sourceStride, out, format.stride(), w, h);
        break;
    case BridgeFormat::Pixels::yuy2:
        libyuv::ARGBToYUY2(source, sourceStride, out, format.stride(), w, h);
        break;
    case BridgeFormat::Pixels::nv12: {
        std::uint8_t *uv = out + std::size_t(w) * std::size_t(h);
        libyuv::ARGBToNV12(source, sourceStride, out, w, uv, w, w, h);
        break;
    }
    }
}

} // namespace quorvel
