/*
 * Turns picture and video files into layers, and supplies the extensions, filters and texts for
 * the file panels and the busy display. A picture is imported and measured while the caller waits.
 * A video import runs as a future: a BusyWork task carries its text, progress reports hop to the
 * main thread, and a watcher builds the layer and hands it to a callback. Both paths check for a
 * regular file before the store gets the path, and shrink a layer that is larger than the canvas.
 */
#include "Quorvel/editor/MediaLayers.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/editor/BusyWork.h"
#include "Quorvel/editor/MediaPanels.h"
#include "Quorvel/editor/MediaStore.h"
#include "Quorvel/editor/NewLayers.h"
#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/FileExtensions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>

#include <algorithm>
#include <cmath>

namespace quorvel::MediaLayers {

namespace {

QString lowerExtension(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Pictures in the order the panels list them, then any other picture kind
// the store takes.
QStringList imageExtensionList()
{
    QStringList list{QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("heic"),
                     QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("gif"),  QStringLiteral("webp")};
    QStringList rest;
    for (const QString &extension : imageExtensions()) {
        if (!list.contains(extension))
            rest.append(extension);
    }
    // Sorted so that the panel's order doesn't depend on the order in which imageExtensions()
    // yields them.
    rest.sort();
    return list + rest;
}

QStringList videoExtensionList()
{
    QStringList list{QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("webm")};
    QStringList rest;
    for (const QString &extension : videoExtensions()) {
        if (!list.contains(extension))
            rest.append(extension);
    }
    rest.sort();
    return list + rest;
}

QString notARegularFile(const QString &path)
{
    return QStringLiteral("\u201C%1\u201D couldn\u2019t be added because it isn\u2019t a regular file.")
        .arg(fileName(path));
}

QString notAPicture(const QString &path)
{
    // The store's own words for a file that is no readable picture.
    return QStringLiteral(
               "The file \u201C%1\u201D couldn't be opened because it isn't a picture that Quorvel can read.")
        .arg(fileName(path));
}

Layer mediaLayer(const QString &name, LayerContent content, const LayerFrame &frame)
{
    return Layer(name, std::move(content), frame);
}

} // namespace

// The factor that fits the size into the canvas with its proportions kept, at most 1, so small
// videos aren't enlarged. On a canvas of 1000 by 500, a size of 2000 by 800 gives min(1, 0.5,
// 0.625) = 0.5. Sides below 1 count as 1, which rules out a division by zero.
double videoScale(const QSizeF &size)
{
    return std::min({1.0, NewLayers::canvasWidth / std::max(size.width(), 1.0),
                     NewLayers::canvasHeight / std::max(size.height(), 1.0)});
}

double pictureScale(const QSizeF &size)
{
    // A decoded picture is at least one pixel each way; the guard only keeps
    // a bad size from dividing by zero.
    return std::min({1.0, NewLayers::canvasWidth / std::max(size.width(), 1.0),
                     NewLayers::canvasHeight / std::max(size.height(), 1.0)});
}

// The point is the centre of the frame, not its corner: 400 by 200 at scale 0.5 around (300, 100)
// gives x 200, y 50, width 200, height 100.
LayerFrame place(const QSizeF &size, double scale, const std::optional<QPointF> &point)
{
    const double width = size.width() * scale;
    const double height = size.height() * scale;
    if (!point)
        return NewLayers::centred(width, height);
    return LayerFrame{point->x() - width / 2, point->y() - height / 2, width, height};
}

QString layerName(const QString &path)
{
    // Drops just the last extension: clip.final.mp4 becomes clip.final.
    return QFileInfo(path).completeBaseName();
}

bool isConverting(const QString &path)
{
    const QString extension = lowerExtension(path);
    return extension == QLatin1String("webm") || extension == QLatin1String("mkv");
}

bool isVideo(const QString &path)
{
    return videoExtensions().contains(lowerExtension(path));
}

bool isRegularFile(const QString &path)
{
    // A status query, not a read: a pipe would block the first read forever.
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

Layer imageLayer(const QString &assetID, const QString &name, const QSize &pixelSize,
                 const std::optional<QPointF> &point)
{
    ImageContent content;
    content.assetID = assetID;
    content.fit = ImageFit::fit;
    content.cornerRadius = 0;
    return mediaLayer(name, content, place(QSizeF(pixelSize), pictureScale(QSizeF(pixelSize)), point));
}

Layer videoLayer(const QString &assetID, const QString &name, const QSize &size, const std::optional<QPointF> &point)
{
    VideoContent content;
    content.assetID = assetID;
    content.fit = ImageFit::fit;
    content.cornerRadius = 0;
    content.loop = true;
    return mediaLayer(name, content, place(QSizeF(size), videoScale(QSizeF(size)), point));
}

QString startText(const QString &name, bool converting)
{
    return converting ? QStringLiteral("Converting \u201C%1\u201D\u2026").arg(name)
                      : QStringLiteral("Adding \u201C%1\u201D\u2026").arg(name);
}

QString progressText(const QString &name, double progress)
{
    // NaN has to be caught first: clamp would let it through, and converting it to an integer is
    // undefined. The conversion below truncates, so 0.999 shows as 99%.
    const double percent = std::isfinite(progress) ? std::clamp(progress * 100, 0.0, 100.0) : 0.0;
    // Both values go in with one arg call, so a name that itself contains %2 is left as it is.
    return QStringLiteral("Converting \u201C%1\u201D \u2013 %2%").arg(name, QString::number(qint64(percent)));
}

QString panelMessage(Panel panel)
{
    switch (panel) {
    case Panel::video:
        return QStringLiteral("Choose a video \u2013 MOV, MP4 or WebM");
    case Panel::image:
        return QStringLiteral("Choose an image \u2013 PNG keeps transparency, GIFs stay animated");
    case Panel::media:
        break;
    }
    return QStringLiteral(
        "Choose images or videos \u2013 PNG and GIF keep transparency, WebM and MOV videos with transparency too");
}

QStringList panelExtensions(Panel panel)
{
    switch (panel) {
    case Panel::video:
        return videoExtensionList();
    case Panel::image:
        return imageExtensionList();
    case Panel::media:
        break;
    }
    return imageExtensionList() + videoExtensionList();
}

QString nameFilter(Panel panel)
{
    QStringList patterns;
    // Both spellings, such as *.png and *.PNG, since a dialog may match patterns by case.
    for (const QString &extension : panelExtensions(panel))
        patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    const QString kind = panel == Panel::video ? QStringLiteral("Videos")
        : panel == Panel::image                ? QStringLiteral("Images")
                                               : QStringLiteral("Images and videos");
    return kind + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

ImportedPicture importPicture(const QString &path, MediaStore &store)
{
    if (!isRegularFile(path))
        throw ImportError(notARegularFile(path));
    const QString assetID = store.importImage(path);
    // An asset that then fails to decode stays in the store until the sweep.
    const std::optional<QSize> size = store.imageSize(assetID);
    // isEmpty holds when either side is zero or less, so a picture that gets through is at least 1
    // by 1.
    if (!size || size->isEmpty())
        throw ImportError(notAPicture(path));
    return ImportedPicture{assetID, *size};
}

std::optional<Layer> makeImageLayer(const QString &path, const std::optional<QPointF> &point,
                                    const MediaServices &services)
{
    try {
        const ImportedPicture picture = importPicture(path, *services.store);
        return imageLayer(picture.assetID, layerName(path), picture.pixelSize, point);
    } catch (...) {
        // Whatever the import threw ends here as a message; the caller sees the failure just as a
        // missing layer.
        services.panels->showError(ImportError::messageOf(std::current_exception()));
    }
    return std::nullopt;
}

// Starts the import and returns without waiting for it. If given, done is called during this call
// when the file is refused or the import can't start, otherwise later from the event loop, with no
// layer on failure. If the model's BusyWork is destroyed first, done isn't called.
void makeVideoLayer(const QString &path, const std::optional<QPointF> &point, TemplateEdits &model,
                    const MediaServices &services, VideoLayerDone done)
{
    const QString name = layerName(path);
    if (!isRegularFile(path)) {
        services.panels->showError(notARegularFile(path));
        if (done)
            done(std::nullopt);
        return;
    }
    const bool converting = isConverting(path);
    BusyWork &busy = BusyWork::of(model);
    // Shared with the finished handler, since the task has to outlast this call until the import
    // ends.
    auto task = std::make_shared<BusyWork::Task>(busy, startText(name, converting));

    // Progress may come from any thread: it hops to the main thread, where a
    // report after the end (or after the model) changes nothing.
    const QPointer<BusyWork> work(&busy);
    const BusyWork::TaskID taskID = task->id();
    // Captures the task's id rather than the task, so a callback kept by the store doesn't keep
    // the task alive. Without a conversion the start text simply stays.
    ProgressCallback progress = [work, taskID, name, converting](double fraction) {
        if (!converting)
            return;
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        // Queued even when already on the main thread, so a report made inside importVideo is
        // handled later, from the event loop. Whether the BusyWork still exists is tested there,
        // not on the reporting thread.
        QMetaObject::invokeMethod(
            app,
            [work, taskID, name, fraction] {
                if (work)
                    work->update(taskID, progressText(name, fraction));
            },
            Qt::QueuedConnection);
    };

    QFuture<ImportedVideo> future;
    try {
        future = services.store->importVideo(path, std::move(progress));
    } catch (...) {
        services.panels->showError(ImportError::messageOf(std::current_exception()));
        task->end();
        if (done)
            done(std::nullopt);
        return;
    }

    // The watcher lives with the model: when the model goes, nothing follows.
    auto *watcher = new QFutureWatcher<ImportedVideo>(&busy);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, task, services, name, point, done = std::move(done)] {
                         // Deferred because the watcher is still emitting the signal that runs
                         // this lambda.
                         watcher->deleteLater();
                         QFuture<ImportedVideo> finished = watcher->future();
                         std::optional<Layer> layer;
                         try {
                             // Rethrows the import's failure; a cancelled import has no result.
                             finished.waitForFinished();
                             if (finished.resultCount() > 0) {
                                 const ImportedVideo video = finished.result();
                                 layer = videoLayer(video.assetID, name, video.size, point);
                             }
                         } catch (...) {
                             services.panels->showError(ImportError::messageOf(std::current_exception()));
                         }
                         // Comes after the catch, so success, failure and cancellation all end the
                         // task, and before done gets the layer.
                         task->end();
                         if (done)
                             done(layer);
                     });
    // Set after connecting, so that an import that has already finished can't signal before the
    // handler is attached.
    watcher->setFuture(future);
}

} // namespace quorvel::MediaLayers
