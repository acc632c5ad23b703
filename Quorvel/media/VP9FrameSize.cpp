/*
 * Finds the largest picture size stated in a VP9 packet without decoding it. largestVP9FrameSize
 * splits the packet by its superframe index, if it has one, and frameSize walks each frame's
 * header bit by bit up to the size fields. Every skipped field must have its exact width, or the
 * size would be read from the wrong bits.
 */
#include "Quorvel/media/VP9FrameSize.h"

#include "Quorvel/media/VP9BitReader.h"

#include <algorithm>
#include <vector>

namespace quorvel {

namespace {

void skipColourConfig(VP9BitReader &reader, int profile)
{
    if (profile >= 2)
        reader.readBits(1);
    const auto colorSpace = reader.readBits(3);
    if (colorSpace != 7) {
        reader.readBits(1);
        // Two subsampling bits and a reserved one; RGB has only the reserved bit.
        if (profile == 1 || profile == 3)
            reader.readBits(3);
    } else if (profile == 1 || profile == 3) {
        reader.readBits(1);
    }
}

VP9FrameSize readSize(VP9BitReader &reader)
{
    // Sizes are stored less one, so 1919 means 1920.
    const auto width = std::int64_t(reader.readBits(16)) + 1;
    const auto height = std::int64_t(reader.readBits(16)) + 1;
    if (reader.failed())
        return {};
    return {width, height};
}

VP9FrameSize frameSize(std::span<const std::uint8_t> frame)
{
    VP9BitReader reader(frame);
    if (reader.readBits(2) != 2)
        return {};
    const int low = int(reader.readBits(1));
    const int profile = int(reader.readBits(1)) * 2 + low;
    if (profile == 3)
        reader.readBits(1);
    if (reader.readBits(1)) // show_existing_frame
        return {};
    const bool keyFrame = reader.readBits(1) == 0;
    const bool showFrame = reader.readBits(1) == 1;
    const bool errorResilient = reader.readBits(1) == 1;
    if (keyFrame) {
        reader.readBits(24);
        skipColourConfig(reader, profile);
        return readSize(reader);
    }
    // The bit exists only in frames that aren't shown.
    const bool intraOnly = showFrame ? false : reader.readBits(1) == 1;
    if (!errorResilient)
        reader.readBits(2); // reset_frame_context
    if (intraOnly) {
        reader.readBits(24);
        // Profile 0 has no colour fields here, as its format is fixed.
        if (profile > 0)
            skipColourConfig(reader, profile);
        reader.readBits(8); // refresh_frame_flags
        return readSize(reader);
    }
    reader.readBits(8); // refresh_frame_flags
    reader.readBits(3 * 4); // ref_frame_idx and sign bias
    for (int i = 0; i < 3; ++i) {
        if (reader.readBits(1)) // found_ref: the size of a frame already checked
            return {};
    }
    return readSize(reader);
}

} // namespace

VP9FrameSize largestVP9FrameSize(std::span<const std::uint8_t> packet)
{
    std::vector<std::span<const std::uint8_t>> frames;
    const size_t length = packet.size();
    if (length > 0) {
        const std::uint8_t marker = packet[length - 1];
        if ((marker & 0xE0) == 0xC0) {
            // A marker of 0xC9 means 2 frames with 2-byte sizes, so the index takes 2 + 2 * 2 = 6
            // bytes.
            const size_t count = (marker & 0x07) + 1;
            const size_t magnitude = ((marker >> 3) & 0x03) + 1;
            const size_t indexSize = 2 + magnitude * count;
            // The marker must also open the index; otherwise the last byte is ordinary frame data.
            if (length >= indexSize && packet[length - indexSize] == marker) {
                size_t offset = 0;
                const std::uint8_t *entry = packet.data() + length - indexSize + 1;
                for (size_t i = 0; i < count; ++i) {
                    size_t size = 0;
                    for (size_t b = 0; b < magnitude; ++b)
                        size |= size_t(entry[i * magnitude + b]) << (8 * b);
                    // Sizes that overrun the packet are cut to what is left, so no span reaches
                    // past its end.
                    const size_t available = offset < length ? length - offset : 0;
                    frames.push_back(packet.subspan(std::min(offset, length), std::min(size, available)));
                    offset += std::min(size, available);
                }
            }
        }
    }
    if (frames.empty())
        frames.push_back(packet);

    VP9FrameSize largest;
    for (const auto &frame : frames) {
        const VP9FrameSize size = frameSize(frame);
        // Sides are compared separately: 1280x720 and 720x1280 give 1280x1280.
        largest.width = std::max(largest.width, size.width);
        largest.height = std::max(largest.height, size.height);
    }
    return largest;
}

} // namespace quorvel
