/*
 * Decodes the best video stream of a media file and hands out its pictures one at a time, with
 * times counted from the stream's start. open sets up demuxer and decoder, next alternates between
 * taking frames from the decoder and feeding it packets, and convert drops or converts each frame.
 * Both ways of seeking set m_skipUntil first and then share seekTo, which moves the demuxer and
 * resets the decoder.
 */
#include "Quorvel/pipeline/FFmpegVideoStream.h"

#include "Quorvel/store/MediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

namespace quorvel {

namespace {

constexpr int maxSide = 8192;

} // namespace

std::unique_ptr<FFmpegVideoStream> FFmpegVideoStream::open(const QString &path)
{
    static std::once_flag quietLogs;
    // Broken files are reported by giving no frames, not by library chatter.
    std::call_once(quietLogs, [] { av_log_set_level(AV_LOG_FATAL); });

    std::unique_ptr<FFmpegVideoStream> stream(new FFmpegVideoStream);
    stream->m_packet = av_packet_alloc();
    stream->m_decoded = av_frame_alloc();
    // From here on an early return destroys the half-built stream; the FFmpeg free functions in
    // the destructor accept the null members.
    if (!stream->m_packet || !stream->m_decoded || openMediaInput(&stream->m_format, path) < 0
        || avformat_find_stream_info(stream->m_format, nullptr) < 0)
        return nullptr;
    const AVCodec *decoder = nullptr;
    stream->m_streamIndex = av_find_best_stream(stream->m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream->m_streamIndex < 0 || !decoder)
        return nullptr;
    AVStream *video = stream->m_format->streams[stream->m_streamIndex];
    AVCodecContext *codec = stream->m_codec = avcodec_alloc_context3(decoder);
    if (!codec)
        return nullptr;
    // Threads shorten the wait for a frame; the work stays the same.
    codec->thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(maxDecodeThreads)));
    codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_parameters_to_context(codec, video->codecpar) < 0 || avcodec_open2(codec, decoder, nullptr) < 0)
        return nullptr;

    stream->m_timeBase = av_q2d(video->time_base);
    stream->m_startPts = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    stream->m_startTime = double(stream->m_startPts) * stream->m_timeBase;
    // The stream's length counts in its own time base, the container's in AV_TIME_BASE units; with
    // neither known m_duration stays 0.
    if (video->duration > 0)
        stream->m_duration = double(video->duration) * stream->m_timeBase;
    else if (stream->m_format->duration > 0)
        stream->m_duration = double(stream->m_format->duration) / AV_TIME_BASE;
    const AVRational rate = av_guess_frame_rate(stream->m_format, video, nullptr);
    if (rate.num > 0 && rate.den > 0)
        stream->m_frameDuration = double(rate.den) / double(rate.num);
    return stream;
}

FFmpegVideoStream::~FFmpegVideoStream()
{
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
    av_frame_free(&m_decoded);
    av_packet_free(&m_packet);
}

std::optional<VideoStream::Frame> FFmpegVideoStream::convert(AVFrame *frame, const Buffers &buffers)
{
    const int w = frame->width, h = frame->height;
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide)
        return std::nullopt;
    const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    // With a time base of 1/90000 and a start at 9000, pts 12000 gives 0.1333 - 0.1 = 0.0333 s.
    const double time = pts != AV_NOPTS_VALUE ? double(pts) * m_timeBase - m_startTime : 0.0;
    if (time <= m_skipUntil + 1e-6)
        return std::nullopt; // shown already
    QImage image = buffers(QSize(w, h));
    if (image.isNull() || !m_converter.convert(frame, image))
        return std::nullopt;
    return Frame{image, std::nullopt, time, time + m_frameDuration, std::nullopt};
}

std::optional<VideoStream::Frame> FFmpegVideoStream::next(const Buffers &buffers)
{
    for (;;) {
        const int received = avcodec_receive_frame(m_codec, m_decoded);
        if (received == 0) {
            std::optional<Frame> converted = convert(m_decoded, buffers);
            av_frame_unref(m_decoded);
            if (converted)
                return converted;
            // A frame that was skipped or not converted does not end the movie.
            continue;
        }
        if (received != AVERROR(EAGAIN) || m_draining)
            return std::nullopt;
        if (av_read_frame(m_format, m_packet) < 0) {
            // A null packet makes the decoder give up the frames it still holds back; once they
            // are out, receive fails with m_draining set and next returns nothing.
            m_draining = true;
            avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        if (m_packet->stream_index == m_streamIndex)
            avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
    }
}

void FFmpegVideoStream::seekTo(std::int64_t pts)
{
    av_seek_frame(m_format, m_streamIndex, pts, AVSEEK_FLAG_BACKWARD);
    // Without the flush, frames from before the jump would come out first, and a decoder drained
    // at the end would take no more packets.
    avcodec_flush_buffers(m_codec);
    m_draining = false;
}

void FFmpegVideoStream::rewind()
{
    m_skipUntil = -1;
    seekTo(m_startPts);
}

void FFmpegVideoStream::seekPast(double time)
{
    // For time 1.0, frames of 0.04 s and a 1/90000 time base, the target is 93600 past the start.
    // The seek aims at or before it, and convert discards what comes up to 1.0.
    m_skipUntil = time;
    // To the frame after it, where every frame is a key frame; else the
    // key frame before it, decoding on from there.
    seekTo(m_startPts + std::int64_t(std::llround((time + m_frameDuration) / m_timeBase)));
}

} // namespace quorvel
