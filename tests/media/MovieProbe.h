#pragma once

// Reads a written movie back with libavformat and libavcodec, so tests see
// what a player would: codec, size, frame times and decoded samples.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvel::test {

struct MovieProbe {
    struct FrameDeleter {
        void operator()(AVFrame *frame) const { av_frame_free(&frame); }
    };

    bool opened = false;
    int videoStreams = 0;
    AVCodecID codec = AV_CODEC_ID_NONE;
    unsigned codecTag = 0;
    int width = 0, height = 0;
    double duration = 0; // of the track, seconds
    std::int64_t packetBytes = 0; // of the track's coded frames
    QList<double> frameTimes; // decoded frames in presentation order, seconds
    std::vector<std::unique_ptr<AVFrame, FrameDeleter>> frames; // the first keptFrames

    // One sample of a kept frame: plane 0–3 of a planar format, any depth.
    int sample(int frame, int plane, int x, int y) const
    {
        const AVFrame *f = frames.at(std::size_t(frame)).get();
        const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(f->format));
        if (plane > 0 && plane < 3) {
            x >>= desc->log2_chroma_w;
            y >>= desc->log2_chroma_h;
        }
        const std::uint8_t *row = f->data[plane] + std::ptrdiff_t(y) * f->linesize[plane];
        if (desc->comp[0].depth > 8)
            return reinterpret_cast<const std::uint16_t *>(row)[x];
        return row[x];
    }

    // The same on the 8-bit scale, whatever the depth.
    double level(int frame, int plane, int x, int y) const
    {
        const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(pixelFormat(frame));
        return sample(frame, plane, x, y) / double(1 << (desc->comp[plane].depth - 8));
    }

    AVPixelFormat pixelFormat(int frame = 0) const { return AVPixelFormat(frames.at(std::size_t(frame))->format); }

    // Alpha on the 8-bit scale.
    double alpha(int frame, int x, int y) const { return level(frame, 3, x, y); }

    static MovieProbe read(const QString &path, int keptFrames = 1)
    {
        MovieProbe probe;
        av_log_set_level(AV_LOG_ERROR);
        AVFormatContext *format = nullptr;
        const QByteArray file = path.toUtf8();
        if (avformat_open_input(&format, file.constData(), nullptr, nullptr) < 0)
            return probe;
        std::unique_ptr<AVFormatContext *, void (*)(AVFormatContext **)> formatGuard(&format, avformat_close_input);
        if (avformat_find_stream_info(format, nullptr) < 0)
            return probe;
        int index = -1;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                ++probe.videoStreams;
                if (index < 0)
                    index = int(i);
            }
        }
        if (index < 0)
            return probe;
        const AVStream *stream = format->streams[index];
        probe.codec = stream->codecpar->codec_id;
        probe.codecTag = stream->codecpar->codec_tag;
        probe.width = stream->codecpar->width;
        probe.height = stream->codecpar->height;
        // Matroska states the segment's duration, not the track's.
        probe.duration = stream->duration > 0 ? stream->duration * av_q2d(stream->time_base)
                                              : double(format->duration) / AV_TIME_BASE;

        // FFmpeg's own VP9 decoder leaves the alpha frames out; its libvpx
        // wrapper decodes them, as browsers do.
        const AVCodec *codec = probe.codec == AV_CODEC_ID_VP9 ? avcodec_find_decoder_by_name("libvpx-vp9")
                                                              : avcodec_find_decoder(probe.codec);
        AVCodecContext *decoder = avcodec_alloc_context3(codec);
        std::unique_ptr<AVCodecContext *, void (*)(AVCodecContext **)> decoderGuard(&decoder, avcodec_free_context);
        if (!codec || !decoder || avcodec_parameters_to_context(decoder, stream->codecpar) < 0
            || avcodec_open2(decoder, codec, nullptr) < 0)
            return probe;
        AVPacket *packet = av_packet_alloc();
        AVFrame *frame = av_frame_alloc();
        const auto take = [&] {
            while (avcodec_receive_frame(decoder, frame) >= 0) {
                probe.frameTimes.append(frame->best_effort_timestamp * av_q2d(stream->time_base));
                if (int(probe.frames.size()) < keptFrames)
                    probe.frames.emplace_back(av_frame_clone(frame));
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index) {
                probe.packetBytes += packet->size;
                if (avcodec_send_packet(decoder, packet) >= 0)
                    take();
            }
            av_packet_unref(packet);
        }
        avcodec_send_packet(decoder, nullptr);
        take();
        av_frame_free(&frame);
        av_packet_free(&packet);
        probe.opened = true;
        return probe;
    }
};

} // namespace quorvel::test
