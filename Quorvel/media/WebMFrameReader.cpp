/*
 * Turns a WebM file held in memory into decoded pictures, one frame at a time. Both constructors
 * fill m_bytes and call open(), which parses it, turns away codecs other than VP9 and makes the
 * decoders. decodeNext() then steps m_next through m_movie.frames, feeds a frame's colour and
 * alpha ranges to separate decoders and merges what they give. VP9 frames may predict from earlier
 * ones, so the decoders depend on getting frames in file order; seek() renews them where a jump
 * would break that. The parsed ranges are offsets into m_bytes, which must stay unchanged while
 * the reader is in use.
 */
#include "Quorvel/media/WebMFrameReader.h"

#include "Quorvel/media/AlphaMerge.h"
#include "Quorvel/media/MediaFile.h"
#include "Quorvel/media/MediaLimits.h"
#include "Quorvel/model/ImportError.h"

#include <QFileInfo>

#include <algorithm>

namespace quorvel {

namespace {

// Times come from a file: saturate rather than overflow.
std::int64_t difference(std::int64_t later, std::int64_t earlier)
{
    std::int64_t value = 0;
    // Overflow needs operands of opposite sign, so their order alone tells which end was passed:
    // INT64_MAX minus -1 gives INT64_MAX.
    if (__builtin_sub_overflow(later, earlier, &value))
        return later < earlier ? INT64_MIN : INT64_MAX;
    return value;
}

// A CodecID shown to the user: bytes outside printable ASCII, and the
// backslash, written as \xNN.
QString escapedCodecID(const QString &codec)
{
    QString shown;
    for (const QChar c : codec) {
        const char16_t byte = c.unicode();
        // The backslash is escaped too, as \x5C, so that a literal "\x0A" in the file cannot pass
        // for an escaped byte.
        if (byte >= 0x20 && byte < 0x7F && byte != u'\\')
            shown += c;
        else
            shown += QStringLiteral("\\x") + QString::number(byte & 0xFF, 16).toUpper().rightJustified(2, u'0');
    }
    return shown;
}

} // namespace

WebMFrameReader::WebMFrameReader(const QString &path, int decodeThreads)
    : m_fileName(QFileInfo(path).fileName()), m_decodeThreads(decodeThreads)
{
    m_bytes = readMediaFile(path, MediaLimits::maxFileBytes);
    open();
}

WebMFrameReader::WebMFrameReader(QByteArray bytes, const QString &fileName, int decodeThreads)
    : m_bytes(std::move(bytes)), m_fileName(fileName), m_decodeThreads(decodeThreads)
{
    open();
}

WebMFrameReader::~WebMFrameReader() = default;

std::span<const std::uint8_t> WebMFrameReader::bytesOf(const WebMParser::Range &range) const
{
    // Precondition: the range lies within m_bytes, as the parser's ranges do; nothing is checked
    // here. The span points into m_bytes and copies nothing.
    return {reinterpret_cast<const std::uint8_t *>(m_bytes.constData()) + range.start, size_t(range.size())};
}

void WebMFrameReader::open()
{
    m_movie = WebMParser::parse(bytesOf({0, m_bytes.size()}), m_fileName);

    if (m_movie.codecID == QLatin1String("V_VP8")) {
        throw ImportError(
            QStringLiteral("“%1” uses the older VP8 video format, which Quorvel can't decode. Export it again "
                           "as VP9 WebM, or as a MOV (ProRes 4444 or HEVC with transparency), and import "
                           "that instead.")
                .arg(m_fileName));
    }
    if (m_movie.codecID != QLatin1String("V_VP9")) {
        throw ImportError(
            QStringLiteral("“%1” uses a video format Quorvel can't convert (%2). Export it as VP9 WebM or "
                           "as a MOV and try again.")
                .arg(m_fileName, escapedCodecID(m_movie.codecID)));
    }
    // The parser accepts a track without frames, so this check is what lets decodeNext() use
    // frames.front().
    if (m_movie.frames.empty() || m_movie.width <= 0 || m_movie.height <= 0)
        throw ImportError(QStringLiteral("“%1” doesn't contain any video frames.").arg(m_fileName));

    // Only the first key frame is tried; the default layout stands in when it
    // cannot be read.
    const auto firstKey
        = std::find_if(m_movie.frames.begin(), m_movie.frames.end(), [](const auto &f) { return f.isKey; });
    if (firstKey != m_movie.frames.end())
        m_colourHeader = parseVP9KeyFrameHeader(bytesOf(firstKey->colour)).value_or(VP9FrameHeader{});

    // One frame with alpha is enough. This must be set before makeDecoders(), which reads it.
    m_hasAlpha
        = std::any_of(m_movie.frames.begin(), m_movie.frames.end(), [](const auto &f) { return f.alpha.has_value(); });
    makeDecoders();
}

void WebMFrameReader::makeDecoders()
{
    m_colourDecoder = std::make_unique<VP9Decoder>(m_movie.width, m_movie.height, VP9Decoder::PixelFormat::bgra,
                                                   m_fileName, m_decodeThreads);
    // Dropped before the attempt, so that a failure leaves no alpha decoder instead of one with
    // references from an earlier position.
    m_alphaDecoder.reset();
    if (m_hasAlpha) {
        try {
            m_alphaDecoder = std::make_unique<VP9Decoder>(
                m_movie.width, m_movie.height, VP9Decoder::PixelFormat::alphaPlane, m_fileName, m_decodeThreads);
        } catch (const ImportError &) {
            // Without an alpha decoder the frames are written fully opaque.
        }
    }
}

std::int64_t WebMFrameReader::frameDuration(std::int64_t index) const
{
    if (index < 0 || index >= frameCount())
        return 0;
    const auto time = [&](std::int64_t i) { return m_movie.frames[size_t(i)].time; };
    // With times 0, 40, 40 and no default duration, frame 0 lasts 40. Frame 1 finds 0 until the
    // next and takes the 40 since frame 0. Frame 2 has no next frame and 0 since the previous, so
    // it gets the fallback.
    if (index + 1 < frameCount()) {
        if (const std::int64_t untilNext = difference(time(index + 1), time(index)); untilNext > 0)
            return untilNext;
    }
    // No later frame ends this one; a frame of no duration would never be
    // shown.
    if (m_movie.defaultDuration > 0)
        return m_movie.defaultDuration;
    if (index > 0) {
        if (const std::int64_t sincePrevious = difference(time(index), time(index - 1)); sincePrevious > 0)
            return sincePrevious;
    }
    return fallbackFrameDuration;
}

WebMFrameReader::DecodedFrame WebMFrameReader::decodeNext()
{
    DecodedFrame result;
    if (atEnd())
        return result;
    QImage output(int(m_movie.width), int(m_movie.height),
                  m_straightAlpha ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied);
    // Without memory for the picture the frame is still decoded, to keep the
    // decoders in step, and dropped.
    static_cast<Frame &>(result) = decodeNext(output.isNull() ? nullptr : &output);
    // A decode without a target still reports success; clearing the flags keeps decoded true only
    // when image is set.
    if (output.isNull())
        result.decoded = result.hasAlpha = false;
    if (result.decoded)
        result.image = std::move(output);
    return result;
}

WebMFrameReader::Frame WebMFrameReader::decodeNext(QImage *target, bool onlyWhereShown,
                                                   std::optional<YuvaPicture> *held)
{
    Frame result;
    if (atEnd())
        return result;
    // Advanced before decoding, so a frame that fails is passed over and the next call goes on
    // with its successor.
    const std::int64_t index = m_next++;
    const WebMParser::Frame &frame = m_movie.frames[size_t(index)];
    result.index = index;
    result.time = frame.time;
    result.isKey = frame.isKey;
    // Negative for a frame timed before the first one in the file.
    result.presentationTime = difference(frame.time, m_movie.frames.front().time);
    result.duration = frameDuration(index);

    bool colour = false;
    try {
        colour = m_colourDecoder->decodePicture(bytesOf(frame.colour));
    } catch (const ImportError &) { }
    // The alpha stream is decoded whatever happened to the colour frame, so
    // its references stay in step.
    bool alpha = false;
    if (m_alphaDecoder && m_decodesAlpha && frame.alpha) {
        try {
            alpha = m_alphaDecoder->decodePicture(bytesOf(*frame.alpha));
        } catch (const ImportError &) { }
    }
    // Alpha without a colour picture is of no use, so hasAlpha stays false even if the alpha frame
    // decoded.
    if (!colour)
        return result;
    result.decoded = true;
    result.hasAlpha = alpha;
    const VP9Decoder *alphaSource = alpha ? m_alphaDecoder.get() : nullptr;
    if (held) {
        *held = m_colourDecoder->heldPicture(alphaSource);
        // An empty result means the picture cannot be handed out as held; it is then written to
        // the target, if there is one.
        if (*held) {
            result.shown = (*held)->shown();
            return result;
        }
    }
    if (!target)
        return result;

    if (target->format() == QImage::Format_ARGB32_Premultiplied) {
        result.shown = m_colourDecoder->writePremultiplied(alphaSource, *target, onlyWhereShown);
        // Without a shown part the picture still has to be written, so control falls through to
        // the general merge, which also serves straight alpha.
        if (result.shown)
            return result;
    }
    try {
        const QImage picture = m_colourDecoder->picture();
        // When the file has alpha but this frame gave none, the merge gets a pointer to a null
        // image; it gets nullptr only when no frame in the file has alpha.
        const QImage alphaPicture = alphaSource ? alphaSource->picture() : QImage();
        // With alpha in the file, a frame without any is opaque.
        const QImage *alphaPlane = m_hasAlpha ? &alphaPicture : nullptr;
        mergeAlphaPlane(picture, alphaPlane, *target);
    } catch (const ImportError &) {
        // Both flags were set before the merge, so a failed merge has to take them back.
        result.decoded = false;
        result.hasAlpha = false;
    }
    return result;
}

void WebMFrameReader::seek(std::int64_t index)
{
    // An index past the end becomes frameCount(), which makes atEnd() true and needs no new
    // decoders. To reach frame 57 with its key frame at 50, call seek(50), then decodeNext() eight
    // times.
    m_next = std::clamp<std::int64_t>(index, 0, frameCount());
    if (m_next < frameCount() && !startsBothStreams(m_movie.frames[size_t(m_next)]))
        makeDecoders();
}

bool WebMFrameReader::startsBothStreams(const WebMParser::Frame &frame) const
{
    // The VP9 headers decide, not the container's isKey. With an alpha decoder present, a colour
    // key frame whose alpha is missing or not a key frame does not count.
    if (!parseVP9KeyFrameHeader(bytesOf(frame.colour)))
        return false;
    return !m_alphaDecoder || (frame.alpha && parseVP9KeyFrameHeader(bytesOf(*frame.alpha)));
}

std::int64_t WebMFrameReader::keyFrameBefore(std::int64_t index) const
{
    // Frame 0 is returned untested, as there is nothing earlier to start from; a negative index
    // also ends there.
    for (std::int64_t i = std::min(index, frameCount() - 1); i > 0; --i) {
        if (startsBothStreams(m_movie.frames[size_t(i)]))
            return i;
    }
    return 0;
}

} // namespace quorvel
