#pragma once

#include "Quorvel/media/MovieConverter.h"

#include <QFuture>
#include <QSize>
#include <QString>

#include <functional>

namespace quorvel {

using ProgressCallback = std::function<void(double fraction)>;
// Asked between the steps of long work; true stops it with ImportCancelled.
using CancelCheck = std::function<bool()>;

// Converts a WebM or Matroska file into a movie the video player takes (see
// MovieConverter) at the place `destination` gives for its extension, and
// gives the video's size in pixels. Runs on a task of its own; progress is
// reported, cancelled asked and destination called from there. Fails with an
// ImportError that names the source, or ImportCancelled.
QFuture<QSize> convertWebMToMovieInBackground(const QString &source, MovieConverter::Destination destination,
                                              ProgressCallback progress, CancelCheck cancelled = {});

} // namespace quorvel
