#pragma once

// The scalar forms both kernel files (PixelRows.cpp, PixelRowsSampling.cpp)
// define their vector forms by; not for use elsewhere.

#include <cstdint>

namespace quorvel::pixelrows {

inline std::uint8_t mixByte(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    return std::uint8_t((a * (256 - weight) + b * weight + 128) >> 8);
}

inline std::uint32_t mixPixel(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= std::uint32_t(mixByte((a >> shift) & 0xff, (b >> shift) & 0xff, weight)) << shift;
    return result;
}

} // namespace quorvel::pixelrows
