#pragma once

#include "QuorvelExtension/bridges/BridgeFormat.h"
#include "QuorvelExtension/bridges/BridgeFrame.h"
#include "QuorvelExtension/bridges/BridgeRows.h"

#include <cstdint>
#include <map>
#include <vector>

namespace quorvel {

// Converts the device's BGRA pictures into one consumer format, scaling and
// converting in one pass over the rows: at the device's size, half of it or
// three quarters, each output row is made from the source rows it needs and
// converted while they are in the cache. Other sizes are scaled by libyuv's
// planar box filter first. Cards are converted once per format and kept,
// since their pixels never change.
class BridgeConverter {
public:
    void setFormat(const BridgeFormat &format);
    const BridgeFormat &format() const { return m_format; }

    // The converted picture (format().frameBytes() bytes), valid until the
    // next call or format change; null for a picture without pixels.
    const std::uint8_t *convert(const BridgeFrame &frame);
    // The same into `out` (format().frameBytes() bytes), a buffer another
    // process reads: written past the caches. False when nothing was written.
    bool convert(const BridgeFrame &frame, std::uint8_t *out);

    // One conversion into `out`; `scratch` holds rows between calls.
    static void convertInto(const std::uint8_t *bgra, int width, int height, int stride, const BridgeFormat &format,
                            std::uint8_t *out, std::vector<std::uint8_t> &scratch,
                            bridgerows::Store store = bridgerows::Store::cached);

private:
    BridgeFormat m_format;
    std::vector<std::uint8_t> m_scratch;
    std::vector<std::uint8_t> m_output;
    std::map<int, std::vector<std::uint8_t>> m_cards;
};

} // namespace quorvel
