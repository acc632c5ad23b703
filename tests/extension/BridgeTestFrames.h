#pragma once

// Pictures the bridge tests hand to the converter and the writers.

#include "QuorvelExtension/bridges/BridgeFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvel::testing {

// A uniform BGRA picture at the device's size.
struct Picture {
    Picture(std::uint8_t b, std::uint8_t g, std::uint8_t r, int width = 2560, int height = 1440)
        : width(width), height(height), pixels(std::size_t(width) * std::size_t(height) * 4)
    {
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = b;
            pixels[i + 1] = g;
            pixels[i + 2] = r;
            pixels[i + 3] = 255;
        }
    }
    BridgeFrame frame() const
    {
        BridgeFrame frame;
        frame.pixels = pixels.data();
        frame.width = width;
        frame.height = height;
        frame.stride = width * 4;
        return frame;
    }
    int width;
    int height;
    std::vector<std::uint8_t> pixels;
};

} // namespace quorvel::testing
