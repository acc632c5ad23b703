#pragma once

#include "Quorvel/pipeline/VideoPictureConverter.h"
#include "Quorvel/pipeline/VideoStream.h"

#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace quorvel {

// A movie played through FFmpeg (libavformat and libavcodec, decoding on a
// few threads), its pictures converted by VideoPictureConverter: QuickTime
// movies of any kind, MP4, and whatever else the media inputs take.
class FFmpegVideoStream final : public VideoStream {
public:
    // Null when the file cannot be opened or holds no video it can decode.
    static std::unique_ptr<FFmpegVideoStream> open(const QString &path);
    ~FFmpegVideoStream() override;

    double duration() const override { return m_duration; }
    std::optional<Frame> next(const Buffers &buffers) override;
    void rewind() override;
    void seekPast(double time) override;

private:
    FFmpegVideoStream() = default;
    void seekTo(std::int64_t pts);
    std::optional<Frame> convert(AVFrame *frame, const Buffers &buffers);

    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_decoded = nullptr;
    int m_streamIndex = -1;
    double m_timeBase = 0;
    std::int64_t m_startPts = 0;
    double m_startTime = 0;
    double m_duration = 0;
    // Average, from the stream's frame rate.
    double m_frameDuration = 1.0 / 30;
    bool m_draining = false;
    // Frames up to this time are decoded but not converted.
    double m_skipUntil = -1;
    VideoPictureConverter m_converter;
};

} // namespace quorvel
