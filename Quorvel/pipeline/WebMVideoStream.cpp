#include "Quorvel/pipeline/WebMVideoStream.h"

#include "Quorvel/media/WebMFrameReader.h"
#include "Quorvel/model/ImportError.h"

#include <QFile>

#include <algorithm>

namespace quorvel {

namespace {

bool startsWithEbmlHeader(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("\x1A\x45\xDF\xA3");
}

} // namespace

std::unique_ptr<WebMVideoStream> WebMVideoStream::open(const QString &path)
{
    if (!startsWithEbmlHeader(path))
        return nullptr;
    try {
        return std::unique_ptr<WebMVideoStream>(new WebMVideoStream(std::make_unique<WebMFrameReader>(path)));
    } catch (const ImportError &) {
        // Not VP9, or not readable by us: FFmpeg may still play it.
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
        QImage image = shows ? buffers(size) : QImage();
        // Frames that do not show are still decoded: later ones refer to them.
        const WebMFrameReader::Frame frame = m_reader->decodeNext(image.isNull() ? nullptr : &image, true);
        if (!frame.decoded || time <= m_lastShown)
            continue;
        m_lastShown = time;
        if (image.isNull())
            continue;
        return Frame{image, time, time + double(frame.duration) / WebMFrameReader::timeScale, frame.shown};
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
