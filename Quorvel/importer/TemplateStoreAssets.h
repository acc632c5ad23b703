/*
 * Adapts a template store and an asset library to the interface through which a pack import saves,
 * holds and removes its assets, so that import code needs to know neither of them.
 */
#pragma once

#include "Quorvel/importer/PackAssetStore.h"

namespace quorvel {

class AssetLibrary;
class TemplateStore;

// The pack import's assets in a real template store, pictures decoded by its
// asset library.
class TemplateStoreAssets final : public PackAssetStore {
public:
    // Both arguments are kept as references and not owned, so they must outlive this object.
    TemplateStoreAssets(TemplateStore &store, AssetLibrary &library) : m_store(store), m_library(library) { }

    QString importImage(const QString &path) override;
    ImportedVideo importVideo(const QString &path, const CancelCheck &cancelled) override;
    QString newAssetID(const QString &extension) override;
    void writePNG(const QImage &image, const QString &assetID) override;
    QImage image(const QString &assetID) override;
    void holdAsset(const QString &assetID) override;
    void releaseAsset(const QString &assetID) override;
    void removeAsset(const QString &assetID) override;
    bool installFont(const QString &path) override;

private:
    TemplateStore &m_store;
    AssetLibrary &m_library;
};

} // namespace quorvel
