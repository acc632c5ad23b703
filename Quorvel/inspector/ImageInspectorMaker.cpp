#include "Quorvel/inspector/ContentInspectorMakers.h"

#include "Quorvel/editor/MediaPanels.h"
#include "Quorvel/editor/MediaServices.h"
#include "Quorvel/editor/MediaStore.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/ImageInspector.h"
#include "Quorvel/store/AssetLibrary.h"

namespace quorvel {

namespace {

// The editor's own picture panel and store, and the shared asset library.
PictureAccess editorPictures(const MediaServices &services)
{
    PictureAccess access;
    access.choose = [panels = services.panels]() -> std::optional<QString> {
        const QStringList chosen = panels->pickImageURLs(false);
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen.first();
    };
    access.import = [store = services.store](const QString &path) { return store->importImage(path); };
    access.report = [panels = services.panels](const QString &message) { panels->showError(message); };
    access.picture = [](const QString &assetID) { return AssetLibrary::shared().image(assetID); };
    return access;
}

} // namespace

InspectorPart *makeImageInspector(const ContentInspectorContext &context, QWidget *parent)
{
    return new ImageInspector(contentLens<ImageContent>(context.layer), layerField(context.layer).member(&Layer::frame),
                              editorPictures(MediaServices::production()), ImageInspector::standardAnimations(),
                              parent);
}

} // namespace quorvel
