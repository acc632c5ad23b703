#pragma once

#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/inspector/PictureAccess.h"
#include "Quorvel/model/ImportError.h"
#include "tests/app/AppModelRig.h"

#include <memory>

namespace quorvel::testing {

inline Layer layerOf(const QString &name, LayerContent content, LayerFrame frame = {100, 200, 300, 150})
{
    return Layer(name, std::move(content), frame);
}

// One layer of every kind, drawn in this order (the webcam behind all).
inline QList<Layer> everyKind()
{
    return {layerOf(QStringLiteral("Webcam"), CameraContent{}), layerOf(QStringLiteral("Bar"), ShapeContent{}),
            layerOf(QStringLiteral("Name"), TextContent{}),     layerOf(QStringLiteral("Logo"), ImageContent{}),
            layerOf(QStringLiteral("News"), TickerContent{}),   layerOf(QStringLiteral("Time"), ClockContent{}),
            layerOf(QStringLiteral("Clip"), VideoContent{})};
}

// A picture panel and store that do what a test tells them.
struct FakePictures {
    std::optional<QString> chosen; // none: the panel is cancelled
    std::optional<QString> failure; // the import's error message
    QString nextAssetID = QStringLiteral("picked.png");
    int panels = 0;
    QStringList imported;
    QStringList reports;

    PictureAccess access()
    {
        PictureAccess a;
        a.choose = [this] {
            ++panels;
            return chosen;
        };
        a.import = [this](const QString &path) -> QString {
            if (failure)
                throw ImportError(*failure);
            imported << path;
            return nextAssetID;
        };
        a.report = [this](const QString &message) { reports << message; };
        a.picture = [](const QString &) { return QImage(); };
        return a;
    }
};

// The application model started on user templates and a built-in one, with
// the editor's selection of the open template.
struct InspectorRig {
    InspectorRig()
    {
        show = named(QStringLiteral("Evening Show"));
        show.layers = everyKind();
        show.hotkey = Hotkey{18, 0x100 | 0x800, QStringLiteral("\u2325\u23181")};
        other = named(QStringLiteral("Morning Call"));
        other.hotkey = Hotkey{96, 0, QStringLiteral("F5")};
        guest = named(QStringLiteral("Guest"));
        guest.folder = QStringLiteral("Interviews");
        builtIn = Template(QStringLiteral("Lower Third"));
        builtIn.libraryID = QStringLiteral("lower-third");
        builtIn.layers = {layerOf(QStringLiteral("Title"), TextContent{})};
        storeTemplates(app.fakes, {show, other, builtIn, guest});
        app.started();
        selection = std::make_unique<EditorSelection>(
            [model = app.model.get()](const QUuid &id) { return model->savedTemplate(id); });
        selection->openTemplate(show.id);
    }

    AppModel &model() { return *app.model; }
    Template editable(const QUuid &id) { return *app.model->editableTemplate(id); }
    Template editable() { return editable(show.id); }
    QUuid layerID(const QString &name) { return layerNamed(editable(), name).id; }
    static const Layer &layerNamed(const Template &tpl, const QString &name)
    {
        for (const Layer &layer : tpl.layers)
            if (layer.name == name)
                return layer;
        qFatal("no layer %s", qPrintable(name));
    }
    // An edit made elsewhere (the canvas, the keys).
    void editElsewhere(const std::function<void(Template &)> &change, const QUuid &id = {})
    {
        Template edited = editable(id.isNull() ? show.id : id);
        change(edited);
        app.model->recordEdit(edited);
    }
    // Past the time within which edits join one undo step.
    void pause() { app.advance(1); }

    AppModelRig app;
    std::unique_ptr<EditorSelection> selection;
    Template show;
    Template other;
    Template builtIn;
    Template guest;
    FakePictures pictures;
};

inline QStringList layerNames(const Template &tpl)
{
    QStringList names;
    for (const Layer &layer : tpl.layers)
        names << layer.name;
    return names;
}

} // namespace quorvel::testing
