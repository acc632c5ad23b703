#pragma once

#include <cstdint>

namespace quorvel::ImportLimits {

// Overlay packs come from the internet; these bound what one pack can make us
// allocate, walk or write.

// Entries listed from one archive's central directory.
inline constexpr std::uint64_t maxArchiveEntries = 20'000;
// Bytes of one archive's central directory held in memory at once.
inline constexpr std::uint64_t maxCentralDirectoryBytes = std::uint64_t(64) << 20;
// Bytes one archive entry may unpack to.
inline constexpr std::uint64_t maxEntryBytes = std::uint64_t(2) << 30;
// Bytes one pack may unpack to, its nested archives included.
inline constexpr std::uint64_t maxExtractedBytes = std::uint64_t(4) << 30;
// A pack may take at most this share (1/n) of the free space where it unpacks.
inline constexpr std::uint64_t freeSpaceDivisor = 2;
// Compression ratio (output : input) above which a large entry is refused as
// a bomb…
inline constexpr std::uint64_t maxCompressionRatio = 1'000;
// …once its output passes this many bytes.
inline constexpr std::uint64_t ratioCheckedAboveBytes = std::uint64_t(1) << 20;
// Longest file or folder name, and longest relative path, written on disk.
inline constexpr int maxNameComponentBytes = 255;
inline constexpr int maxPathBytes = 4'096;
// Archive bytes read and written per step while unpacking an entry.
inline constexpr std::uint64_t streamChunkBytes = 256 * 1024;
// The end record with the longest possible comment (22 + 65,535).
inline constexpr std::uint64_t endRecordSearchBytes = 65'557;

// Files a pack folder index keeps: it stops once it holds more than this.
inline constexpr int maxIndexedFiles = 20'000;

} // namespace quorvel::ImportLimits
