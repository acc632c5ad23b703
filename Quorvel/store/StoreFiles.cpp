/*
 * Writes and copies files so that the destination changes only when the whole content is ready.
 * The callback form of writeAtomically() does the work: it opens a QSaveFile, narrows its rights,
 * lets the callback fill it and commits. The byte array form and copy() are callbacks on top of
 * it.
 */
#include "Quorvel/store/StoreFiles.h"

#include "platform/files/FileStatus.h"
#include "platform/files/ReadOnlyFile.h"

#include <QSaveFile>

namespace quorvel::StoreFiles {

QString writeAtomically(const QString &path, const std::function<bool(QSaveFile &)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Set on the temporary file, so the finished one never had wider rights.
    if (!file.setPermissions(ownerOnly)) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!write(file)) {
        // The callback can fail without a file error, for example when its source cannot be read;
        // a general text then keeps the result from being empty, which would mean success.
        const QString error = file.error() != QFileDevice::NoError ? file.errorString()
                                                                   : QStringLiteral("Its data could not be written.");
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

QString writeAtomically(const QString &path, const QByteArray &bytes)
{
    return writeAtomically(path, [&bytes](QSaveFile &file) { return file.write(bytes) == bytes.size(); });
}

QString notRegularText()
{
    return QStringLiteral("It isn\u2019t a regular file.");
}

QString copy(const QString &source, const QString &destination)
{
    int error = 0;
    const files::ReadOnlyFile input = files::ReadOnlyFile::open(source, &error);
    if (!input.isOpen())
        return files::ReadOnlyFile::refusedAsNotRegular(error) ? notRegularText() : files::errorText(error);
    QString readError;
    const QString writeError = writeAtomically(destination, [&](QSaveFile &out) {
        constexpr std::size_t piece = std::size_t(1) << 20;
        QByteArray buffer(qsizetype(piece), Qt::Uninitialized);
        // With full reads, a file of 2,500,000 bytes is read at offsets 0, 1,048,576 and 2,097,152
        // (402,848 bytes left), and the read at 2,500,000 returns 0 and ends the loop.
        for (std::uint64_t offset = 0;;) {
            const std::int64_t got = input.readAt(offset, buffer.data(), piece, &error);
            if (got < 0) {
                readError = files::errorText(error);
                return false;
            }
            if (got == 0)
                return true;
            if (out.write(buffer.constData(), got) != got)
                return false;
            offset += std::uint64_t(got);
        }
    });
    // A failed read also makes writeAtomically() report an error, so the read's own text is
    // preferred.
    return readError.isEmpty() ? writeError : readError;
}

} // namespace quorvel::StoreFiles
