#pragma once

#include "Quorvel/store/AssetImporter.h"

#include <QImage>
#include <QString>

namespace quorvel {

// What the pack import needs of the template store and the asset library;
// tests hand in a fake. Failures the user reads are ImportError.
class PackAssetStore {
public:
    virtual ~PackAssetStore() = default;

    // A new asset of the picture: PNG, GIF and animations copied, anything
    // else stored as a PNG of its first frame.
    virtual QString importImage(const QString &path) = 0;
    // A new asset of the video, waited for; WebM and Matroska are converted,
    // and a conversion stops with ImportCancelled (keeping nothing) once
    // cancelled answers true.
    virtual ImportedVideo importVideo(const QString &path, const CancelCheck &cancelled) = 0;
    // A new asset identifier "<UUID>.<extension>".
    virtual QString newAssetID(const QString &extension) = 0;
    // Writes the picture as a PNG asset of that identifier.
    virtual void writePNG(const QImage &image, const QString &assetID) = 0;
    // The asset's first frame; a null image when it cannot be decoded.
    virtual QImage image(const QString &assetID) = 0;

    // Keeps an asset from the store's sweep of unused assets until released.
    virtual void holdAsset(const QString &assetID) = 0;
    virtual void releaseAsset(const QString &assetID) = 0;
    // Deletes the asset's file; errors are ignored.
    virtual void removeAsset(const QString &assetID) = 0;

    // Copies a font file into the store's fonts and registers it for this
    // process; false when it cannot be used.
    virtual bool installFont(const QString &path) = 0;
};

} // namespace quorvel
