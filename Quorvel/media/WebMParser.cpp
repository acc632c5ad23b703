/*
 * Walks the nested elements of a Matroska buffer and collects the byte ranges and times of the
 * video frames. parse() looks for the first Segment, whose children supply the timecode scale, the
 * video track and the clusters; blocks found in clusters end up in addFrame(), which appends to
 * m_movie.frames. readHeader() does the bounds work for these walks: no body it returns ends
 * beyond the data, so the code that reads bodies can index m_bytes directly. addFrame() uses the
 * track and scale known at that moment, so Info and Tracks affect only the clusters after them.
 */
#include "Quorvel/media/WebMParser.h"

#include "Quorvel/media/MediaLimits.h"
#include "Quorvel/media/WebMElements.h"
#include "Quorvel/model/ImportError.h"

#include <algorithm>
#include <array>
#include <limits>

namespace quorvel {

namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

using namespace webm;

// IDs that end a Cluster of unknown size.
constexpr std::array<std::uint32_t, 8> topLevelIDs = {
    clusterID, cuesID, tagsID, chaptersID, attachmentsID, seekHeadID, infoID, tracksID,
};

bool isTopLevelID(std::uint32_t id)
{
    return std::find(topLevelIDs.begin(), topLevelIDs.end(), id) != topLevelIDs.end();
}

std::int64_t clampToInt64(std::uint64_t value)
{
    // Saturating keeps a huge size or duration from turning negative in the signed arithmetic that
    // follows.
    return value > std::uint64_t(int64Max) ? int64Max : std::int64_t(value);
}

} // namespace

WebMParser::Movie WebMParser::parse(std::span<const std::uint8_t> bytes, const QString &fileName)
{
    WebMParser parser(bytes);
    // A track can be chosen by its type alone, so frames may exist without a codec; the second
    // test turns such a file away.
    if (!parser.parseTopLevel() || parser.m_movie.codecID.isEmpty())
        throw ImportError(QStringLiteral("“%1” isn't a WebM video Quorvel can read.").arg(fileName));
    // A member is not moved implicitly on return; without std::move the frame list would be
    // copied.
    return std::move(parser.m_movie);
}

std::optional<WebMParser::VInt> WebMParser::readVInt(std::int64_t offset, std::int64_t limit) const
{
    if (offset < 0 || offset >= limit)
        return std::nullopt;
    const std::uint8_t first = m_bytes[size_t(offset)];
    // No marker bit in the first byte would mean a length above 8, and the loop below relies on
    // finding a set bit.
    if (first == 0)
        return std::nullopt;
    // The first set bit gives the length and is then masked off. For bytes 0x41 0x02 the length is
    // 2, the first byte leaves 1, and the value is 1 * 256 + 2 = 258.
    int length = 1;
    while (!(first & (0x80 >> (length - 1))))
        ++length;
    if (length > limit - offset)
        return std::nullopt;
    VInt result;
    result.length = length;
    result.value = first & (0xFF >> length);
    for (int i = 1; i < length; ++i)
        result.value = (result.value << 8) | m_bytes[size_t(offset + i)];
    return result;
}

std::optional<WebMParser::Header> WebMParser::readHeader(std::int64_t offset, std::int64_t parentEnd) const
{
    if (offset < 0 || offset >= dataEnd())
        return std::nullopt;
    // Unlike in readVInt(), the length marker stays part of the ID, as Matroska writes its IDs:
    // bytes 0x42 0x86 give 0x4286. IDs longer than four bytes are refused.
    const std::uint8_t first = m_bytes[size_t(offset)];
    int idLength;
    if (first >= 0x80)
        idLength = 1;
    else if (first >= 0x40)
        idLength = 2;
    else if (first >= 0x20)
        idLength = 3;
    else if (first >= 0x10)
        idLength = 4;
    else
        return std::nullopt;
    if (idLength > dataEnd() - offset)
        return std::nullopt;
    Header header;
    header.start = offset;
    for (int i = 0; i < idLength; ++i)
        header.id = (header.id << 8) | m_bytes[size_t(offset + i)];

    const auto size = readVInt(offset + idLength, dataEnd());
    if (!size)
        return std::nullopt;
    // All value bits set marks an unknown size in EBML: the single byte 0xFF has length 1 and
    // value 0x7F, which is (1 << 7) - 1.
    const std::uint64_t allOnes
        = (size->length == 8) ? ((std::uint64_t(1) << 56) - 1) : ((std::uint64_t(1) << (7 * size->length)) - 1);
    header.unknownSize = size->value == allOnes;
    header.bodyStart = offset + idLength + size->length;

    // A body may claim more than its parent holds (cut to the parent) and a
    // header may itself reach past the parent; the end never precedes the
    // start, so no range ever runs backwards.
    std::int64_t end = parentEnd;
    if (!header.unknownSize) {
        // Sizes are compared with the room left, not added to bodyStart first, since a clamped
        // size near int64Max would overflow the sum. With bodyStart 90, parentEnd 100 and a
        // declared size of 20, end stays 100.
        const std::int64_t declared = clampToInt64(size->value);
        // Measured against the whole buffer, not the parent: a body cut only by its parent is not
        // flagged.
        header.runsPastData = declared > dataEnd() - header.bodyStart;
        if (declared < parentEnd - header.bodyStart)
            end = header.bodyStart + declared;
    }
    // If the header itself ends at 103 with parentEnd 100, the body is empty at 103. As bodyEnd
    // always lies past the element's start, a walk that continues from it moves forward.
    header.bodyEnd = std::max(header.bodyStart, std::min(end, parentEnd));
    return header;
}

std::uint64_t WebMParser::readUInt(const Header &element) const
{
    std::uint64_t value = 0;
    // Big-endian; at most the first eight bytes count, and an empty body reads as 0.
    const std::int64_t end = std::min(element.bodyEnd, element.bodyStart + 8);
    for (std::int64_t i = element.bodyStart; i < end; ++i)
        value = (value << 8) | m_bytes[size_t(i)];
    return value;
}

std::optional<WebMParser::BlockHeader> WebMParser::readBlockHeader(std::int64_t bodyStart, std::int64_t bodyEnd) const
{
    const auto track = readVInt(bodyStart, bodyEnd);
    if (!track)
        return std::nullopt;
    const std::int64_t timecodeAt = bodyStart + track->length;
    // Two bytes of timecode and one of flags must follow the track number. The payload may still
    // be empty here; addFrame() checks that.
    if (bodyEnd - timecodeAt < 3)
        return std::nullopt;
    BlockHeader header;
    header.track = track->value;
    // The timecode is signed, so a block may lie before its cluster's time: bytes 0xFF 0xF6 give
    // -10.
    header.relativeTimecode
        = std::int16_t(std::uint16_t((m_bytes[size_t(timecodeAt)] << 8) | m_bytes[size_t(timecodeAt + 1)]));
    header.flags = m_bytes[size_t(timecodeAt + 2)];
    header.payloadStart = timecodeAt + 3;
    return header;
}

template<typename Visit> void WebMParser::forEachChild(std::int64_t start, std::int64_t end, Visit visit) const
{
    std::int64_t offset = start;
    while (offset < end && offset < dataEnd()) {
        const auto child = readHeader(offset, end);
        if (!child)
            return;
        visit(*child);
        // A child of unknown size reaches to the parent's end, so it is the last one visited.
        offset = child->bodyEnd;
    }
}

bool WebMParser::parseTopLevel()
{
    std::int64_t offset = 0;
    while (offset < dataEnd()) {
        const auto header = readHeader(offset, dataEnd());
        if (!header)
            return false;
        // Tested before the unknown-size check below, because a Segment of unknown size is
        // acceptable: its body then runs to the end of the data.
        if (header->id == segmentID) {
            parseSegment(header->bodyStart, header->bodyEnd);
            return !m_movie.frames.empty() || !m_movie.codecID.isEmpty();
        }
        // Without a size there is no telling where this element ends, so a Segment after it cannot
        // be found.
        if (header->unknownSize)
            return false;
        offset = header->bodyEnd;
    }
    return false;
}

void WebMParser::parseSegment(std::int64_t start, std::int64_t end)
{
    std::int64_t offset = start;
    while (offset < end && offset < dataEnd()) {
        const auto child = readHeader(offset, end);
        // A malformed header ends the walk, but the frames gathered so far are kept.
        if (!child)
            return;
        switch (child->id) {
        case infoID:
            parseInfo(child->bodyStart, child->bodyEnd);
            break;
        case tracksID:
            parseTracks(child->bodyStart, child->bodyEnd);
            break;
        case clusterID:
            // The cluster reports where to go on. For one of unknown size, bodyEnd is the end of
            // the Segment, and jumping there would skip the clusters that follow.
            offset = parseCluster(child->bodyStart, child->bodyEnd, child->unknownSize);
            continue;
        default:
            break;
        }
        offset = child->bodyEnd;
    }
}

void WebMParser::parseInfo(std::int64_t start, std::int64_t end)
{
    forEachChild(start, end, [&](const Header &child) {
        // A scale of 0 is raised to 1; otherwise every frame time would multiply out to 0.
        if (child.id == timecodeScaleID)
            m_timecodeScale = std::max<std::uint64_t>(readUInt(child), 1);
    });
}

void WebMParser::parseTracks(std::int64_t start, std::int64_t end)
{
    forEachChild(start, end, [&](const Header &child) {
        if (child.id == trackEntryID)
            parseTrackEntry(child.bodyStart, child.bodyEnd);
    });
}

void WebMParser::parseTrackEntry(std::int64_t start, std::int64_t end)
{
    Track track;
    forEachChild(start, end, [&](const Header &child) {
        switch (child.id) {
        case trackNumberID:
            track.number = readUInt(child);
            break;
        case trackTypeID:
            track.type = readUInt(child);
            break;
        case codecIDID: {
            const std::int64_t length = std::min(child.bodyEnd - child.bodyStart, MediaLimits::maxCodecIDBytes);
            // One character per byte, so that a message can show the bytes.
            QString codec
                = QString::fromLatin1(reinterpret_cast<const char *>(m_bytes.data() + child.bodyStart), length);
            // NUL padding is cut from both ends so that codec comparisons match: "V_VP9" with two
            // NULs has size 7, last drops to 5, and five characters remain. A string of NULs alone
            // becomes empty.
            qsizetype first = 0;
            qsizetype last = codec.size();
            while (first < last && codec.at(first) == QChar(0))
                ++first;
            while (last > first && codec.at(last - 1) == QChar(0))
                --last;
            track.codec = codec.mid(first, last - first);
            break;
        }
        case defaultDurationID:
            track.defaultDuration = clampToInt64(readUInt(child));
            break;
        case videoID:
            // Dimensions not found here stay 0, which WebMFrameReader::open() later refuses.
            forEachChild(child.bodyStart, child.bodyEnd, [&](const Header &field) {
                if (field.id == pixelWidthID)
                    track.width = clampToInt64(readUInt(field));
                else if (field.id == pixelHeightID)
                    track.height = clampToInt64(readUInt(field));
            });
            break;
        default:
            break;
        }
    });

    // Only the chosen track is kept: later entries cannot replace it, so a
    // file of thousands of entries costs nothing.
    if (!m_videoTrack && (track.type == 1 || track.codec.startsWith(QLatin1String("V_")))) {
        // Setting m_videoTrack closes this branch to later entries and lets addFrame() accept
        // blocks with this number. Type 1 is Matroska's video type; the codec prefix also admits
        // an entry whose type is missing.
        m_videoTrack = track.number;
        m_movie.codecID = track.codec;
        m_movie.width = track.width;
        m_movie.height = track.height;
        m_movie.defaultDuration = track.defaultDuration;
    }
}

std::int64_t WebMParser::parseCluster(std::int64_t start, std::int64_t end, bool unknownSize)
{
    // Blocks ahead of the cluster's Timecode are timed from 0. An empty optional means something
    // else: a timecode that cannot be represented.
    std::optional<std::int64_t> clusterTimecode = 0;
    std::int64_t offset = start;
    while (offset < end && offset < dataEnd()) {
        const auto child = readHeader(offset, end);
        // The rest of the cluster is given up. With an unknown size, end is the end of the
        // Segment, so parsing stops there.
        if (!child)
            return end;
        // Returns the start of the element, not its body, so that parseSegment() reads the header
        // again and handles it. In a cluster of known size such an ID is skipped like other
        // unhandled children.
        if (unknownSize && isTopLevelID(child->id))
            return child->start;
        switch (child->id) {
        case timecodeID: {
            const std::uint64_t timecode = readUInt(*child);
            // While this is empty, addFrame() drops the cluster's blocks; a later Timecode in the
            // same cluster can set it again.
            clusterTimecode = timecode > std::uint64_t(int64Max) ? std::nullopt
                                                                 : std::optional<std::int64_t>(std::int64_t(timecode));
            break;
        }
        case simpleBlockID:
            // A block cut off by the end of the file is skipped rather than
            // handed on as a partial frame.
            if (!child->runsPastData)
                addFrame({child->bodyStart, child->bodyEnd}, clusterTimecode, true, false, std::nullopt);
            break;
        case blockGroupID:
            if (!child->runsPastData)
                parseBlockGroup(child->bodyStart, child->bodyEnd, clusterTimecode);
            break;
        default:
            break;
        }
        offset = child->bodyEnd;
    }
    return end;
}

void WebMParser::parseBlockGroup(std::int64_t start, std::int64_t end, std::optional<std::int64_t> clusterTimecode)
{
    std::optional<Range> block;
    std::optional<Range> alpha;
    // A BlockGroup counts as a key frame unless it holds a ReferenceBlock. References and
    // additions may follow the Block, so the frame is added only after the whole group has been
    // walked.
    bool isKey = true;

    forEachChild(start, end, [&](const Header &child) {
        if (child.id == blockID) {
            block = Range{child.bodyStart, child.bodyEnd};
        } else if (child.id == referenceBlockID) {
            isKey = false;
        } else if (child.id == blockAdditionsID) {
            forEachChild(child.bodyStart, child.bodyEnd, [&](const Header &more) {
                if (more.id != blockMoreID || more.bodyEnd <= more.bodyStart)
                    return;
                // Matroska's default when BlockAddID is absent. The ID may come after the data, so
                // it is judged once all fields are read.
                std::uint64_t addID = 1;
                std::optional<Range> additional;
                forEachChild(more.bodyStart, more.bodyEnd, [&](const Header &field) {
                    if (field.id == blockAddIDID)
                        addID = readUInt(field);
                    else if (field.id == blockAdditionalID)
                        additional = Range{field.bodyStart, field.bodyEnd};
                });
                // Additions with another ID are ignored; of several with ID 1, the last wins.
                if (addID == 1 && additional)
                    alpha = additional;
            });
        }
    });

    if (!block)
        return;
    // An empty addition counts as no alpha, so that it does not make the reader treat the movie as
    // having some.
    if (alpha && alpha->isEmpty())
        alpha.reset();
    addFrame(*block, clusterTimecode, false, isKey, alpha);
}

void WebMParser::addFrame(const Range &body, std::optional<std::int64_t> clusterTimecode, bool simpleBlock, bool isKey,
                          std::optional<Range> alpha)
{
    const auto header = readBlockHeader(body.start, body.end);
    if (!header || !m_videoTrack || *m_videoTrack != header->track)
        return;
    // The 0x06 bits signal lacing, where one block packs several frames; such blocks are skipped,
    // as are those without payload.
    if ((header->flags & 0x06) != 0 || header->payloadStart >= body.end)
        return;
    if (std::int64_t(m_movie.frames.size()) >= MediaLimits::maxFrames || !clusterTimecode)
        return;

    std::int64_t ticks = 0;
    std::int64_t time = 0;
    // Cluster timecode 1000 and relative timecode -10 give 990 ticks; at the default scale of
    // 1,000,000 that is 990,000,000 ns, or 0.99 s.
    if (__builtin_add_overflow(*clusterTimecode, std::int64_t(header->relativeTimecode), &ticks)
        || __builtin_mul_overflow(ticks, clampToInt64(m_timecodeScale), &time))
        return;

    Frame frame;
    frame.time = time;
    frame.colour = {header->payloadStart, body.end};
    // Only a SimpleBlock carries the key frame bit 0x80; for a Block the caller's finding is used.
    frame.isKey = simpleBlock ? (header->flags & 0x80) != 0 : isKey;
    if (!simpleBlock)
        frame.alpha = alpha;
    // Frames stay in file order and are not sorted by time, so a frame's time may be equal to or
    // below the one before it.
    m_movie.frames.push_back(frame);
}

} // namespace quorvel
