/*
 * Forwards the editor's media calls to a template store and an asset library, looking up the
 * shared ones on each call when none were given.
 */
#include "Quorvel/editor/SharedMediaStore.h"

#include "Quorvel/store/AssetLibrary.h"
#include "Quorvel/store/TemplateStore.h"

namespace quorvel {

SharedMediaStore::SharedMediaStore(TemplateStore *store, AssetLibrary *library) : m_store(store), m_library(library)
{ }

SharedMediaStore &SharedMediaStore::instance()
{
    // Built on the first call with null pointers, so making it does not yet touch the shared store
    // or library.
    static SharedMediaStore store;
    return store;
}

TemplateStore &SharedMediaStore::store() const
{
    return m_store ? *m_store : TemplateStore::shared();
}

AssetLibrary &SharedMediaStore::library() const
{
    return m_library ? *m_library : AssetLibrary::shared();
}

QString SharedMediaStore::importImage(const QString &path)
{
    return store().importImage(path);
}

std::optional<QSize> SharedMediaStore::imageSize(const QString &assetID)
{
    // The size comes from the decoded image itself; a null image means that decoding failed.
    const QImage image = library().image(assetID);
    if (image.isNull())
        return std::nullopt;
    return image.size();
}

QFuture<ImportedVideo> SharedMediaStore::importVideo(const QString &path, ProgressCallback progress)
{
    return store().importVideo(path, std::move(progress));
}

} // namespace quorvel
