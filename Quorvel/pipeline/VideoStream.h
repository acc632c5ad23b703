#pragma once

#include "Quorvel/media/YuvaPicture.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// One video file decoded frame by frame, in order, on a video layer's
// decoding thread (see VideoFrameSource).
class VideoStream {
public:
    struct Frame {
        // Premultiplied BGRA (QImage::Format_ARGB32_Premultiplied), unless
        // the decoders' own picture is handed out instead (see
        // setHandsOutPictures).
        QImage image;
        std::optional<YuvaPicture> picture;
        // Seconds from the start of the stream: when it shows, and until when.
        double time = 0;
        double end = 0;
        // The part of the image where anything shows, when the stream knows
        // it; the image may hold anything outside it.
        std::optional<QRect> shown;
    };
    // A buffer to draw a frame of that size into (QImage::Format_ARGB32_Premultiplied).
    using Buffers = std::function<QImage(QSize)>;

    // At most this many threads decode one stream.
    static constexpr int maxDecodeThreads = 4;

    virtual ~VideoStream() = default;

    // VP9 in WebM or Matroska (with alpha, as conversions keep it) through
    // our own reader and libvpx; anything else through FFmpeg. Null when
    // the file cannot be played.
    static std::unique_ptr<VideoStream> open(const QString &path);

    // Seconds of the stream, as far as its file tells before decoding (0
    // when it does not).
    virtual double duration() const = 0;
    // The next frame that shows; none at the end of the stream.
    virtual std::optional<Frame> next(const Buffers &buffers) = 0;
    // Back to the first frame.
    virtual void rewind() = 0;
    // On to the first frame that shows later than `time`.
    virtual void seekPast(double time) = 0;

    // Lets a stream whose decoders' pictures can be read as they are hand
    // them out instead of writing them into a buffer (VP9 with alpha, the
    // usual layout): whoever draws them converts only what it reads.
    void setHandsOutPictures(bool handsOut) { m_handsOutPictures = handsOut; }

protected:
    bool m_handsOutPictures = false;
};

} // namespace quorvel
