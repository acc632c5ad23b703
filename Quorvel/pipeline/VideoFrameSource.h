#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

// The muted player behind one video layer. A decode thread runs ahead of the
// play position by a few frames; the renderer samples the newest frame whose
// time has come. Frames are premultiplied BGRA (QImage::Format_ARGB32_Premultiplied).
// A file that cannot be played gives a source that never hands out a frame.
class VideoFrameSource {
public:
    // Starts playing from the beginning at media time `now`.
    VideoFrameSource(const QString &filePath, double now);
    ~VideoFrameSource();

    VideoFrameSource(const VideoFrameSource &) = delete;
    VideoFrameSource &operator=(const VideoFrameSource &) = delete;

    // The newest frame due at `now`, or none before the first one is decoded.
    // Restarts a looping source once playback has reached its end.
    std::optional<QImage> frame(double now);

    // Back to the start, playing from `now`.
    void restart(double now);
    // Stops decoding; a paused source keeps its last frame.
    void pause();

    void setLoop(bool loop);
    bool loop() const;

    // Seconds of the stream, once known (0 before).
    double duration() const;

private:
    struct Shared;
    void decodeLoop();

    std::shared_ptr<Shared> m_shared;
};

} // namespace quorvel
