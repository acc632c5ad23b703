#pragma once

#include <QFuture>
#include <QSize>
#include <QString>

namespace quorvel {

// Reads a video file's header through libavformat, which only ever reads
// local files of the known movie containers.
class VideoProbe {
public:
    // The size the first video track is shown at: its pixel size turned by
    // the track's matrix (a quarter turn swaps width and height). Throws
    // ImportError when the file cannot be read or holds no video.
    static QSize displaySize(const QString &path);
};

// displaySize on a task of its own.
QFuture<QSize> videoSize(const QString &path);

} // namespace quorvel
