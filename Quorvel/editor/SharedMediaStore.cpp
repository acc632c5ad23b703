#include "Quorvel/editor/SharedMediaStore.h"

#include "Quorvel/store/AssetLibrary.h"
#include "Quorvel/store/TemplateStore.h"

namespace quorvel {

SharedMediaStore &SharedMediaStore::instance()
{
    static SharedMediaStore store;
    return store;
}

QString SharedMediaStore::importImage(const QString &path)
{
    return TemplateStore::shared().importImage(path);
}

std::optional<QSize> SharedMediaStore::imageSize(const QString &assetID)
{
    const QImage image = AssetLibrary::shared().image(assetID);
    if (image.isNull())
        return std::nullopt;
    return image.size();
}

QFuture<ImportedVideo> SharedMediaStore::importVideo(const QString &path, ProgressCallback progress)
{
    return TemplateStore::shared().importVideo(path, std::move(progress));
}

} // namespace quorvel
