#pragma once

#include "Quorvel/store/WebMConversion.h"

#include <QFuture>
#include <QSize>
#include <QString>

#include <functional>

namespace quorvel {

struct ImportedVideo {
    QString assetID;
    QSize size;
};

// Brings outside pictures, videos and fonts into the store's "Assets" and
// "Fonts" folders. Pictures and videos get new asset identifiers (an upper-case
// UUID, a full stop and an extension); the source files are never changed.
class AssetImporter {
public:
    using Converter = std::function<QFuture<QSize>(const QString &source, MovieConverter::Destination destination,
                                                   ProgressCallback progress, CancelCheck cancelled)>;

    AssetImporter(QString assetsFolder, QString fontsFolder, Converter converter = convertWebMToMovieInBackground);

    // PNG, GIF and pictures of two or more frames are copied unchanged; any
    // other picture is stored as a PNG of its first frame, turned upright.
    // Throws ImportError; nothing new is left in "Assets" on failure.
    QString importImage(const QString &sourcePath) const;

    // WebM and Matroska go through the converter (which alone reports
    // progress and asks cancelled, and whose output decides the new
    // identifier's extension); other videos are copied and probed. The new
    // file is removed on failure, and the error reaches the future
    // unchanged.
    QFuture<ImportedVideo> importVideo(const QString &sourcePath, ProgressCallback progress = {},
                                       CancelCheck cancelled = {}) const;

    // Called with a new video's identifier before its file is made (from
    // the conversion's thread for a converted one) and after the import
    // ends, so a sweep meanwhile keeps it.
    using AssetHold = std::function<void(const QString &assetID)>;
    void setAssetHold(AssetHold hold, AssetHold release);

    // Copies the font into "Fonts" and registers it for this process. A file
    // of the same name and bytes is reused; a different font under that name
    // is stored under a free name. False when copying or registering fails.
    bool installFont(const QString &sourcePath) const;

    // Registers every .ttf, .otf and .ttc file directly in "Fonts".
    void registerInstalledFonts() const;

private:
    static QString newIdentifier(const QString &extension);
    void copyInto(const QString &sourcePath, const QString &destination) const;

    QString m_assetsFolder;
    QString m_fontsFolder;
    Converter m_converter;
    AssetHold m_hold;
    AssetHold m_release;
};

} // namespace quorvel
