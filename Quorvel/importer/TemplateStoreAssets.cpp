/*
 * Carries out a pack import's asset operations on a template store, leaving the decoding of
 * pictures to the asset library. Calls that work on an asset's file, writePNG and removeAsset,
 * first ask the store for the path behind the ID. An ID without a path makes writePNG throw, while
 * removeAsset does nothing.
 */
#include "Quorvel/importer/TemplateStoreAssets.h"

#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/AssetLibrary.h"
#include "Quorvel/store/PngWriter.h"
#include "Quorvel/store/TemplateStore.h"

#include <QFile>

namespace quorvel {

QString TemplateStoreAssets::importImage(const QString &path)
{
    return m_store.importImage(path);
}

// Blocks the calling thread until the import ends, because result() waits for the future.
ImportedVideo TemplateStoreAssets::importVideo(const QString &path, const CancelCheck &cancelled)
{
    // The store's own error (or the cancellation) reaches us unchanged
    // through the future.
    return m_store.importVideo(path, {}, cancelled).result();
}

QString TemplateStoreAssets::newAssetID(const QString &extension)
{
    return TemplateStore::newAssetID(extension);
}

void TemplateStoreAssets::writePNG(const QImage &image, const QString &assetID)
{
    const auto path = m_store.assetFilePath(assetID);
    if (!path)
        throw ImportError(QStringLiteral("The picture couldn't be saved as “%1” (not a file name).").arg(assetID));
    // The namespace is spelled out because a plain writePNG would find this member function
    // instead.
    quorvel::writePNG(image, *path);
}

QImage TemplateStoreAssets::image(const QString &assetID)
{
    return m_library.image(assetID);
}

void TemplateStoreAssets::holdAsset(const QString &assetID)
{
    m_store.holdAsset(assetID);
}

void TemplateStoreAssets::releaseAsset(const QString &assetID)
{
    m_store.releaseAsset(assetID);
}

void TemplateStoreAssets::removeAsset(const QString &assetID)
{
    if (const auto path = m_store.assetFilePath(assetID))
        QFile::remove(*path);
}

bool TemplateStoreAssets::installFont(const QString &path)
{
    return m_store.installFont(path);
}

} // namespace quorvel
