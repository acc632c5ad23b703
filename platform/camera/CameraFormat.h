#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace quorvel {

// Frame rates a format offers, in frames per second.
struct FrameRateRange {
    double minFrameRate = 0;
    double maxFrameRate = 0;

    bool contains(double rate) const { return minFrameRate <= rate && maxFrameRate >= rate; }
    bool operator==(const FrameRateRange &) const = default;
};

// One capture mode of a camera: a pixel format at one size with its rates.
struct CameraFormat {
    int width = 0;
    int height = 0;
    // A V4L2 four-character code (YUYV, NV12, MJPG) or `bgraPixelFormat`.
    std::uint32_t pixelFormat = 0;
    std::vector<FrameRateRange> frameRateRanges;
    // Linux cameras have no system video effects; the fields stay so the
    // format rules read the same everywhere and can be exercised.
    bool portraitEffectSupported = false;
    bool studioLightSupported = false;

    // Highest rate among the ranges, 0 without any.
    double topFrameRate() const
    {
        double top = 0;
        for (const auto &range : frameRateRanges)
            top = range.maxFrameRate > top ? range.maxFrameRate : top;
        return top;
    }
    bool effectsSupported() const { return portraitEffectSupported || studioLightSupported; }

    bool operator==(const CameraFormat &) const = default;
};

constexpr std::uint32_t fourcc(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16
        | std::uint32_t(std::uint8_t(d)) << 24;
}

// Frames that are already 32-bit BGRA (the synthetic camera).
constexpr std::uint32_t bgraPixelFormat = fourcc('B', 'G', 'R', 'A');

} // namespace quorvel
