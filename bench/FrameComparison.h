#pragma once

#include <QImage>

#include <cstdint>

namespace quorvel::bench {

// Compares converted frames with the source's decoded frames, both
// premultiplied BGRA of one size: peak signal-to-noise ratio of the colour
// channels (what shows over black, so transparent pixels weigh nothing) and
// the largest alpha difference.
class FrameComparison {
public:
    // False (and nothing counted) when the sizes or formats differ.
    bool add(const QImage &source, const QImage &converted);

    std::int64_t frames() const { return m_frames; }
    // Over every pixel of every frame.
    double psnr() const;
    // Over the pixels the source does not leave fully transparent: the
    // overlay itself, without the empty frame around it.
    double coveredPsnr() const;
    // The lowest covered PSNR of a single frame.
    double worstFramePsnr() const;
    int largestAlphaError() const { return m_largestAlphaError; }

    // Decibels for a mean squared error of 8-bit values; infinite for 0.
    static double psnrOf(double squaredErrors, double samples);

private:
    std::int64_t m_frames = 0;
    double m_squaredErrors = 0;
    double m_samples = 0;
    double m_coveredSquaredErrors = 0;
    double m_coveredSamples = 0;
    double m_worstFramePsnr = 0;
    bool m_haveWorst = false;
    int m_largestAlphaError = 0;
};

} // namespace quorvel::bench
