#include "Quorvel/pipeline/VideoFrameSource.h"

#include "Quorvel/pipeline/FramePool.h"
#include "Quorvel/pipeline/VideoPictureConverter.h"
#include "Quorvel/pipeline/VideoStream.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {

namespace {

constexpr int kFramesAhead = 3;
// Looping restarts once playback is this close to the end.
constexpr double kEndTolerance = 0.05;

struct DecodedFrame {
    double time = 0; // seconds from the start of the stream
    double end = 0; // until when it shows
    VideoFrameSource::Picture picture;
};

std::size_t bytesOf(const VideoFrameSource::Picture &picture)
{
    return std::size_t(picture.image.sizeInBytes());
}

// The part of a frame that shows, with a buffer of its own, as kept frames
// hold it; false without memory for it.
bool keepable(VideoFrameSource::Picture &picture)
{
    if (!picture.planes) {
        picture.image = picture.image.copy();
        return true;
    }
    picture.image = picture.planes->premultiplied(picture.part());
    picture.planes.reset();
    return !picture.image.isNull();
}

// `area` of `whole`, sharing its pixels (and keeping them alive).
QImage partOf(const QImage &whole, const QRect &area)
{
    auto *kept = new QImage(whole);
    return QImage(
        kept->constBits() + qsizetype(area.y()) * kept->bytesPerLine() + qsizetype(area.x()) * 4, area.width(),
        area.height(), kept->bytesPerLine(), QImage::Format_ARGB32_Premultiplied,
        [](void *info) { delete static_cast<QImage *>(info); }, kept);
}

} // namespace

struct VideoFrameSource::Shared {
    QString path;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<DecodedFrame> queue;
    std::optional<Picture> latest;
    double playStart = 0; // media time of stream time 0
    double duration = 0; // container or stream duration, else end of last frame
    double lastFrameEnd = 0;
    bool loop = true;
    bool endOfStream = false;
    bool failed = false;
    bool paused = false;
    bool stopping = false;
    int seekRequests = 0; // decoder seeks back to 0 when it sees a new one
    int seeksHandled = 0;
    int decoded = 0;

    // The frames of a looping clip from its first one on, as far as
    // loopMemory allows; all of them once `keptAll`.
    std::vector<DecodedFrame> kept;
    std::size_t keptBytes = 0;
    std::size_t keptMemory = 0;
    bool keptAll = false;

    std::thread thread;
};

VideoFrameSource::VideoFrameSource(const QString &filePath, double now, std::size_t keptMemory)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->path = filePath;
    m_shared->keptMemory = keptMemory;
    m_shared->playStart = now;
    m_shared->thread = std::thread([this] { decodeLoop(); });
}

VideoFrameSource::~VideoFrameSource()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
    }
    m_shared->wake.notify_all();
    if (m_shared->thread.joinable())
        m_shared->thread.join();
}

std::optional<VideoFrameSource::Picture> VideoFrameSource::picture(double now)
{
    Shared &s = *m_shared;
    std::lock_guard lock(s.mutex);
    if (s.paused)
        return s.latest;
    const double position = now - s.playStart;
    bool took = false;
    // A frame decoded before the pending seek took effect is stale.
    if (s.seeksHandled == s.seekRequests) {
        while (!s.queue.empty() && s.queue.front().time <= position) {
            s.latest = std::move(s.queue.front().picture);
            s.queue.pop_front();
            took = true;
        }
    }
    if (took)
        s.wake.notify_all();

    const double end = s.duration > 0 ? s.duration : s.lastFrameEnd;
    if (s.loop && s.endOfStream && s.queue.empty() && end > 0 && position >= end - kEndTolerance
        && s.seeksHandled == s.seekRequests) {
        s.playStart = now;
        ++s.seekRequests;
        s.wake.notify_all();
    }
    return s.latest;
}

std::optional<QImage> VideoFrameSource::frame(double now)
{
    const std::optional<Picture> shown = picture(now);
    if (!shown)
        return std::nullopt;
    return shown->whole();
}

QImage VideoFrameSource::Picture::whole() const
{
    if (!planes && origin.isNull() && image.size() == size)
        return image;
    QImage whole(size, QImage::Format_ARGB32_Premultiplied);
    if (whole.isNull())
        return whole;
    whole.fill(Qt::transparent);
    if (planes) {
        const QRect area = planes->area();
        planes->writePremultiplied(area, whole.scanLine(area.top()) + std::ptrdiff_t(area.left()) * 4,
                                   int(whole.bytesPerLine()));
        return whole;
    }
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), image.width() * 4, whole.scanLine(origin.y() + y) + origin.x() * 4);
    return whole;
}

void VideoFrameSource::restart(double now)
{
    Shared &s = *m_shared;
    {
        std::lock_guard lock(s.mutex);
        s.playStart = now;
        s.paused = false;
        ++s.seekRequests;
    }
    s.wake.notify_all();
}

void VideoFrameSource::pause()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->paused = true;
}

void VideoFrameSource::setLoop(bool loop)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->loop = loop;
}

bool VideoFrameSource::loop() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->loop;
}

double VideoFrameSource::duration() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->duration > 0 ? m_shared->duration : m_shared->lastFrameEnd;
}

int VideoFrameSource::decodedFrames() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->decoded;
}

void VideoFrameSource::decodeLoop()
{
    Shared &s = *m_shared;
    const std::unique_ptr<VideoStream> stream = VideoStream::open(s.path);
    if (!stream) {
        std::lock_guard lock(s.mutex);
        s.failed = true;
        return;
    }
    stream->setHandsOutPictures(true);
    {
        std::lock_guard lock(s.mutex);
        s.duration = stream->duration();
    }

    std::unique_ptr<FramePool> pool;
    // Frames are drawn into a few buffers in turn, not allocated anew.
    const VideoStream::Buffers buffers = [&pool](QSize size) {
        if (!pool || pool->size() != size)
            pool = std::make_unique<FramePool>(size, kFramesAhead + 4);
        QImage image = pool->acquire();
        if (image.isNull())
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        return image;
    };
    quint64 nextKey = 0;
    // One frame to show, or none at the end of the stream.
    auto decodeNext = [&]() -> std::optional<DecodedFrame> {
        std::optional<VideoStream::Frame> frame = stream->next(buffers);
        if (!frame)
            return std::nullopt;
        DecodedFrame out;
        if (frame->picture) {
            const QRect area = frame->picture->shown();
            out.picture.origin = area.isEmpty() ? QPoint() : area.topLeft();
            out.picture.size = frame->picture->size();
            if (!area.isEmpty())
                out.picture.planes = std::move(frame->picture);
        } else {
            const QImage &image = frame->image;
            const QRect area = frame->shown ? *frame->shown : VideoPictureConverter::coveredArea(image);
            if (area == image.rect())
                out.picture.image = image;
            else if (!area.isEmpty())
                out.picture.image = partOf(image, area);
            out.picture.origin = area.isEmpty() ? QPoint() : area.topLeft();
            out.picture.size = image.size();
        }
        out.picture.key = ++nextKey;
        out.picture.duration = frame->end - frame->time;
        out.time = frame->time;
        out.end = frame->end;
        return out;
    };

    int handledSeek = 0;
    // Whether the frames decoded now follow the kept ones without a gap.
    bool keeping = true;
    // Kept frames shown again from this one on; -1 while decoding.
    int replay = -1;
    for (;;) {
        {
            std::unique_lock lock(s.mutex);
            s.wake.wait(lock, [&] {
                return s.stopping || s.seekRequests != handledSeek
                    || (!s.paused && !s.endOfStream && int(s.queue.size()) < kFramesAhead);
            });
            if (s.stopping)
                break;
            if (s.seekRequests != handledSeek) {
                handledSeek = s.seekRequests;
                s.queue.clear();
                s.endOfStream = false;
                s.seeksHandled = handledSeek;
                if (!s.kept.empty()) {
                    replay = 0;
                    continue;
                }
                replay = -1;
                keeping = true;
                lock.unlock();
                stream->rewind();
                continue;
            }
            if (replay >= 0) {
                if (replay < int(s.kept.size())) {
                    s.queue.push_back(s.kept[std::size_t(replay++)]);
                    continue;
                }
                replay = -1;
                if (s.keptAll) {
                    s.endOfStream = true;
                    continue;
                }
                // Decoding goes on after the last kept frame.
                const double resumeAfter = s.kept.back().time;
                keeping = true;
                lock.unlock();
                stream->seekPast(resumeAfter);
                continue;
            }
        }
        std::optional<DecodedFrame> next = decodeNext();
        // A copy of just the visible part, apart from the decoding buffers,
        // made before the lock is taken (it may be converted first).
        std::optional<DecodedFrame> copy;
        if (next && keeping) {
            copy = *next;
            if (!keepable(copy->picture))
                copy.reset();
        }
        std::lock_guard lock(s.mutex);
        if (s.seekRequests != handledSeek)
            continue; // decoded for the old position
        if (!next) {
            s.endOfStream = true;
            s.keptAll = keeping && s.loop && !s.kept.empty();
            continue;
        }
        ++s.decoded;
        s.lastFrameEnd = std::max(s.lastFrameEnd, next->end);
        if (keeping && s.loop) {
            if (copy && s.keptBytes + bytesOf(copy->picture) <= s.keptMemory) {
                s.keptBytes += bytesOf(copy->picture);
                // Converted for keeping, it is shown as kept: the decoders'
                // picture goes back to them.
                next->picture = copy->picture;
                s.kept.push_back(std::move(*copy));
            } else {
                keeping = false;
            }
        } else {
            keeping = false;
        }
        s.queue.push_back(std::move(*next));
    }
}

} // namespace quorvel
