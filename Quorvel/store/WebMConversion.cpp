#include "Quorvel/store/WebMConversion.h"

#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/AsyncTask.h"

#include <QFileInfo>

namespace quorvel {

QFuture<QSize> convertWebMToMovieInBackground(const QString &source, const QString &, ProgressCallback)
{
    // Until the converter exists, WebM and Matroska files are refused.
    const QString name = QFileInfo(source).fileName();
    return runDetached([name]() -> QSize {
        throw ImportError(QStringLiteral("“%1” couldn't be imported because converting WebM and Matroska videos "
                                         "isn't available yet.")
                              .arg(name));
    });
}

} // namespace quorvel
