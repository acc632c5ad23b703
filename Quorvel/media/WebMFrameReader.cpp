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
        if (byte >= 0x20 && byte < 0x7F && byte != u'\\')
            shown += c;
        else
            shown += QStringLiteral("\\x") + QString::number(byte & 0xFF, 16).toUpper().rightJustified(2, u'0');
    }
    return shown;
}

} // namespace

WebMFrameReader::WebMFrameReader(const QString &path)
    : m_fileName(QFileInfo(path).fileName())
{
    m_bytes = readMediaFile(path, MediaLimits::maxFileBytes);
    open();
}

WebMFrameReader::WebMFrameReader(QByteArray bytes, const QString &fileName)
    : m_bytes(std::move(bytes)), m_fileName(fileName)
{
    open();
}

WebMFrameReader::~WebMFrameReader() = default;

std::span<const std::uint8_t> WebMFrameReader::bytesOf(const WebMParser::Range &range) const
{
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
        throw ImportError(QStringLiteral("“%1” uses a video format Quorvel can't convert (%2). Export it as VP9 WebM or "
                                         "as a MOV and try again.")
                              .arg(m_fileName, escapedCodecID(m_movie.codecID)));
    }
    if (m_movie.frames.empty() || m_movie.width <= 0 || m_movie.height <= 0)
        throw ImportError(QStringLiteral("“%1” doesn't contain any video frames.").arg(m_fileName));

    // Only the first key frame is tried; the default layout stands in when it
    // cannot be read.
    const auto firstKey = std::find_if(m_movie.frames.begin(), m_movie.frames.end(), [](const auto &f) { return f.isKey; });
    if (firstKey != m_movie.frames.end())
        m_colourHeader = parseVP9KeyFrameHeader(bytesOf(firstKey->colour)).value_or(VP9FrameHeader{});

    m_colourDecoder = std::make_unique<VP9Decoder>(m_movie.width, m_movie.height, VP9Decoder::PixelFormat::bgra, m_fileName);

    m_hasAlpha = std::any_of(m_movie.frames.begin(), m_movie.frames.end(), [](const auto &f) { return f.alpha.has_value(); });
    if (m_hasAlpha) {
        try {
            m_alphaDecoder = std::make_unique<VP9Decoder>(m_movie.width, m_movie.height, VP9Decoder::PixelFormat::alphaPlane, m_fileName);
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
    const std::int64_t index = m_next++;
    const WebMParser::Frame &frame = m_movie.frames[size_t(index)];
    result.index = index;
    result.time = frame.time;
    result.isKey = frame.isKey;
    result.presentationTime = difference(frame.time, m_movie.frames.front().time);
    result.duration = frameDuration(index);

    std::optional<QImage> colour;
    try {
        colour = m_colourDecoder->decode(bytesOf(frame.colour));
    } catch (const ImportError &) {
    }
    // The alpha stream is decoded whatever happened to the colour frame, so
    // its references stay in step.
    std::optional<QImage> alpha;
    if (m_alphaDecoder && frame.alpha) {
        try {
            alpha = m_alphaDecoder->decode(bytesOf(*frame.alpha));
        } catch (const ImportError &) {
        }
    }
    if (!colour)
        return result;

    QImage output(int(m_movie.width), int(m_movie.height),
                  m_straightAlpha ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return result;
    const QImage *alphaPlane = nullptr;
    QImage noAlpha;
    if (m_hasAlpha)
        alphaPlane = alpha ? &*alpha : &noAlpha;
    mergeAlphaPlane(*colour, alphaPlane, output);
    result.image = std::move(output);
    result.hasAlpha = alpha.has_value();
    return result;
}

} // namespace quorvel
