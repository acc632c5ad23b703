#pragma once

#include "Quorvel/app/AppModel.h"
#include "Quorvel/controls/TemplateBinding.h"
#include "Quorvel/editor/EditorCommands.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/EditorWindow.h"
#include "Quorvel/editor/MediaPanels.h"
#include "Quorvel/editor/MediaStore.h"
#include "Quorvel/editor/TemplateEditor.h"
#include "Quorvel/model/ImportError.h"
#include "tests/app/AppModelRig.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>

namespace quorvel::testing {

// A store whose pictures are scripted by file name and whose videos finish
// (or fail, or report progress) when the test says.
class FakeMediaStore final : public MediaStore {
public:
    struct Video {
        QString name;
        std::shared_ptr<QPromise<ImportedVideo>> promise;
        ProgressCallback progress;
    };

    // Pictures that import, by file name, with their decoded size; any other
    // file fails to import.
    QHash<QString, QSize> pictures;
    // Pictures that import but do not decode.
    QSet<QString> undecodable;
    // "image <file>", "video <file>" in the order asked.
    QStringList calls;
    QList<Video> videos;

    QString importImage(const QString &path) override
    {
        const QString name = QFileInfo(path).fileName();
        calls << QStringLiteral("image ") + name;
        if (!pictures.contains(name) && !undecodable.contains(name))
            throw ImportError(QStringLiteral("\u201C%1\u201D isn\u2019t a picture.").arg(name));
        return QStringLiteral("IMG-") + name;
    }
    std::optional<QSize> imageSize(const QString &assetID) override
    {
        const QString name = assetID.mid(4);
        if (undecodable.contains(name))
            return std::nullopt;
        return pictures.value(name);
    }
    QFuture<ImportedVideo> importVideo(const QString &path, ProgressCallback progress) override
    {
        const QString name = QFileInfo(path).fileName();
        calls << QStringLiteral("video ") + name;
        auto promise = std::make_shared<QPromise<ImportedVideo>>();
        promise->start();
        videos.append({name, promise, std::move(progress)});
        return promise->future();
    }

    void finishVideo(int index, QSize size)
    {
        Video &video = videos[index];
        video.promise->addResult(ImportedVideo{QStringLiteral("VID-") + video.name, size});
        video.promise->finish();
    }
    void failVideo(int index, const QString &message)
    {
        Video &video = videos[index];
        video.promise->setException(std::make_exception_ptr(ImportError(message)));
        video.promise->finish();
    }
    // Reported from the import's own thread.
    void reportProgress(int index, double fraction)
    {
        ProgressCallback progress = videos[index].progress;
        std::thread([progress, fraction] { progress(fraction); }).join();
    }
};

// Panels answered by the test; alerts are collected.
class FakeMediaPanels final : public MediaPanels {
public:
    QStringList media;
    QStringList images;
    std::optional<QString> video;
    QStringList errors;
    QStringList asked; // "media", "image", "video" with ", several" when allowed

    std::optional<QString> pickVideoURL() override
    {
        asked << QStringLiteral("video");
        return video;
    }
    QStringList pickImageURLs(bool allowsMultiple) override
    {
        asked << QStringLiteral("image") + (allowsMultiple ? QStringLiteral(", several") : QString());
        return images;
    }
    QStringList pickMediaURLs(bool allowsMultiple) override
    {
        asked << QStringLiteral("media") + (allowsMultiple ? QStringLiteral(", several") : QString());
        return media;
    }
    void showError(const QString &message) override { errors << message; }
};

// The editor window over a started model on fakes, with fake media, the
// first template open.
struct EditorRig {
    FakeMediaStore mediaStore;
    FakeMediaPanels panels;
    QTemporaryDir files;
    AppModelRig app;
    QList<Template> stored;
    std::unique_ptr<EditorWindow> window;

    explicit EditorRig(QList<Template> templates, std::optional<int> live = std::nullopt) : stored(std::move(templates))
    {
        storeTemplates(app.fakes, stored);
        if (live)
            app.fakes.settings.setString(AppSettingsKeys::activeTemplateID,
                                         stored[*live].id.toString(QUuid::WithoutBraces));
        app.started();
        window = std::make_unique<EditorWindow>(*app.model, app.fakes.settings, app.fakes.scheduler);
        window->setMediaServices(MediaServices{&mediaStore, &panels});
        if (!stored.isEmpty())
            window->selection().openTemplate(stored.first().id);
    }
    ~EditorRig() { window.reset(); }

    AppModel &model() { return *app.model; }
    EditorSelection &selection() { return window->selection(); }
    TemplateEditor &editor() { return *window->templateEditor(); }
    EditorCommands &commands() { return editor().commands(); }
    QUuid id(int index) const { return stored[index].id; }
    Template current(int index = 0) { return *model().editableTemplate(stored[index].id); }
    QStringList layerNames(int index = 0)
    {
        QStringList names;
        for (const Layer &layer : current(index).layers)
            names << layer.name;
        return names;
    }
    std::optional<QString> selectedLayerName(int index = 0)
    {
        const std::optional<QUuid> selected = selection().selectedLayerID();
        if (!selected)
            return std::nullopt;
        for (const Layer &layer : current(index).layers) {
            if (layer.id == *selected)
                return layer.name;
        }
        return QStringLiteral("?");
    }

    // An existing file of that name (its bytes do not matter to the fakes).
    QString file(const QString &name)
    {
        const QString path = QDir(files.path()).filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
        return path;
    }

    // Shown and active, so keys reach the window.
    bool show()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowActive(window.get());
    }
};

// A user template of named shapes, each with a frame of its own.
inline Template shapes(const QString &name, const QStringList &layers)
{
    Template tpl(name);
    tpl.libraryID.reset();
    double x = 0;
    for (const QString &layer : layers) {
        tpl.layers << Layer(layer, ShapeContent{}, LayerFrame{x, 100, 200, 100});
        x += 300;
    }
    return tpl;
}

} // namespace quorvel::testing
