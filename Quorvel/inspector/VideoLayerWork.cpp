#include "Quorvel/inspector/VideoLayerWork.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/editor/BusyWork.h"
#include "Quorvel/editor/MediaLayers.h"
#include "Quorvel/editor/MediaPanels.h"
#include "Quorvel/editor/MediaStore.h"
#include "Quorvel/inspector/MediaInspectorRules.h"
#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/TemplateStore.h"
#include "Quorvel/store/VideoProbe.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>

#include <memory>

namespace quorvel {

namespace {

// Hands the future's outcome to `done` on the main thread, unless `owner`
// (the model, or its busy work) goes first: the watcher is its child.
template<typename T, typename Done> void whenFinished(QObject &owner, const QFuture<T> &future, Done done)
{
    auto *watcher = new QFutureWatcher<T>(&owner);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, watcher, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        done(watcher->future());
    });
    watcher->setFuture(future);
}

// The video layer behind the lens, if the layer is still there and a video.
std::optional<VideoContent> videoOf(const LayerLens &layer)
{
    const std::optional<Layer> value = layer.read();
    if (!value)
        return std::nullopt;
    if (const auto *video = std::get_if<VideoContent>(&value->content))
        return *video;
    return std::nullopt;
}

} // namespace

VideoLayerWork::SizeLookup VideoLayerWork::standardSizes()
{
    return [](const QString &assetID) -> QFuture<QSize> {
        const std::optional<QString> path = TemplateStore::shared().assetURL(assetID);
        if (!path)
            return QtFuture::makeExceptionalFuture<QSize>(
                std::make_exception_ptr(ImportError(MediaInspectorRules::videoMissing)));
        return videoSize(*path);
    };
}

void VideoLayerWork::replaceVideo(TemplateEdits &model, const LayerLens &layer, const MediaServices &services)
{
    const std::optional<QString> path = services.panels->pickVideoURL();
    if (!path)
        return;
    const QString name = MediaLayers::layerName(*path);
    BusyWork &busy = BusyWork::of(model);
    auto task = std::make_shared<BusyWork::Task>(busy, MediaLayers::startText(name, false));

    // Progress comes from the conversion's thread and hops to the main one,
    // where a report after the end changes nothing.
    const QPointer<BusyWork> work(&busy);
    const BusyWork::TaskID taskID = task->id();
    ProgressCallback progress = [work, taskID, name](double fraction) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [work, taskID, name, fraction] {
                if (work)
                    work->update(taskID, MediaLayers::progressText(name, fraction));
            },
            Qt::QueuedConnection);
    };

    MediaPanels *panels = services.panels;
    QFuture<ImportedVideo> import;
    try {
        import = services.store->importVideo(*path, std::move(progress));
    } catch (...) {
        panels->showError(ImportError::messageOf(std::current_exception()));
        task->end();
        return;
    }
    // With the busy work: should it go (with the model) first, nothing follows.
    whenFinished(busy, import, [layer, task, panels](QFuture<ImportedVideo> future) {
        try {
            future.waitForFinished(); // throws the import's error
            if (future.resultCount() > 0) {
                const ImportedVideo video = future.result();
                // By id, and only while it is still a video layer.
                layer.edit([&video](Layer &value) {
                    if (auto *content = std::get_if<VideoContent>(&value.content))
                        content->assetID = video.assetID;
                });
            }
        } catch (...) {
            panels->showError(ImportError::messageOf(std::current_exception()));
        }
        task->end();
    });
}

void VideoLayerWork::resetToOriginalSize(TemplateEdits &model, const LayerLens &layer, const SizeLookup &sizes)
{
    const std::optional<VideoContent> video = videoOf(layer);
    if (!video || !video->assetID)
        return;
    const QString assetID = *video->assetID;
    whenFinished(model, sizes(assetID), [layer, assetID](QFuture<QSize> future) {
        QSize size;
        try {
            future.waitForFinished();
            if (future.resultCount() == 0)
                return;
            size = future.result();
        } catch (...) {
            return; // a failed probe changes nothing, silently
        }
        layer.edit([&](Layer &value) {
            const auto *content = std::get_if<VideoContent>(&value.content);
            if (content && content->assetID == assetID)
                value.frame = MediaInspectorRules::resizeAroundCentre(value.frame, QSizeF(size));
        });
    });
}

} // namespace quorvel
