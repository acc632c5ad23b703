#pragma once

#include <QFuture>
#include <QSize>
#include <QString>

#include <functional>

namespace quorvel {

using ProgressCallback = std::function<void(double fraction)>;

// Converts a WebM or Matroska file into a QuickTime movie at destination and
// gives the video's size in pixels. Runs on a task of its own; progress is
// reported from there. Fails with an ImportError that names the source.
QFuture<QSize> convertWebMToMovieInBackground(const QString &source, const QString &destination,
                                              ProgressCallback progress);

} // namespace quorvel
