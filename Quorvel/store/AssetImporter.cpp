/*
 * Copies or converts outside pictures, videos and fonts into the two store folders. Pictures and
 * videos get a fresh identifier as their file name, while fonts keep their own name where it is
 * free. Pictures are handled on the caller's thread and fail by throwing ImportError, a video runs
 * on a detached thread and fails through its future, and a font answers true or false. The video
 * thread works on a copy of the importer, so setAssetHold has to be called before importVideo for
 * its callbacks to take effect.
 */
#include "Quorvel/store/AssetImporter.h"

#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/AsyncTask.h"
#include "Quorvel/store/FileExtensions.h"
#include "Quorvel/store/FontRegistry.h"
#include "Quorvel/store/ImageDecoder.h"
#include "Quorvel/store/PngWriter.h"
#include "Quorvel/store/StoreFiles.h"
#include "Quorvel/store/VideoProbe.h"
#include "platform/files/FileStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace quorvel {

namespace {

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString lowerExtension(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

// Compares the sizes first and then the contents in blocks of 64 KiB, so neither file is held in
// memory whole; 150,000 bytes take three reads. A file that can't be opened counts as different.
bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    return true;
}

ImportError pictureError(const QString &name, const ImageDecoder &decoder)
{
    if (decoder.error() == DecodeError::tooLarge) {
        const QSize size = decoder.storedSize();
        // The multi-argument arg fills all markers in one pass, so a file name that holds "%2" is
        // not itself expanded.
        return ImportError(QStringLiteral("The picture “%1” is too large (%2 × %3 pixels). Pictures can have at most "
                                          "%4 pixels on each side and %5 million pixels in all.")
                               .arg(name, QString::number(size.width()), QString::number(size.height()),
                                    QString::number(ImageDecoder::maxSide),
                                    QString::number(ImageDecoder::maxPixels / 1000000)));
    }
    return ImportError(
        QStringLiteral("The file “%1” couldn't be opened because it isn't a picture that Quorvel can read.").arg(name));
}

} // namespace

AssetImporter::AssetImporter(QString assetsFolder, QString fontsFolder, Converter converter)
    : m_assetsFolder(std::move(assetsFolder)), m_fontsFolder(std::move(fontsFolder)), m_converter(std::move(converter))
{ }

QString AssetImporter::newIdentifier(const QString &extension)
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.') + extension;
}

void AssetImporter::copyInto(const QString &sourcePath, const QString &destination) const
{
    // An empty string means success; anything else is the reason to show.
    const QString reason = StoreFiles::copy(sourcePath, destination);
    if (reason.isEmpty())
        return;
    throw ImportError(
        QStringLiteral("“%1” couldn't be copied into the assets folder (%2).").arg(fileName(sourcePath), reason));
}

QString AssetImporter::importImage(const QString &sourcePath) const
{
    // Looked at, not opened: a decoder would wait on a FIFO for ever and read
    // a device without end.
    const files::FileKind kind = files::fileKindFollowingLinks(sourcePath);
    // A missing file passes this check and is left to the steps below, so it is not reported as an
    // irregular file.
    if (kind != files::FileKind::regular && kind != files::FileKind::missing) {
        throw ImportError(QStringLiteral("\u201C%1\u201D couldn\u2019t be added because it isn\u2019t a regular file.")
                              .arg(fileName(sourcePath)));
    }
    const QString extension = lowerExtension(sourcePath);
    ImageDecoder decoder(sourcePath);
    const bool multiFrame = decoder.frameCount() >= 2;
    // A one-frame "photo.jpg" is stored as ".png", while a two-frame "clip.webp" is copied and
    // keeps ".webp", because writing a PNG would keep its first frame only.
    const bool unchanged = extension == QLatin1String("png") || extension == QLatin1String("gif") || multiFrame;
    const QString id = newIdentifier(unchanged && !extension.isEmpty() ? extension : QStringLiteral("png"));
    const QString destination = QDir(m_assetsFolder).filePath(id);
    if (unchanged) {
        // Even a copy is refused when its pictures could never be decoded.
        if (!decoder.fitsBounds())
            throw pictureError(fileName(sourcePath), decoder);
        copyInto(sourcePath, destination);
        return id;
    }
    const auto frame = decoder.frame(0);
    if (!frame)
        throw pictureError(fileName(sourcePath), decoder);
    writePNG(frame->image, destination);
    return id;
}

QFuture<ImportedVideo> AssetImporter::importVideo(const QString &sourcePath, ProgressCallback progress,
                                                  CancelCheck cancelled) const
{
    const QString extension = lowerExtension(sourcePath);
    const bool converted = extension == QLatin1String("webm") || extension == QLatin1String("mkv");
    // A copy keeps the source's extension; a conversion is named once the
    // converter knows what it writes.
    QString copyID;
    if (!converted) {
        copyID = newIdentifier(extension.isEmpty() ? MovieConverter::movieExtension : extension);
        // A copy's name is known already, so it is held on the caller's thread before the detached
        // thread starts. A conversion is held in the destination callback below.
        if (m_hold)
            m_hold(copyID);
    }
    // The thread may outlive this importer, so it gets its own copy of the folder, converter and
    // callbacks.
    const AssetImporter self = *this;
    return runDetached([self, sourcePath, copyID, converted, progress, cancelled]() -> ImportedVideo {
        QString id = copyID;
        const auto pathOf = [&self](const QString &assetID) { return QDir(self.m_assetsFolder).filePath(assetID); };
        // Ends the hold on every way out of the lambda. It refers to id instead of copying it
        // because a conversion fills id in later, and it is declared after id so that id still
        // exists when the destructor runs. On failure the catch block removes the file before the
        // hold ends. An empty id was never held.
        struct Release {
            const AssetImporter &importer;
            const QString &id;
            ~Release()
            {
                if (importer.m_release && !id.isEmpty())
                    importer.m_release(id);
            }
        } release{self, id};
        try {
            if (converted) {
                // Called on the conversion's thread while this one waits for it.
                const auto destination = [&](const QString &movieExtension) {
                    id = newIdentifier(movieExtension);
                    if (self.m_hold)
                        self.m_hold(id);
                    return pathOf(id);
                };
                QFuture<QSize> conversion = self.m_converter(sourcePath, destination, progress, cancelled);
                // Blocks until the conversion ends, which keeps the locals that destination
                // captured by reference alive, and rethrows a conversion's exception into the
                // catch block below.
                const QSize size = conversion.result();
                QFile::setPermissions(pathOf(id), StoreFiles::ownerOnly);
                return ImportedVideo{id, size};
            }
            self.copyInto(sourcePath, pathOf(id));
            return ImportedVideo{id, VideoProbe::displaySize(pathOf(id))};
        } catch (...) {
            // id is still empty when a conversion failed before asking for a destination, so there
            // is no file to remove.
            if (!id.isEmpty())
                QFile::remove(pathOf(id));
            throw;
        }
    });
}

void AssetImporter::setAssetHold(AssetHold hold, AssetHold release)
{
    m_hold = std::move(hold);
    m_release = std::move(release);
}

// When "Foo.ttf" is taken by other bytes, the loop tries "Foo-2.ttf", then "Foo-3.ttf", and gives
// up after "Foo-999.ttf".
bool AssetImporter::installFont(const QString &sourcePath) const
{
    const QFileInfo source(sourcePath);
    const QString base = source.completeBaseName(), suffix = source.suffix();
    QDir fonts(m_fontsFolder);
    // The first free name, or the name that already holds these same bytes.
    for (int n = 1; n < 1000; ++n) {
        QString name = source.fileName();
        // Built without markers: a font's own name may hold "%1".
        if (n > 1)
            name = base + QLatin1Char('-') + QString::number(n)
                + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        const QString destination = fonts.filePath(name);
        if (!QFileInfo::exists(destination)) {
            if (!StoreFiles::copy(sourcePath, destination).isEmpty())
                return false;
            if (FontRegistry::registerFontFile(destination))
                return true;
            QFile::remove(destination); // not a font this process can use
            return false;
        }
        // The stored file is reused without copying. The registry answers false for a file it has
        // already registered, so installing the same font again in one process gives false.
        if (sameBytes(sourcePath, destination))
            return FontRegistry::registerFontFile(destination);
    }
    return false;
}

void AssetImporter::registerInstalledFonts() const
{
    const QFileInfoList entries
        = QDir(m_fontsFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // The result of each registration is ignored, so one file that holds no font doesn't stop the
    // others.
    for (const QFileInfo &entry : entries) {
        if (fontExtensions().contains(entry.suffix().toLower()))
            FontRegistry::registerFontFile(entry.filePath());
    }
}

} // namespace quorvel
