#include "Quorvel/pipeline/VideoFrameSource.h"

#include "Quorvel/pipeline/FramePool.h"
#include "Quorvel/pipeline/VideoPictureConverter.h"
#include "Quorvel/store/MediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {

namespace {

constexpr int kFramesAhead = 3;
constexpr int kMaxSide = 8192;
constexpr int kMaxDecodeThreads = 4;
// Looping restarts once playback is this close to the end.
constexpr double kEndTolerance = 0.05;

struct DecodedFrame {
    double time = 0; // seconds from the start of the stream
    VideoFrameSource::Picture picture;
};

std::size_t bytesOf(const VideoFrameSource::Picture &picture)
{
    return std::size_t(picture.image.sizeInBytes());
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
    double playStart = 0;      // media time of stream time 0
    double duration = 0;       // container or stream duration, else end of last frame
    double lastFrameEnd = 0;
    bool loop = true;
    bool endOfStream = false;
    bool failed = false;
    bool paused = false;
    bool stopping = false;
    int seekRequests = 0;      // decoder seeks back to 0 when it sees a new one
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
    if (shown->origin.isNull() && shown->image.size() == shown->size)
        return shown->image;
    QImage whole(shown->size, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    for (int y = 0; y < shown->image.height(); ++y)
        std::copy_n(shown->image.constScanLine(y), shown->image.width() * 4,
                    whole.scanLine(shown->origin.y() + y) + shown->origin.x() * 4);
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
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *decoded = av_frame_alloc();
    int streamIndex = -1;

    auto fail = [&] {
        std::lock_guard lock(s.mutex);
        s.failed = true;
    };
    auto cleanup = [&] {
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        av_frame_free(&decoded);
        av_packet_free(&packet);
    };

    static std::once_flag quietLogs;
    // Broken files are reported by giving no frames, not by library chatter.
    std::call_once(quietLogs, [] { av_log_set_level(AV_LOG_FATAL); });

    const int opened = openMediaInput(&format, s.path);
    if (opened < 0 || !packet || !decoded) {
        fail();
        cleanup();
        return;
    }
    if (avformat_find_stream_info(format, nullptr) < 0) {
        fail();
        cleanup();
        return;
    }
    const AVCodec *decoder = nullptr;
    streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder) {
        fail();
        cleanup();
        return;
    }
    AVStream *stream = format->streams[streamIndex];
    codec = avcodec_alloc_context3(decoder);
    if (codec) {
        // Threads shorten the wait for a frame; the work stays the same.
        codec->thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kMaxDecodeThreads)));
        codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    if (!codec || avcodec_parameters_to_context(codec, stream->codecpar) < 0
        || avcodec_open2(codec, decoder, nullptr) < 0) {
        fail();
        cleanup();
        return;
    }
    const double timeBase = av_q2d(stream->time_base);
    const std::int64_t startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const double startTime = double(startPts) * timeBase;
    {
        std::lock_guard lock(s.mutex);
        if (stream->duration > 0)
            s.duration = double(stream->duration) * timeBase;
        else if (format->duration > 0)
            s.duration = double(format->duration) / AV_TIME_BASE;
    }

    const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    const double frameDuration = rate.num > 0 && rate.den > 0 ? double(rate.den) / double(rate.num) : 1.0 / 30.0;

    VideoPictureConverter converter;
    std::unique_ptr<FramePool> pool;
    quint64 nextKey = 0;
    auto convert = [&](AVFrame *frame) -> std::optional<DecodedFrame> {
        const int w = frame->width, h = frame->height;
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
            return std::nullopt;
        // Frames are drawn into a few buffers in turn, not allocated anew.
        if (!pool || pool->size() != QSize(w, h))
            pool = std::make_unique<FramePool>(QSize(w, h), kFramesAhead + 4);
        QImage image = pool->acquire();
        if (image.isNull())
            image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull() || !converter.convert(frame, image))
            return std::nullopt;
        DecodedFrame out;
        const QRect area = VideoPictureConverter::coveredArea(image);
        if (area == image.rect())
            out.picture.image = image;
        else if (!area.isEmpty())
            out.picture.image = partOf(image, area);
        out.picture.origin = area.isEmpty() ? QPoint() : area.topLeft();
        out.picture.size = QSize(w, h);
        out.picture.key = ++nextKey;
        const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        out.time = pts != AV_NOPTS_VALUE ? double(pts) * timeBase - startTime : 0.0;
        return out;
    };

    bool draining = false;
    // One decoded frame, or none at the end of the stream.
    auto decodeNext = [&]() -> std::optional<DecodedFrame> {
        for (;;) {
            const int received = avcodec_receive_frame(codec, decoded);
            if (received == 0) {
                auto converted = convert(decoded);
                av_frame_unref(decoded);
                if (converted)
                    return converted;
                continue;
            }
            if (received != AVERROR(EAGAIN))
                return std::nullopt;
            if (draining)
                return std::nullopt;
            if (av_read_frame(format, packet) < 0) {
                draining = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == streamIndex)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    };
    auto seekTo = [&](std::int64_t pts) {
        av_seek_frame(format, streamIndex, pts, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec);
        draining = false;
    };

    int handledSeek = 0;
    // Whether the frames decoded now follow the kept ones without a gap.
    bool keeping = true;
    // Kept frames shown again from this one on; -1 while decoding.
    int replay = -1;
    // After the kept frames, decoding resumes past this time.
    bool resuming = false;
    double resumeAfter = 0;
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
                resuming = false;
                if (!s.kept.empty()) {
                    replay = 0;
                    continue;
                }
                replay = -1;
                keeping = true;
                lock.unlock();
                seekTo(startPts);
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
                resuming = true;
                resumeAfter = s.kept.back().time;
                keeping = true;
                lock.unlock();
                // To the frame after it, where every frame is a key frame.
                seekTo(startPts + std::int64_t(std::llround((resumeAfter + frameDuration) / timeBase)));
                continue;
            }
        }
        std::optional<DecodedFrame> next = decodeNext();
        std::lock_guard lock(s.mutex);
        if (s.seekRequests != handledSeek)
            continue; // decoded for the old position
        if (!next) {
            s.endOfStream = true;
            s.keptAll = keeping && s.loop && !s.kept.empty();
            continue;
        }
        ++s.decoded;
        if (resuming) {
            if (next->time <= resumeAfter + 1e-6)
                continue; // kept already
            resuming = false;
        }
        s.lastFrameEnd = std::max(s.lastFrameEnd, next->time + frameDuration);
        if (keeping && s.loop) {
            // A copy of just the visible part, apart from the decoding buffers.
            DecodedFrame copy = *next;
            copy.picture.image = next->picture.image.copy();
            if (s.keptBytes + bytesOf(copy.picture) <= s.keptMemory) {
                s.keptBytes += bytesOf(copy.picture);
                s.kept.push_back(std::move(copy));
            } else {
                keeping = false;
            }
        } else {
            keeping = false;
        }
        s.queue.push_back(std::move(*next));
    }
    cleanup();
}

} // namespace quorvel
