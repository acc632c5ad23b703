#include "Quorvel/pipeline/VideoFrameSource.h"

#include "Quorvel/store/MediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <libyuv/planar_functions.h>

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quorvel {

namespace {

constexpr int kFramesAhead = 3;
constexpr int kMaxSide = 8192;
// Looping restarts once playback is this close to the end.
constexpr double kEndTolerance = 0.05;

struct DecodedFrame {
    double time = 0; // seconds from the start of the stream
    QImage image;
};

} // namespace

struct VideoFrameSource::Shared {
    QString path;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<DecodedFrame> queue;
    std::optional<QImage> latest;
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

    std::thread thread;
};

VideoFrameSource::VideoFrameSource(const QString &filePath, double now) : m_shared(std::make_shared<Shared>())
{
    m_shared->path = filePath;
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

std::optional<QImage> VideoFrameSource::frame(double now)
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
            s.latest = std::move(s.queue.front().image);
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

void VideoFrameSource::decodeLoop()
{
    Shared &s = *m_shared;
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    SwsContext *scaler = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *decoded = av_frame_alloc();
    int streamIndex = -1;

    auto fail = [&] {
        std::lock_guard lock(s.mutex);
        s.failed = true;
    };
    auto cleanup = [&] {
        sws_freeContext(scaler);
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
    if (!codec || avcodec_parameters_to_context(codec, stream->codecpar) < 0
        || avcodec_open2(codec, decoder, nullptr) < 0) {
        fail();
        cleanup();
        return;
    }
    const double timeBase = av_q2d(stream->time_base);
    const double startTime = stream->start_time != AV_NOPTS_VALUE ? double(stream->start_time) * timeBase : 0.0;
    {
        std::lock_guard lock(s.mutex);
        if (stream->duration > 0)
            s.duration = double(stream->duration) * timeBase;
        else if (format->duration > 0)
            s.duration = double(format->duration) / AV_TIME_BASE;
    }

    const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    const double frameDuration = rate.num > 0 && rate.den > 0 ? double(rate.den) / double(rate.num) : 1.0 / 30.0;

    auto convert = [&](AVFrame *frame) -> std::optional<DecodedFrame> {
        const int w = frame->width, h = frame->height;
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
            return std::nullopt;
        const auto sourceFormat = AVPixelFormat(frame->format);
        scaler = sws_getCachedContext(scaler, w, h, sourceFormat, w, h, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr,
                                      nullptr);
        if (!scaler)
            return std::nullopt;
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return std::nullopt;
        uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, h, planes, strides);
        const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(sourceFormat);
        if (desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA)) {
            // Decoders give straight alpha; the compositor wants premultiplied.
            libyuv::ARGBAttenuate(image.bits(), int(image.bytesPerLine()), image.bits(), int(image.bytesPerLine()), w,
                                  h);
        }
        DecodedFrame out;
        const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        out.time = pts != AV_NOPTS_VALUE ? double(pts) * timeBase - startTime : 0.0;
        out.image = std::move(image);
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

    int handledSeek = 0;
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
                lock.unlock();
                av_seek_frame(format, streamIndex, stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0,
                              AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(codec);
                draining = false;
                continue;
            }
        }
        std::optional<DecodedFrame> next = decodeNext();
        std::lock_guard lock(s.mutex);
        if (s.seekRequests != handledSeek)
            continue; // decoded for the old position
        if (!next) {
            s.endOfStream = true;
            continue;
        }
        s.lastFrameEnd = std::max(s.lastFrameEnd, next->time + frameDuration);
        s.queue.push_back(std::move(*next));
    }
    cleanup();
}

} // namespace quorvel
