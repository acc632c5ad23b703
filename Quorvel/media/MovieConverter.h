#pragma once

#include <QSize>
#include <QString>

#include <functional>

namespace quorvel {

// Rewrites a VP9 WebM or Matroska file so that the video player takes it
// with its transparency. A source whose frames carry alpha keeps its VP9
// stream: every frame is read and decoded, as a conversion would, and the
// coded frames with their alpha are written into a WebM file of their own,
// which the player decodes with libvpx (nothing here plays or writes HEVC
// with alpha). An opaque source becomes HEVC in a QuickTime movie.
class MovieConverter {
public:
    using Progress = std::function<void(double fraction)>;
    // Asked before each frame; true stops the conversion.
    using CancelCheck = std::function<bool()>;
    // Where the movie goes, given the extension of what is written:
    // keptStreamExtension or movieExtension. Asked once, after the source was
    // read and checked and before anything is written.
    using Destination = std::function<QString(const QString &extension)>;

    static inline const QString keptStreamExtension = QStringLiteral("webm");
    static inline const QString movieExtension = QStringLiteral("mov");

    // Converts on the calling thread and returns the track's declared size.
    // The movie is written beside its destination with ".part" appended and
    // takes the destination's name only once complete, so an interrupted
    // conversion never leaves a partial movie under that name. Progress
    // (when given) is called on the calling thread. Throws ImportError, or
    // ImportCancelled once cancelled answers true; either way the partial
    // movie is gone.
    static QSize convert(const QString &source, const Destination &destination, const Progress &progress,
                         const CancelCheck &cancelled = {});

    static QString partialPath(const QString &destination);
};

} // namespace quorvel
