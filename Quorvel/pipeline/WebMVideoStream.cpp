#include "Quorvel/pipeline/WebMVideoStream.h"

#include "Quorvel/media/WebMFrameReader.h"
#include "Quorvel/media/WebMParser.h"
#include "Quorvel/model/ImportError.h"

#include <QFile>

#include <algorithm>

namespace quorvel {

namespace {

// Whether the file is WebM or Matroska whose video is VP9, from its start,
// where the tracks are; the reader reads the whole file only then.
bool startsAsVP9(const QString &path)
{
    constexpr qint64 prefixBytes = 1 << 20;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(prefixBytes);
    if (!start.startsWith(QByteArrayLiteral("\x1A\x45\xDF\xA3")))
        return false;
    try {
        const auto bytes
            = std::span(reinterpret_cast<const std::uint8_t *>(start.constData()), std::size_t(start.size()));
        return WebMParser::parse(bytes, file.fileName()).codecID == QLatin1String("V_VP9");
    } catch (const ImportError &) {
        return false;
    }
}

} // namespace

std::unique_ptr<WebMVideoStream> WebMVideoStream::open(const QString &path)
{
    if (!startsAsVP9(path))
        return nullptr;
    try {
        return std::unique_ptr<WebMVideoStream>(new WebMVideoStream(std::make_unique<WebMFrameReader>(path)));
    } catch (const ImportError &) {
        // Not readable by us: FFmpeg may still play it.
        return nullptr;
    }
}

WebMVideoStream::WebMVideoStream(std::unique_ptr<WebMFrameReader> reader) : m_reader(std::move(reader))
{
    for (std::int64_t i = 0; i < m_reader->frameCount(); ++i)
        m_duration = std::max(m_duration, timeOf(i) + double(m_reader->frameDuration(i)) / WebMFrameReader::timeScale);
}

WebMVideoStream::~WebMVideoStream() = default;

double WebMVideoStream::timeOf(std::int64_t index) const
{
    const auto &frames = m_reader->movie().frames;
    const double offset = double(frames[size_t(index)].time) - double(frames.front().time);
    return std::max(0.0, offset / WebMFrameReader::timeScale);
}

std::optional<VideoStream::Frame> WebMVideoStream::next(const Buffers &buffers)
{
    const QSize size(int(m_reader->width()), int(m_reader->height()));
    while (!m_reader->atEnd()) {
        const double time = timeOf(m_reader->nextIndex());
        const bool shows = time > m_lastShown && time > m_skipUntil;
        // The decoders' own picture where it can be had; else a buffer.
        std::optional<YuvaPicture> picture;
        QImage image = shows ? buffers(size) : QImage();
        // Frames that do not show are still decoded: later ones refer to them.
        const WebMFrameReader::Frame frame = m_reader->decodeNext(image.isNull() ? nullptr : &image, true,
                                                                  shows && m_handsOutPictures ? &picture : nullptr);
        if (!frame.decoded || time <= m_lastShown)
            continue;
        m_lastShown = time;
        if (!shows || (image.isNull() && !picture))
            continue;
        const double end = time + double(frame.duration) / WebMFrameReader::timeScale;
        if (picture)
            return Frame{QImage(), std::move(picture), time, end, frame.shown};
        return Frame{image, std::nullopt, time, end, frame.shown};
    }
    return std::nullopt;
}

void WebMVideoStream::rewind()
{
    seekPast(-1);
}

void WebMVideoStream::seekPast(double time)
{
    // From the last frame that both streams can start from, up to the first
    // one after `time`.
    std::int64_t first = 0;
    while (first < m_reader->frameCount() && timeOf(first) <= time)
        ++first;
    try {
        m_reader->seek(m_reader->keyFrameBefore(first));
    } catch (const ImportError &) {
        m_reader->seek(m_reader->frameCount()); // the decoders are gone: the stream ends
    }
    m_lastShown = -1;
    m_skipUntil = time;
}

} // namespace quorvel
