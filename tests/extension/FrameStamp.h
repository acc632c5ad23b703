#pragma once

#include <cstdint>
#include <cstring>

namespace quorvel {

// A frame number drawn into a picture as a row of black and white blocks,
// big enough to be read back after the bridges scale the picture to a third
// of its area and convert it to YUV: for matching frames by their content.
struct FrameStamp {
    static constexpr int bits = 16;
    static constexpr int block = 96; // pixels a side, on a 2560 × 1440 picture
    static constexpr int pitch = 128; // from one block to the next
    static constexpr int fullWidth = 2560;
    static constexpr int fullHeight = 1440;

    // Into a BGRA picture of 2560 × 1440 (or any size, scaled alike).
    static void draw(std::uint8_t *pixels, int width, int height, std::size_t stride, std::uint32_t number)
    {
        const int size = block * width / fullWidth;
        for (int bit = 0; bit < bits; ++bit) {
            const std::uint8_t value = (number >> bit) & 1 ? 255 : 0;
            const int left = (pitch + bit * pitch) * width / fullWidth - size / 2;
            const int top = pitch * height / fullHeight - size / 2;
            for (int y = top; y < top + size; ++y) {
                std::uint8_t *row = pixels + std::size_t(y) * stride + std::size_t(left) * 4;
                std::memset(row, value, std::size_t(size) * 4);
                for (int x = 0; x < size; ++x)
                    row[x * 4 + 3] = 255; // opaque black or white
            }
        }
    }

    // The number from a picture `width` × `height` whose level at a point
    // `level(x, y)` gives (0 to 255); -1 when a block is neither dark nor light.
    template<typename Level> static long read(int width, int height, Level level)
    {
        long number = 0;
        for (int bit = 0; bit < bits; ++bit) {
            const int value = level((pitch + bit * pitch) * width / fullWidth, pitch * height / fullHeight);
            if (value > 64 && value < 192)
                return -1;
            if (value >= 192)
                number |= 1L << bit;
        }
        return number;
    }
};

} // namespace quorvel
