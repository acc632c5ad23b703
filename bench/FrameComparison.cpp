/*
 * Measures how far converted frames are from their source by summing squared colour errors over a
 * run of frame pairs. add gathers the sums for whole frames and for covered pixels, and the
 * getters turn them into decibels through psnrOf, so they can be read at any point between two
 * calls.
 */
#include "bench/FrameComparison.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quorvel::bench {

double FrameComparison::psnrOf(double squaredErrors, double samples)
{
    // No samples also gives infinity, which avoids dividing by zero. As an example, 300 samples
    // with a summed error of 300 have a mean error of 1, giving 10 * log10(65025), about 48.1 dB.
    if (samples <= 0 || squaredErrors <= 0)
        return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 * samples / squaredErrors);
}

bool FrameComparison::add(const QImage &source, const QImage &converted)
{
    // Checked before any total changes. A null image has an invalid format and is refused here
    // too.
    if (source.size() != converted.size() || source.format() != QImage::Format_ARGB32_Premultiplied
        || converted.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    double frameErrors = 0, frameSamples = 0;
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t *a = source.constScanLine(y);
        const std::uint8_t *b = converted.constScanLine(y);
        for (int x = 0; x < source.width(); ++x, a += 4, b += 4) {
            double pixel = 0;
            for (int channel = 0; channel < 3; ++channel) {
                const double difference = double(a[channel]) - double(b[channel]);
                pixel += difference * difference;
            }
            m_squaredErrors += pixel;
            // Colour that the conversion adds where the source is fully transparent counts in the
            // whole-frame sum above but not in the covered one.
            if (a[3] != 0) {
                frameErrors += pixel;
                frameSamples += 3;
            }
            m_largestAlphaError = std::max(m_largestAlphaError, std::abs(int(a[3]) - int(b[3])));
        }
    }
    m_samples += 3.0 * source.width() * source.height();
    m_coveredSquaredErrors += frameErrors;
    m_coveredSamples += frameSamples;
    // A frame without covered pixels has no PSNR of its own and leaves the worst value alone.
    if (frameSamples > 0) {
        const double framePsnr = psnrOf(frameErrors, frameSamples);
        // m_haveWorst keeps the initial 0 from being taken as the minimum.
        m_worstFramePsnr = m_haveWorst ? std::min(m_worstFramePsnr, framePsnr) : framePsnr;
        m_haveWorst = true;
    }
    ++m_frames;
    return true;
}

double FrameComparison::psnr() const
{
    return psnrOf(m_squaredErrors, m_samples);
}

double FrameComparison::coveredPsnr() const
{
    return psnrOf(m_coveredSquaredErrors, m_coveredSamples);
}

double FrameComparison::worstFramePsnr() const
{
    return m_haveWorst ? m_worstFramePsnr : std::numeric_limits<double>::infinity();
}

} // namespace quorvel::bench
