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

// A .json file of this many bytes or more is never read as a scene
// collection.
inline constexpr std::int64_t maxSceneCollectionBytes = 50'000'000;

// Font files of one pack that are registered and installed, and the largest
// such file.
inline constexpr int maxPackFonts = 100;
inline constexpr std::int64_t maxPackFontBytes = std::int64_t(50) << 20;

// Text sources: the largest font size, and the characters and lines kept of
// a text.
inline constexpr double maxFontSize = 1'000;
inline constexpr int maxTextCharacters = 20'000;
inline constexpr int maxTextLines = 500;

// Scene items one read of a pack walks (placed, left out or expanded as a
// group or nested scene), the layers one scene gets, and the scenes one read
// makes. Nesting multiplies: a group placed ten times in itself at each
// level would otherwise make ten million items.
inline constexpr int maxItemsPerRead = 20'000;
inline constexpr int maxItemsPerScene = 1'000;
inline constexpr int maxScenesPerRead = 500;
// An item wider or taller than this many pack pixels is left out.
inline constexpr double maxItemExtent = 100'000;
// The most a scene is enlarged to make its webcam fill the picture.
inline constexpr double maxWebcamFillFactor = 32;

// The size probe of a WebM video reads this much first; the tracks almost
// always lie inside it, and only otherwise is the whole file read.
inline constexpr std::int64_t videoProbePrefixBytes = std::int64_t(4) << 20;

} // namespace quorvel::ImportLimits
