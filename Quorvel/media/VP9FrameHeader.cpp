/*
 * Reads the colour layout from the start of a VP9 key frame and packs it into a codec
 * configuration record. parseVP9KeyFrameHeader fills a VP9FrameHeader, and
 * makeVPCodecConfiguration combines that with the picture size and the codes from vp9ColourCodes.
 */
#include "Quorvel/media/VP9FrameHeader.h"

#include "Quorvel/media/VP9BitReader.h"

namespace quorvel {

std::optional<VP9FrameHeader> parseVP9KeyFrameHeader(std::span<const std::uint8_t> frame)
{
    VP9BitReader reader(frame);
    VP9FrameHeader header;
    if (reader.readBits(2) != 2)
        return std::nullopt;
    const int low = int(reader.readBits(1));
    const int high = int(reader.readBits(1));
    // The low bit comes first in the stream: bits 0 then 1 mean profile 2.
    header.profile = high * 2 + low;
    if (header.profile == 3)
        reader.readBits(1);
    if (reader.readBits(1) != 0) // show_existing_frame
        return std::nullopt;
    const auto frameType = reader.readBits(1);
    // Unused, but it must be read to keep the position right for the fields after it.
    reader.readBits(1); // show_frame
    reader.readBits(1); // error_resilient_mode
    if (frameType != 0)
        return std::nullopt;
    if (reader.readBits(8) != 0x49 || reader.readBits(8) != 0x83 || reader.readBits(8) != 0x42)
        return std::nullopt;
    if (header.profile >= 2)
        header.bitDepth = reader.readBits(1) ? 12 : 10;
    header.colorSpace = int(reader.readBits(3));
    if (header.colorSpace == 7) {
        header.fullRange = true;
        header.subsamplingX = 0;
        header.subsamplingY = 0;
    } else {
        // Profiles 0 and 2 carry no subsampling bits and keep the 4:2:0 defaults.
        header.fullRange = reader.readBits(1) == 1;
        if (header.profile == 1 || header.profile == 3) {
            header.subsamplingX = int(reader.readBits(1));
            header.subsamplingY = int(reader.readBits(1));
        }
    }
    // One check is enough, because a failed read stays recorded.
    if (reader.failed())
        return std::nullopt;
    return header;
}

VP9ColourCodes vp9ColourCodes(int colorSpace)
{
    switch (colorSpace) {
    case 1:
    case 3:
        return {6, 6, 6};
    case 2:
        return {1, 1, 1};
    case 4:
        return {7, 7, 7};
    case 5:
        return {9, 14, 9};
    case 7:
        return {1, 13, 0};
    // Code 2 means unspecified.
    default:
        return {2, 2, 2};
    }
}

std::array<std::uint8_t, 12> makeVPCodecConfiguration(std::int64_t width, std::int64_t height,
                                                      const VP9FrameHeader &header)
{
    // Saturate rather than overflow for sizes nothing can decode anyway.
    std::int64_t pixels = 0;
    if (__builtin_mul_overflow(width, height, &pixels))
        pixels = INT64_MAX;
    // Levels go by picture area alone: 1280x720 gives 31, 1920x1080 gives 41 and 3840x2160 gives
    // 51.
    const int level = pixels <= 921'600 ? 31 : pixels <= 2'228'224 ? 41 : pixels <= 8'912'896 ? 51 : 61;

    int chroma = 3;
    if (header.subsamplingX == 1)
        chroma = header.subsamplingY == 1 ? 1 : 2;
    const VP9ColourCodes codes = vp9ColourCodes(header.colorSpace);

    // The seventh byte packs three fields: 10-bit 4:2:0 in limited range gives 160 + 2 + 0 = 162.
    return {1,
            0,
            0,
            0,
            std::uint8_t(header.profile),
            std::uint8_t(level),
            std::uint8_t(header.bitDepth * 16 + chroma * 2 + (header.fullRange ? 1 : 0)),
            std::uint8_t(codes.primaries),
            std::uint8_t(codes.transfer),
            std::uint8_t(codes.matrix),
            0,
            0};
}

} // namespace quorvel
