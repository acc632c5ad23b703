/*
 * Maps a time to a picture: the constructor adds the delays up into start times and a duration,
 * frameIndex() searches those starts, and frame() returns a kept image or asks the loader for it.
 */
#include "Quorvel/store/AnimatedImage.h"

#include <cmath>

namespace quorvel {

AnimatedImage::AnimatedImage(std::vector<QImage> frames, std::vector<double> delays)
    : AnimatedImage(std::move(frames), std::move(delays), {})
{ }

AnimatedImage::AnimatedImage(std::vector<QImage> keptFrames, std::vector<double> delays, FrameLoader loader)
    : m_frames(std::move(keptFrames)), m_delays(std::move(delays)), m_loader(std::move(loader))
{
    m_starts.reserve(m_delays.size());
    double sum = 0;
    for (double delay : m_delays) {
        m_starts.push_back(sum);
        sum += delay;
    }
    // The floor keeps the divisor in frameIndex() above zero, even with no delays at all.
    m_duration = sum < 0.01 ? 0.01 : sum;
}

QImage AnimatedImage::frame(int index) const
{
    if (index < 0 || index >= frameCount())
        return {};
    if (size_t(index) < m_frames.size())
        return m_frames[size_t(index)];
    return m_loader ? m_loader(index) : QImage();
}

qint64 AnimatedImage::keptBytes() const
{
    qint64 bytes = 0;
    for (const QImage &image : m_frames)
        bytes += image.sizeInBytes();
    return bytes;
}

int AnimatedImage::frameIndex(double t) const
{
    double x = std::fmod(t, m_duration);
    // fmod keeps the sign of t: with a duration of 1, t = -0.25 gives -0.25 and becomes 0.75 here.
    if (x < 0)
        x += m_duration;
    if (m_starts.size() < 2)
        return 0;
    // A time that is not a number (t infinite or NaN) matches no start and
    // falls through to the first frame.
    int lo = 0, hi = int(m_starts.size()) - 1;
    while (lo < hi) {
        // Rounding up makes mid greater than lo, so lo = mid always advances. With starts 0, 0.1,
        // 0.3 and x = 0.2, mid 1 raises lo to 1, mid 2 lowers hi to 1, and frame 1 is found.
        const int mid = (lo + hi + 1) / 2;
        if (x >= m_starts[size_t(mid)])
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

} // namespace quorvel
