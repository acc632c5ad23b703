#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace quorvel {

// Colour layout of a VP9 stream, read from the uncompressed header of a key
// frame.
struct VP9FrameHeader {
    int profile = 0;
    int bitDepth = 8;
    int colorSpace = 0; // VP9 color_space, 7 = RGB
    bool fullRange = false;
    int subsamplingX = 1;
    int subsamplingY = 1;

    bool operator==(const VP9FrameHeader &) const = default;
};

// Absent when the bytes do not start a readable key frame.
std::optional<VP9FrameHeader> parseVP9KeyFrameHeader(std::span<const std::uint8_t> frame);

// The 12-byte VP codec configuration record ('vpcC') for a stream.
std::array<std::uint8_t, 12> makeVPCodecConfiguration(std::int64_t width, std::int64_t height,
                                                      const VP9FrameHeader &header);

// Colour codes (ISO/IEC 23091-4) that go with a VP9 color_space.
struct VP9ColourCodes {
    int primaries = 2;
    int transfer = 2;
    int matrix = 2;
};
VP9ColourCodes vp9ColourCodes(int colorSpace);

} // namespace quorvel
