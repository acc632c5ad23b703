#pragma once

#include <cstdint>
#include <memory>

namespace quorvel {

// A picture the device hands to its bridges: BGRA premultiplied, rows
// top-down. Application frames keep their sink slot leased through `keep`
// until the bridge lets go; cards live as long as the device.
struct BridgeFrame {
    static constexpr int applicationFrame = -1;

    const std::uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    std::uint64_t ptsNs = 0;
    int card = applicationFrame; // the card's number for a placeholder card
    std::shared_ptr<const void> keep;

    bool isCard() const { return card != applicationFrame; }
};

} // namespace quorvel
