#pragma once

#include <cstdint>
#include <span>

namespace quorvel {

struct VP9FrameSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The largest picture size that any frame of a VP9 packet (superframes
// included) states in its header: key frames, intra-only frames and inter
// frames that give a size of their own. {0, 0} when none states one. The
// decoder allocates from these sizes, so they are checked before decoding.
VP9FrameSize largestVP9FrameSize(std::span<const std::uint8_t> packet);

} // namespace quorvel
