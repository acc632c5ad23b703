#pragma once

#include <QImage>

#include <functional>
#include <vector>

namespace quorvel {

// The frames of an animated picture with their timing. Built once and never
// changed afterwards, so it is shared freely across threads. Frames that did
// not fit the decoding budget are not kept; they are decoded again by the
// loader whenever they are asked for.
class AnimatedImage {
public:
    // Gives the frame at an index past the kept frames; must be safe to call
    // from any thread.
    using FrameLoader = std::function<QImage(int index)>;

    AnimatedImage(std::vector<QImage> frames, std::vector<double> delays);
    AnimatedImage(std::vector<QImage> keptFrames, std::vector<double> delays, FrameLoader loader);

    int frameCount() const { return int(m_delays.size()); }
    QImage frame(int index) const;
    int keptFrameCount() const { return int(m_frames.size()); }
    qint64 keptBytes() const;

    const std::vector<double> &delays() const { return m_delays; }
    const std::vector<double> &starts() const { return m_starts; }
    double duration() const { return m_duration; }

    // The frame shown at time t (seconds); times wrap around the duration,
    // negative ones included.
    int frameIndex(double t) const;

private:
    std::vector<QImage> m_frames;
    std::vector<double> m_delays;
    std::vector<double> m_starts;
    double m_duration = 0.01;
    FrameLoader m_loader;
};

} // namespace quorvel
