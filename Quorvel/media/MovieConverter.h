#pragma once

#include <QSize>
#include <QString>

#include <functional>

namespace quorvel {

// Rewrites a VP9 WebM or Matroska file as a QuickTime movie that the video
// player takes with its transparency: HEVC when the source is opaque,
// ProRes 4444 with alpha when its frames carry alpha.
class MovieConverter {
public:
    using Progress = std::function<void(double fraction)>;
    // Asked before each frame; true stops the conversion.
    using CancelCheck = std::function<bool()>;

    // Converts on the calling thread and returns the track's declared size.
    // The movie is written beside the destination with ".part" appended and
    // takes the destination's name only once complete, so an interrupted
    // conversion never leaves a partial movie under that name. Progress
    // (when given) is called on the calling thread. Throws ImportError, or
    // ImportCancelled once cancelled answers true; either way the partial
    // movie is gone.
    static QSize convert(const QString &source, const QString &destination, const Progress &progress,
                         const CancelCheck &cancelled = {});

    static QString partialPath(const QString &destination);
};

} // namespace quorvel
