#pragma once

#include "QuorvelExtension/bridges/BridgeFormat.h"
#include "QuorvelExtension/bridges/BridgeFrame.h"

#include <cstdint>
#include <map>
#include <vector>

namespace quorvel {

// Converts the device's BGRA pictures into one consumer format: a box-filtered
// scale, then the pixel conversion. Cards are converted once per format and
// kept, since their pixels never change.
class BridgeConverter {
public:
    // Rows scaled and converted together; even, for NV12's shared chroma rows.
    static constexpr int bandRows = 32;

    void setFormat(const BridgeFormat &format);
    const BridgeFormat &format() const { return m_format; }

    // The converted picture (format().frameBytes() bytes), valid until the
    // next call or format change; null for a picture without pixels.
    const std::uint8_t *convert(const BridgeFrame &frame);
    // The same into `out` (format().frameBytes() bytes); false when nothing was written.
    bool convert(const BridgeFrame &frame, std::uint8_t *out);

    // One conversion into `out`; `scratch` holds the scaled picture between calls.
    static void convertInto(const std::uint8_t *bgra, int width, int height, int stride, const BridgeFormat &format,
                            std::uint8_t *out, std::vector<std::uint8_t> &scratch);

private:
    BridgeFormat m_format;
    std::vector<std::uint8_t> m_scaled;
    std::vector<std::uint8_t> m_output;
    std::map<int, std::vector<std::uint8_t>> m_cards;
};

} // namespace quorvel
