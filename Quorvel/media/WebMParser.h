#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvel {

// Reads the first video track of a WebM or Matroska file held in memory:
// codec, declared picture size, default frame duration and the frames in
// file order, each as offsets into the caller's buffer (nothing is copied).
// Audio, laced blocks, cues, tags and everything after the first Segment are
// ignored.
class WebMParser {
public:
    // Half-open byte range [start, end) into the parsed buffer.
    struct Range {
        std::int64_t start = 0;
        std::int64_t end = 0;

        std::int64_t size() const { return end - start; }
        bool isEmpty() const { return end <= start; }
        bool operator==(const Range &) const = default;
    };

    struct Frame {
        // Presentation time in nanoseconds when TimecodeScale is in
        // nanoseconds (the usual case), i.e. a time in units of 1/1e9 s.
        std::int64_t time = 0;
        Range colour;
        // A VP9 frame whose luma plane is the alpha plane.
        std::optional<Range> alpha;
        bool isKey = false;

        bool operator==(const Frame &) const = default;
    };

    struct Movie {
        QString codecID;
        std::int64_t width = 0;
        std::int64_t height = 0;
        // The track's DefaultDuration: nanoseconds per frame, 0 when absent.
        std::int64_t defaultDuration = 0;
        std::vector<Frame> frames;
    };

    static constexpr std::int32_t timeScale = 1'000'000'000;

    // Throws ImportError "“name” isn't a WebM video Quorvel can read." when
    // no video track with a codec identifier is found.
    static Movie parse(std::span<const std::uint8_t> bytes, const QString &fileName);

private:
    struct Header {
        std::uint32_t id = 0;
        std::int64_t start = 0; // first byte of the element's ID
        std::int64_t bodyStart = 0;
        std::int64_t bodyEnd = 0; // clamped to the parent and never before bodyStart
        bool unknownSize = false;
        bool runsPastData = false; // the declared size reaches beyond the buffer
    };
    struct VInt {
        std::uint64_t value = 0;
        int length = 0;
    };
    struct BlockHeader {
        std::uint64_t track = 0;
        std::int16_t relativeTimecode = 0;
        std::uint8_t flags = 0;
        std::int64_t payloadStart = 0;
    };
    struct Track {
        std::uint64_t number = 0;
        std::uint64_t type = 0;
        QString codec;
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::int64_t defaultDuration = 0;
    };

    explicit WebMParser(std::span<const std::uint8_t> bytes) : m_bytes(bytes), m_length(std::int64_t(bytes.size())) { }

    std::int64_t dataEnd() const { return m_length; }
    std::optional<VInt> readVInt(std::int64_t offset, std::int64_t limit) const;
    std::optional<Header> readHeader(std::int64_t offset, std::int64_t parentEnd) const;
    std::uint64_t readUInt(const Header &element) const;
    std::optional<BlockHeader> readBlockHeader(std::int64_t bodyStart, std::int64_t bodyEnd) const;

    // Calls visit(header) for each child of [start, end) until a malformed
    // header ends the walk.
    template<typename Visit> void forEachChild(std::int64_t start, std::int64_t end, Visit visit) const;

    bool parseTopLevel();
    void parseSegment(std::int64_t start, std::int64_t end);
    void parseInfo(std::int64_t start, std::int64_t end);
    void parseTracks(std::int64_t start, std::int64_t end);
    void parseTrackEntry(std::int64_t start, std::int64_t end);
    std::int64_t parseCluster(std::int64_t start, std::int64_t end, bool unknownSize);
    void parseBlockGroup(std::int64_t start, std::int64_t end, std::optional<std::int64_t> clusterTimecode);
    // Appends a frame for a SimpleBlock or a BlockGroup's Block; a block
    // whose time cannot be held in 64 bits is skipped. isKey is used for a
    // Block only (a SimpleBlock's flags decide).
    void addFrame(const Range &body, std::optional<std::int64_t> clusterTimecode, bool simpleBlock, bool isKey,
                  std::optional<Range> alpha);

    std::span<const std::uint8_t> m_bytes;
    std::int64_t m_length = 0;
    std::uint64_t m_timecodeScale = 1'000'000;
    std::optional<std::uint64_t> m_videoTrack;
    Movie m_movie;
};

} // namespace quorvel
