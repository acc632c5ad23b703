#pragma once

#include "Quorvel/media/YuvaPicture.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>

namespace quorvel {

// The muted player behind one video layer. A decode thread runs ahead of the
// play position by a few frames (see VideoStream); the renderer samples the
// newest frame whose time has come. Frames are premultiplied BGRA (QImage::Format_ARGB32_Premultiplied).
// A file that cannot be played gives a source that never hands out a frame.
//
// A looping clip keeps its frames, as far as its memory allows (loopMemory
// unless given), and shows them again on the next pass instead of decoding
// them again.
class VideoFrameSource {
public:
    // What the frames of one looping clip may hold at most.
    static constexpr std::size_t loopMemory = 256u << 20;

    // One frame: `image` holds the part of it where anything shows (none when
    // nothing does), placed at `origin` in a frame of `size`. A frame of a
    // VP9 stream may instead come as the decoders' picture, `planes`, whose
    // shown() part is the one at `origin`.
    struct Picture {
        QImage image;
        QPoint origin;
        QSize size;
        quint64 key = 0; // differs for every frame handed out
        double duration = 0; // seconds it shows for
        std::optional<YuvaPicture> planes;

        // Where the part that shows lies in the frame; empty when nothing does.
        QRect part() const { return planes ? planes->shown() : QRect(origin, image.size()); }
        // The frame whole, premultiplied.
        QImage whole() const;
    };

    // Starts playing from the beginning at media time `now`.
    VideoFrameSource(const QString &filePath, double now, std::size_t keptMemory = loopMemory);
    ~VideoFrameSource();

    VideoFrameSource(const VideoFrameSource &) = delete;
    VideoFrameSource &operator=(const VideoFrameSource &) = delete;

    // The newest frame due at `now`, or none before the first one is decoded.
    // Restarts a looping source once playback has reached its end.
    std::optional<Picture> picture(double now);
    // The same frame, whole.
    std::optional<QImage> frame(double now);

    // Back to the start, playing from `now`.
    void restart(double now);
    // Stops decoding; a paused source keeps its last frame.
    void pause();

    void setLoop(bool loop);
    bool loop() const;

    // Seconds of the stream, once known (0 before).
    double duration() const;
    // Frames decoded since the start (each pass of a loop counts again,
    // unless its frames were kept).
    int decodedFrames() const;

private:
    struct Shared;
    void decodeLoop();

    std::shared_ptr<Shared> m_shared;
};

} // namespace quorvel
