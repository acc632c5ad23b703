#pragma once

#include "Quorvel/editor/MediaStore.h"

namespace quorvel {

class AssetLibrary;
class TemplateStore;

// The editor's media work on a template store and its asset library: the
// application's own, reached only when first used, unless others are given
// (which outlive this).
class SharedMediaStore final : public MediaStore {
public:
    explicit SharedMediaStore(TemplateStore *store = nullptr, AssetLibrary *library = nullptr);
    static SharedMediaStore &instance();

    QString importImage(const QString &path) override;
    std::optional<QSize> imageSize(const QString &assetID) override;
    QFuture<ImportedVideo> importVideo(const QString &path, ProgressCallback progress) override;

private:
    TemplateStore &store() const;
    AssetLibrary &library() const;

    TemplateStore *m_store;
    AssetLibrary *m_library;
};

} // namespace quorvel
