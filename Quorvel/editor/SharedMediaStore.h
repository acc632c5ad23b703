#pragma once

#include "Quorvel/editor/MediaStore.h"

namespace quorvel {

// The application's own store and asset library, reached only when first
// used.
class SharedMediaStore final : public MediaStore {
public:
    static SharedMediaStore &instance();

    QString importImage(const QString &path) override;
    std::optional<QSize> imageSize(const QString &assetID) override;
    QFuture<ImportedVideo> importVideo(const QString &path, ProgressCallback progress) override;
};

} // namespace quorvel
