/*
 * Encodes pictures with libx265 and muxes the packets into a QuickTime movie. The calls build on
 * each other: the constructor opens the file, addVideoInput sets up encoder, stream and a reused
 * frame, startWriting writes the header, append feeds one picture at a time, and finishWriting
 * flushes the encoder and writes the trailer. Packets leave through drain, which append and
 * finishWriting both call. The first failure is latched in the shared state; after it append
 * refuses pictures and no trailer is written.
 */
#include "Quorvel/media/MovieWriter.h"

#include "Quorvel/model/ImportError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <libyuv.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace quorvel {

namespace {

QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

struct MovieWriter::Private {
    QString path;
    AVFormatContext *format = nullptr;
    AVCodecContext *encoder = nullptr;
    AVStream *stream = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    // Set once the muxer has accepted the header; append and the trailer depend on it.
    bool headerWritten = false;
    bool failed = false;
    // Counts packets the muxer accepted, not pictures passed to append, which the encoder may
    // still hold.
    std::int64_t writtenFrames = 0;
    QString error;
    // Durations of the frames in the encoder, by presentation time, so that
    // the movie's last sample keeps its own.
    std::map<std::int64_t, std::int64_t> durations;

    // Keeps the text of the first failure, so that a later one can't hide the cause. Nothing
    // resets failed.
    void fail(int code)
    {
        if (!failed)
            error = avErrorText(code);
        failed = true;
    }

    // Moves every packet the encoder has ready into the file.
    void drain()
    {
        while (!failed) {
            const int received = avcodec_receive_packet(encoder, packet);
            // EAGAIN means the encoder wants another picture first, EOF that it is fully flushed;
            // neither is a failure.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            if (received < 0)
                return fail(received);
            // This lookup must come before the rescaling, while pts still counts in the encoder's
            // clock, which append used for the key.
            if (const auto found = durations.find(packet->pts); found != durations.end()) {
                packet->duration = found->second;
                durations.erase(found);
            }
            // Writing the header may replace the stream's time base with one the muxer prefers, so
            // the packet's times are converted to whatever the stream holds now.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (const int written = av_interleaved_write_frame(format, packet); written < 0)
                fail(written);
            else
                ++writtenFrames;
        }
    }

    // Converts the picture into the frame's planes; its alpha is dropped, as neither layout has a
    // plane for it. The size is taken from the frame, so append checks that the picture matches
    // before calling this.
    bool fillFrame(const QImage &image)
    {
        const int width = frame->width, height = frame->height;
        const std::uint8_t *bgra = image.constBits();
        const int stride = int(image.bytesPerLine());
        if (frame->format == AV_PIX_FMT_YUV420P)
            return libyuv::ARGBToI420(bgra, stride, frame->data[0], frame->linesize[0], frame->data[1],
                                      frame->linesize[1], frame->data[2], frame->linesize[2], width, height)
                == 0;
        return libyuv::ARGBToI444(bgra, stride, frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1],
                                  frame->data[2], frame->linesize[2], width, height)
            == 0;
    }
};

MovieWriter::MovieWriter(const QString &path) : d(std::make_unique<Private>())
{
    d->path = path;
    const QByteArray file = path.toUtf8();
    // The container is named outright because the path may end in ".part", which tells the muxer
    // nothing.
    int result = avformat_alloc_output_context2(&d->format, nullptr, "mov", file.constData());
    if (result >= 0 && !d->format)
        result = AVERROR(ENOMEM);
    if (result >= 0)
        result = avio_open(&d->format->pb, file.constData(), AVIO_FLAG_WRITE);
    if (result < 0)
        throw ImportError(avErrorText(result));
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    if (!d->packet || !d->frame)
        throw ImportError(avErrorText(AVERROR(ENOMEM)));
}

// The stream belongs to the format context and goes with it. The file has to be closed separately,
// before the context that points to it is freed; after finishWriting it is already closed and the
// pointer null.
MovieWriter::~MovieWriter()
{
    av_frame_free(&d->frame);
    av_packet_free(&d->packet);
    avcodec_free_context(&d->encoder);
    if (d->format) {
        avio_closep(&d->format->pb);
        avformat_free_context(d->format);
    }
}

// Ten bits per pixel, kept between 4 and 60 million. 1920 x 1080 gives 20,736,000; 640 x 480 would
// give 3,072,000 and is raised to the floor. A product that overflows counts as the ceiling.
std::int64_t MovieWriter::hevcBitRate(std::int64_t width, std::int64_t height)
{
    constexpr std::int64_t floor = 4'000'000, ceiling = 60'000'000;
    std::int64_t pixels = 0, bits = 0;
    if (width <= 0 || height <= 0)
        return floor;
    if (__builtin_mul_overflow(width, height, &pixels) || __builtin_mul_overflow(pixels, std::int64_t(10), &bits))
        return ceiling;
    return std::clamp(bits, floor, ceiling);
}

// Two seconds' worth of frames, between 1 and 600: 29.97 gives 59.94, rounded to 60. A rate that
// is not finite or not positive counts as 30.
int MovieWriter::keyFrameInterval(double frameRate)
{
    const double rate = std::isfinite(frameRate) && frameRate > 0 ? frameRate : 30.0;
    return int(std::clamp(std::lround(rate * 2), 1L, 600L));
}

bool MovieWriter::addVideoInput(const Settings &settings)
{
    // One input per writer: once an encoder exists, even from a failed attempt, another call
    // returns false.
    if (d->encoder || settings.width <= 0 || settings.height <= 0 || settings.timeScale <= 0)
        return false;
    const AVCodec *codec = avcodec_find_encoder_by_name("libx265");
    if (!codec)
        return false;
    d->encoder = avcodec_alloc_context3(codec);
    d->stream = avformat_new_stream(d->format, nullptr);
    if (!d->encoder || !d->stream)
        return false;

    AVCodecContext *encoder = d->encoder;
    encoder->width = settings.width;
    encoder->height = settings.height;
    // One tick is 1/timeScale of a second, the unit of append's time and duration: at a scale of
    // 1000, a time of 250 is a quarter of a second.
    encoder->time_base = {1, settings.timeScale};
    const double frameRate = std::isfinite(settings.frameRate) && settings.frameRate > 0 ? settings.frameRate : 30.0;
    encoder->framerate = av_d2q(frameRate, 100000);
    encoder->sample_aspect_ratio = {1, 1};
    // The colour matrix the frames are converted with below.
    encoder->colorspace = AVCOL_SPC_SMPTE170M;
    encoder->color_range = AVCOL_RANGE_MPEG;
    encoder->thread_count = 0;
    // Such a container keeps the codec's parameter sets in its header, so the encoder must hand
    // them over up front instead of in the packets.
    if (d->format->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    // 4:2:0 needs even sides; odd ones keep full chroma instead.
    const bool even = settings.width % 2 == 0 && settings.height % 2 == 0;
    encoder->pix_fmt = even ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV444P;
    encoder->bit_rate
        = settings.averageBitRate > 0 ? settings.averageBitRate : hevcBitRate(settings.width, settings.height);
    encoder->gop_size = keyFrameInterval(frameRate);
    // No reordered frames: for a clip shorter than its reordering delay (a
    // lone frame) libx265 stamps a decode time from unset values, and the
    // movie then fails to write or plays wrongly. At this bit rate B-frames
    // gain nothing measurable.
    encoder->max_b_frames = 0;
    AVDictionary *options = nullptr;
    // At ten bits per pixel a quick preset loses little, and an import
    // should not wait for the slower searches.
    av_dict_set(&options, "preset", "superfast", 0);
    av_dict_set(&options, "x265-params", "log-level=error", 0);
    const int opened = avcodec_open2(encoder, codec, &options);
    av_dict_free(&options);
    if (opened < 0)
        return false;

    // Copied only after the encoder is open, because opening it produces the parameter sets that
    // the header needs.
    if (avcodec_parameters_from_context(d->stream->codecpar, encoder) < 0)
        return false;
    d->stream->time_base = encoder->time_base;
    // The tag QuickTime players expect for HEVC in a movie.
    d->stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');

    // Format and size must be set before av_frame_get_buffer, which derives the planes from them.
    d->frame->format = encoder->pix_fmt;
    d->frame->width = encoder->width;
    d->frame->height = encoder->height;
    d->frame->colorspace = encoder->colorspace;
    d->frame->color_range = encoder->color_range;
    return av_frame_get_buffer(d->frame, 0) >= 0;
}

// Returns nothing on success. An empty string means that no stream was added, and the caller
// supplies its own message.
std::optional<QString> MovieWriter::startWriting()
{
    if (!d->stream)
        return QString();
    const int result = avformat_write_header(d->format, nullptr);
    if (result < 0) {
        d->fail(result);
        return d->error;
    }
    d->headerWritten = true;
    return std::nullopt;
}

bool MovieWriter::append(const QImage &image, std::int64_t time, std::int64_t duration)
{
    if (d->failed || !d->headerWritten)
        return false;
    // Only straight ARGB of the exact frame size is taken. A mismatch returns false without
    // marking the writer as failed, so later pictures can still be appended.
    if (image.format() != QImage::Format_ARGB32 || image.width() != d->frame->width
        || image.height() != d->frame->height)
        return false;
    // The encoder may still hold the last frame; this gives a fresh buffer
    // when it does.
    if (av_frame_make_writable(d->frame) < 0 || !d->fillFrame(image))
        return false;
    d->frame->pts = time;
    // Stored before sending, since the drain below may already receive this picture's packet;
    // taken back if the encoder refuses the picture.
    d->durations[time] = duration;
    const int sent = avcodec_send_frame(d->encoder, d->frame);
    if (sent < 0) {
        d->durations.erase(time);
        d->fail(sent);
        return false;
    }
    // Taken by the encoder; a writing failure shows in failed().
    d->drain();
    return true;
}

bool MovieWriter::finishWriting()
{
    if (d->headerWritten && !d->failed) {
        // A null frame tells the encoder that no more pictures follow, so the drain below runs
        // until EOF and collects those it still held.
        const int sent = avcodec_send_frame(d->encoder, nullptr);
        if (sent < 0)
            d->fail(sent);
        d->drain();
    }
    if (d->headerWritten && !d->failed) {
        if (const int result = av_write_trailer(d->format); result < 0)
            d->fail(result);
    }
    // Runs after a failure too, so the file is closed either way; fail keeps the earlier error
    // text if there is one.
    if (d->format && d->format->pb) {
        // Closing flushes the last bytes; a full disk shows here.
        if (d->format->pb->error < 0)
            d->fail(d->format->pb->error);
        if (const int closed = avio_closep(&d->format->pb); closed < 0)
            d->fail(closed);
    }
    return d->headerWritten && !d->failed;
}

std::int64_t MovieWriter::writtenFrames() const
{
    return d->writtenFrames;
}

bool MovieWriter::failed() const
{
    return d->failed;
}

QString MovieWriter::error() const
{
    return d->error;
}

} // namespace quorvel
