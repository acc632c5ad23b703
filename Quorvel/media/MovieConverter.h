#pragma once

#include <QSize>
#include <QString>

#include <functional>

namespace quorvel {

// Rewrites a VP9 WebM or Matroska file as a QuickTime movie that the video
// player takes with its transparency: HEVC when the source is opaque. When
// its frames carry alpha: QuickTime Animation, which plays at a fraction of
// ProRes's cost, as long as the movie stays within a bit rate a template may
// carry; ProRes 4444 for busier pictures. Both keep straight alpha.
class MovieConverter {
public:
    using Progress = std::function<void(double fraction)>;
    // Asked before each frame; true stops the conversion.
    using CancelCheck = std::function<bool()>;

    // The most a movie with transparency may take in QuickTime Animation,
    // bits per pixel of a frame (100 Mbit/s at 1080p and 30 frames per
    // second).
    static constexpr double animationBitsPerPixel = 1.6;

    // Converts on the calling thread and returns the track's declared size.
    // The movie is written beside the destination with ".part" appended and
    // takes the destination's name only once complete, so an interrupted
    // conversion never leaves a partial movie under that name. Progress
    // (when given) is called on the calling thread and never goes back, also
    // when a busy movie starts again in ProRes. Throws ImportError, or
    // ImportCancelled once cancelled answers true; either way the partial
    // movie is gone. `animationBound` is animationBitsPerPixel but for
    // tests.
    static QSize convert(const QString &source, const QString &destination, const Progress &progress,
                         const CancelCheck &cancelled = {}, double animationBound = animationBitsPerPixel);

    static QString partialPath(const QString &destination);
};

} // namespace quorvel
