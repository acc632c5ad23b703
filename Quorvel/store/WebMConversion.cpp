#include "Quorvel/store/WebMConversion.h"

#include "Quorvel/media/MovieConverter.h"
#include "Quorvel/store/AsyncTask.h"

namespace quorvel {

QFuture<QSize> convertWebMToMovieInBackground(const QString &source, const QString &destination,
                                              ProgressCallback progress, CancelCheck cancelled)
{
    return runDetached([source, destination, progress = std::move(progress), cancelled = std::move(cancelled)] {
        return MovieConverter::convert(source, destination, progress, cancelled);
    });
}

} // namespace quorvel
