#pragma once

#include "Quorvel/store/AssetImporter.h"

#include <QFuture>
#include <QSize>
#include <QString>

#include <optional>

namespace quorvel {

// What the editor needs of the template store and the asset library to turn
// files into layers; tests hand in a fake. Failures the user reads are
// ImportError. Main thread, except the progress callback.
class MediaStore {
public:
    virtual ~MediaStore() = default;

    // A new picture asset from the file; throws ImportError.
    virtual QString importImage(const QString &path) = 0;
    // The decoded picture's pixel size (turned upright); none when the asset
    // cannot be decoded.
    virtual std::optional<QSize> imageSize(const QString &assetID) = 0;
    // A new video asset, copied or (WebM, Matroska) converted off the main
    // thread; the future fails with the import's error. Progress of a
    // conversion may be reported from any thread.
    virtual QFuture<ImportedVideo> importVideo(const QString &path, ProgressCallback progress) = 0;
};

} // namespace quorvel
