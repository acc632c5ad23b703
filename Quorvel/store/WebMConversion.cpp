/*
 * Runs the converter on a detached task. The paths and callbacks are captured by value, because
 * the task can outlive the call and the caller's own variables.
 */
#include "Quorvel/store/WebMConversion.h"

#include "Quorvel/store/AsyncTask.h"

namespace quorvel {

QFuture<QSize> convertWebMToMovieInBackground(const QString &source, MovieConverter::Destination destination,
                                              ProgressCallback progress, CancelCheck cancelled)
{
    return runDetached([source, destination = std::move(destination), progress = std::move(progress),
                        cancelled = std::move(cancelled)] {
        return MovieConverter::convert(source, destination, progress, cancelled);
    });
}

} // namespace quorvel
