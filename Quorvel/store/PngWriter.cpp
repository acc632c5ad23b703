#include "Quorvel/store/PngWriter.h"

#include "Quorvel/model/ImportError.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace quorvel {

void writePNG(const QImage &image, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    auto fail = [&](const QString &reason) {
        throw ImportError(QStringLiteral("The picture couldn't be saved as “%1” (%2).").arg(name, reason));
    };
    if (image.isNull())
        fail(QStringLiteral("there is no picture to save"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        fail(writer.errorString());
    }
    if (!file.commit())
        fail(file.errorString());
}

} // namespace quorvel
