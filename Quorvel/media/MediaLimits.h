#pragma once

#include <cstdint>

namespace quorvel::MediaLimits {

// Video files come from the internet (overlay packs); these bound what one
// file can make us allocate or walk.

// Largest file read into memory for conversion or probing.
inline constexpr std::int64_t maxFileBytes = std::int64_t(2) << 30;
// Frames kept from one file (more than two hours at 60 frames per second).
inline constexpr std::int64_t maxFrames = 500'000;
// A codec identifier is a few characters; longer bodies are cut.
inline constexpr std::int64_t maxCodecIDBytes = 256;
// Largest picture side accepted, declared by the container or by a frame.
inline constexpr std::int64_t maxVideoSide = 8192;

} // namespace quorvel::MediaLimits
