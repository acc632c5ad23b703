/*
 * Reads a movie's video track through FFmpeg and hands out its frames as images. The constructor
 * opens the file and the decoder, and a failure on the way shows as a null decoder, which the
 * other methods test through isOpen. next then pulls frames one at a time, feeding packets as the
 * decoder asks for them, and Private::convert turns each frame into a premultiplied image.
 */
#include "bench/MovieFrames.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <libyuv.h>

namespace quorvel::bench {

struct MovieFrames::Private {
    AVFormatContext *format = nullptr;
    AVCodecContext *decoder = nullptr;
    SwsContext *scaler = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    int stream = -1;
    // Set once the decoder has been told that no more packets follow; next reads nothing from the
    // file after that.
    bool draining = false;

    // The free functions accept null, so this also cleans up after a constructor that stopped
    // halfway.
    ~Private()
    {
        sws_freeContext(scaler);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    QImage convert()
    {
        const int width = frame->width, height = frame->height;
        // Reuses the context while size and pixel format stay the same and replaces it when they
        // change, so the result has to be stored back. Source and target sizes are equal; only the
        // pixel format changes.
        scaler = sws_getCachedContext(scaler, width, height, AVPixelFormat(frame->format), width, height,
                                      AV_PIX_FMT_BGRA, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_BITEXACT,
                                      nullptr, nullptr, nullptr);
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        // The null image travels through next as a value, and FrameComparison::add then refuses
        // it.
        if (!scaler || image.isNull())
            return {};
        std::uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);
        // Decoders give straight alpha; the player premultiplies it.
        const AVPixFmtDescriptor *description = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
        // Works in place. Formats without alpha come out of the scaler fully opaque, so
        // premultiplying would change nothing.
        if (description && (description->flags & AV_PIX_FMT_FLAG_ALPHA))
            libyuv::ARGBAttenuate(image.bits(), int(image.bytesPerLine()), image.bits(), int(image.bytesPerLine()),
                                  width, height);
        return image;
    }
};

MovieFrames::MovieFrames(const QString &path) : d(std::make_unique<Private>())
{
    const QByteArray file = path.toUtf8();
    if (avformat_open_input(&d->format, file.constData(), nullptr, nullptr) < 0
        || avformat_find_stream_info(d->format, nullptr) < 0)
        return;
    const AVCodec *codec = nullptr;
    d->stream = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (d->stream < 0 || !codec)
        return;
    d->decoder = avcodec_alloc_context3(codec);
    // Freeing also sets the pointer to null, which makes isOpen false.
    if (!d->decoder || avcodec_parameters_to_context(d->decoder, d->format->streams[d->stream]->codecpar) < 0
        || avcodec_open2(d->decoder, codec, nullptr) < 0)
        avcodec_free_context(&d->decoder);
}

MovieFrames::~MovieFrames() = default;

bool MovieFrames::isOpen() const
{
    return d->decoder != nullptr;
}

double MovieFrames::duration() const
{
    if (!isOpen())
        return 0;
    const AVStream *stream = d->format->streams[d->stream];
    // Ticks times seconds per tick: 2500 ticks at 1/1000 make 2.5 s. A track without a stated
    // duration gives a negative number, so callers test for a value above 0.
    return double(stream->duration) * av_q2d(stream->time_base);
}

QString MovieFrames::codecName() const
{
    return isOpen() ? QString::fromUtf8(avcodec_get_name(d->decoder->codec_id)) : QString();
}

// Asks for a frame first and reads a packet when the decoder wants more input, since one packet
// need not yield exactly one frame.
std::optional<QImage> MovieFrames::next()
{
    if (!isOpen())
        return std::nullopt;
    for (;;) {
        const int received = avcodec_receive_frame(d->decoder, d->frame);
        if (received == 0) {
            QImage image = d->convert();
            av_frame_unref(d->frame);
            return image;
        }
        // Covers the end of the stream as well as decoding errors; both end the sequence.
        if (received != AVERROR(EAGAIN) || d->draining)
            return std::nullopt;
        if (av_read_frame(d->format, d->packet) < 0) {
            d->draining = true;
            // A null packet starts the flush, without which the frames that the decoder still
            // holds back would be lost.
            avcodec_send_packet(d->decoder, nullptr);
            continue;
        }
        if (d->packet->stream_index == d->stream)
            avcodec_send_packet(d->decoder, d->packet);
        // Needed for packets of other streams too, as the same packet is filled again on the next
        // read.
        av_packet_unref(d->packet);
    }
}

} // namespace quorvel::bench
