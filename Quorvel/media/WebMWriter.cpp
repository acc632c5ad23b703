/*
 * Builds a WebM file front to back from small byte strings: the helpers encode ids, sizes and
 * values and nest elements by concatenation. The constructor writes the header with a blank
 * segment size. add() then gathers blocks in m_cluster, flushCluster() writes the cluster and
 * notes a cue for it, and finish() appends the cues and goes back to fill in the size. The first
 * failure is kept in m_error and stops later writes. Without finish() the pending cluster, the
 * cues and the size never reach the file.
 */
#include "Quorvel/media/WebMWriter.h"

#include "Quorvel/media/WebMElements.h"
#include "Quorvel/model/ImportError.h"

#include <QtEndian>

#include <limits>

namespace quorvel {

namespace {

using namespace webm;

// Large clusters are cut even between key frames: a cluster is held in
// memory until it is complete.
constexpr qsizetype maxClusterBytes = 8 << 20;

// Ids already contain their length marker, so only leading zero bytes are dropped: 0x4286 gives 42
// 86. The shift > 0 test below keeps one byte even for 0.
QByteArray idBytes(std::uint32_t id)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (out.isEmpty() && shift > 0 && (id >> shift) == 0)
            continue;
        out.append(char((id >> shift) & 0xFF));
    }
    return out;
}

// The shortest EBML size field for `value`, or one of `length` bytes.
QByteArray sizeBytes(std::uint64_t value, int length = 0)
{
    if (length == 0) {
        length = 1;
        // All ones means "unknown size", so such a value takes a byte more.
        while (length < 8 && value >= (std::uint64_t(1) << (7 * length)) - 1)
            ++length;
    }
    QByteArray out(length, '\0');
    for (int i = length - 1; i >= 0; --i, value >>= 8)
        out[i] = char(value & 0xFF);
    // The marker bit follows length - 1 zero bits and tells a reader how long the field is. 126
    // becomes FE; 127 would be FF, all ones, so it becomes 40 7F.
    out[0] = char(std::uint8_t(out[0]) | (0x80 >> (length - 1)));
    return out;
}

QByteArray element(std::uint32_t id, const QByteArray &body)
{
    return idBytes(id) + sizeBytes(std::uint64_t(body.size())) + body;
}

QByteArray uintElement(std::uint32_t id, std::uint64_t value)
{
    QByteArray body;
    // The loop body runs at least once, so 0 still gets a one-byte body; 256 gives 01 00.
    do {
        body.prepend(char(value & 0xFF));
        value >>= 8;
    } while (value != 0);
    return element(id, body);
}

QByteArray intElement(std::uint32_t id, std::int64_t value)
{
    // Two's complement in as few bytes as keep the sign.
    int length = 1;
    // One byte holds -128 to 127, so -40 is D8 while 128 needs 00 80. The length test comes first
    // and keeps the shift at 55 or less.
    while (length < 8
           && (value < -(std::int64_t(1) << (8 * length - 1)) || value >= (std::int64_t(1) << (8 * length - 1))))
        ++length;
    QByteArray body(length, '\0');
    auto bits = std::uint64_t(value);
    for (int i = length - 1; i >= 0; --i, bits >>= 8)
        body[i] = char(bits & 0xFF);
    return element(id, body);
}

QByteArray floatElement(std::uint32_t id, double value)
{
    QByteArray body(8, '\0');
    qToBigEndian(value, body.data());
    return element(id, body);
}

QByteArray bytesOf(std::span<const std::uint8_t> data)
{
    return QByteArray(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
}

// Track 1, the time relative to the cluster's, the flags, then the frame.
QByteArray blockBody(std::int16_t relative, std::uint8_t flags, std::span<const std::uint8_t> frame)
{
    QByteArray body;
    body.reserve(qsizetype(frame.size()) + 4);
    body.append(char(0x81));
    // Going through the unsigned type gives the two's complement bytes, high byte first: -2
    // becomes FF FE.
    body.append(char(std::uint16_t(relative) >> 8));
    body.append(char(std::uint16_t(relative) & 0xFF));
    body.append(char(flags));
    body.append(reinterpret_cast<const char *>(frame.data()), qsizetype(frame.size()));
    return body;
}

} // namespace

WebMWriter::WebMWriter(const QString &path, const Track &track) : m_file(path), m_track(track)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ImportError(m_file.errorString());

    const QByteArray ebml = uintElement(ebmlVersionID, 1) + uintElement(ebmlReadVersionID, 1)
        + uintElement(ebmlMaxIDLengthID, 4) + uintElement(ebmlMaxSizeLengthID, 8) + element(docTypeID, "webm")
        + uintElement(docTypeVersionID, 4) + uintElement(docTypeReadVersionID, 2);
    write(element(ebmlID, ebml));

    // The segment's size is known once everything is written.
    write(idBytes(segmentID));
    // finish() overwrites these bytes in place, so the field must have the same fixed width of 8
    // both times; a shortest-form size could not grow later.
    m_segmentSizeAt = m_file.pos();
    write(sizeBytes(0, 8));
    m_segmentStart = m_file.pos();

    // The duration is stored in ticks, not nanoseconds: 2'000'000'000 ns at a scale of 1'000'000
    // is 2000.0. The lower bound of 1 prevents a division by zero.
    const double scale = double(std::max<std::int64_t>(track.timecodeScale, 1));
    write(element(infoID,
                  uintElement(timecodeScaleID, std::uint64_t(std::max<std::int64_t>(track.timecodeScale, 1)))
                      + floatElement(durationID, double(std::max<std::int64_t>(track.duration, 0)) / scale)
                      + element(muxingAppID, "Quorvel") + element(writingAppID, "Quorvel")));

    QByteArray video = uintElement(pixelWidthID, std::uint64_t(std::max(track.width, 0)))
        + uintElement(pixelHeightID, std::uint64_t(std::max(track.height, 0)));
    if (track.alpha)
        video += uintElement(alphaModeID, 1);
    QByteArray entry = uintElement(trackNumberID, 1) + uintElement(trackUIDID, 1) + uintElement(trackTypeID, 1)
        + uintElement(flagLacingID, 0) + element(codecIDID, "V_VP9");
    if (track.defaultDuration > 0)
        entry += uintElement(defaultDurationID, std::uint64_t(track.defaultDuration));
    if (track.alpha)
        entry += uintElement(maxBlockAdditionIDID, 1);
    entry += element(videoID, video);
    write(element(tracksID, element(trackEntryID, entry)));
    // write() only records a failure, so the header's writes are checked together here.
    if (!m_error.isEmpty())
        throw ImportError(m_error);
}

WebMWriter::~WebMWriter() = default;

// Keeps the first error and skips writes after it, so callers can write several pieces in a row
// and check m_error once.
void WebMWriter::write(const QByteArray &bytes)
{
    if (m_error.isEmpty() && m_file.write(bytes) != bytes.size())
        m_error = m_file.errorString();
}

bool WebMWriter::add(std::span<const std::uint8_t> frame, std::optional<std::span<const std::uint8_t>> alpha,
                     std::int64_t time, bool isKey)
{
    if (!m_error.isEmpty())
        return false;
    // Whole ticks, rounded down; a negative time counts as 0.
    const std::int64_t ticks = std::max<std::int64_t>(time, 0) / std::max<std::int64_t>(m_track.timecodeScale, 1);
    const std::int64_t relative = ticks - m_clusterTime;
    // A block stores its time as a signed 16-bit offset from the cluster's, so a frame more than
    // 32767 ticks on needs a new cluster. The size is tested before the frame is added, so a
    // cluster can pass the limit by its last frame.
    if (m_cluster.isEmpty() || isKey || m_cluster.size() > maxClusterBytes
        || relative < std::numeric_limits<std::int16_t>::min() || relative > std::numeric_limits<std::int16_t>::max()) {
        flushCluster();
        m_clusterTime = ticks;
        m_clusterStartsWithKey = isKey;
        m_cluster = uintElement(timecodeID, std::uint64_t(ticks));
    }
    const auto offset = std::int16_t(ticks - m_clusterTime);

    // An empty alpha span counts as no alpha. A simple block marks a key frame by flag 0x80,
    // whereas a block group does it by leaving out the reference, which is the previous frame's
    // time relative to this one: 40 after 80 ticks back gives 40 - 80 = -40.
    if (alpha && !alpha->empty()) {
        QByteArray group = element(blockID, blockBody(offset, 0, frame));
        // A block group is a key frame unless it names a frame it refers to.
        if (!isKey)
            group += intElement(referenceBlockID, m_lastTime ? *m_lastTime - ticks : 0);
        group += element(
            blockAdditionsID,
            element(blockMoreID, uintElement(blockAddIDID, 1) + element(blockAdditionalID, bytesOf(*alpha))));
        m_cluster += element(blockGroupID, group);
    } else {
        m_cluster += element(simpleBlockID, blockBody(offset, isKey ? 0x80 : 0x00, frame));
    }
    m_lastTime = ticks;
    return true;
}

void WebMWriter::flushCluster()
{
    if (m_cluster.isEmpty())
        return;
    if (m_clusterStartsWithKey) {
        // The position must be taken before the cluster is written, while the file still stands at
        // its first byte. Clusters cut between key frames get no cue, as decoding cannot start
        // there.
        const QByteArray position = uintElement(cueTrackID, 1)
            + uintElement(cueClusterPositionID, std::uint64_t(m_file.pos() - m_segmentStart));
        m_cues += element(
            cuePointID, uintElement(cueTimeID, std::uint64_t(m_clusterTime)) + element(cueTrackPositionsID, position));
    }
    write(element(clusterID, m_cluster));
    m_cluster.clear();
}

bool WebMWriter::finish()
{
    // The last cluster goes first, since flushing it may add a cue.
    flushCluster();
    if (!m_cues.isEmpty())
        write(element(cuesID, m_cues));
    if (m_error.isEmpty()) {
        // The end is noted before seeking back, because it gives the size and is where the file
        // position returns to. After an earlier error the size stays 0.
        const qint64 end = m_file.pos();
        if (!m_file.seek(m_segmentSizeAt)) {
            m_error = m_file.errorString();
        } else {
            write(sizeBytes(std::uint64_t(end - m_segmentStart), 8));
            m_file.seek(end);
        }
    }
    // Closing flushes the last bytes; a full disk shows here.
    if (!m_file.flush() && m_error.isEmpty())
        m_error = m_file.errorString();
    m_file.close();
    if (m_file.error() != QFileDevice::NoError && m_error.isEmpty())
        m_error = m_file.errorString();
    return m_error.isEmpty();
}

} // namespace quorvel
