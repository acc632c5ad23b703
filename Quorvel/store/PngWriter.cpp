/*
 * Encodes a picture as PNG straight into the temporary file of StoreFiles::writeAtomically(),
 * turning failures into one ImportError message.
 */
#include "Quorvel/store/PngWriter.h"

#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/StoreFiles.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace quorvel {

void writePNG(const QImage &image, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Throws, so nothing after a call to it runs.
    auto fail = [&](const QString &reason) {
        throw ImportError(QStringLiteral("The picture couldn't be saved as “%1” (%2).").arg(name, reason));
    };
    if (image.isNull())
        fail(QStringLiteral("there is no picture to save"));
    QString writerError;
    const QString error = StoreFiles::writeAtomically(path, [&](QSaveFile &file) {
        QImageWriter writer(&file, "png");
        if (writer.write(image))
            return true;
        writerError = writer.errorString();
        return false;
    });
    // The encoder's own reason wins, as writeAtomically() may only know that its callback gave up.
    if (!error.isEmpty())
        fail(writerError.isEmpty() ? error : writerError);
}

} // namespace quorvel
