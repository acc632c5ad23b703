#pragma once

#include "Quorvel/app/LayerLens.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/InspectorPart.h"
#include "tests/inspector/InspectorRig.h"

#include <QBoxLayout>

namespace quorvel::testing {

// The inspector rig with an editor shown in a window and refreshed after
// every change of the drafts, as the inspector column refreshes its parts.
struct EditorHost {
    InspectorRig rig;
    QWidget window;

    EditorHost()
    {
        new QVBoxLayout(&window);
        window.resize(300, 900);
    }

    LayerLens layer(const QString &name) { return LayerLens(rig.model(), rig.show.id, rig.layerID(name)); }
    FieldLens<ShapeContent> bar() { return contentLens<ShapeContent>(layer(QStringLiteral("Bar"))); }
    FieldLens<TextContent> name() { return contentLens<TextContent>(layer(QStringLiteral("Name"))); }

    ShapeContent barContent() { return *bar().read(); }
    TextContent nameContent() { return *name().read(); }

    // Sets a part of a layer as an edit made elsewhere, then lets the undo
    // grouping time pass so the next edit is a step of its own.
    void setBar(const std::function<void(ShapeContent &)> &change)
    {
        bar().edit(change);
        rig.pause();
    }
    void setName(const std::function<void(TextContent &)> &change)
    {
        name().edit(change);
        rig.pause();
    }

    template<typename Part> Part *show(Part *part)
    {
        window.layout()->addWidget(part);
        QObject::connect(&rig.model(), &AppModel::draftsChanged, part, &InspectorPart::refresh);
        window.show();
        return part;
    }

    bool canUndo() { return rig.model().canUndo(rig.show.id); }
    void undo() { rig.model().undo(rig.show.id); }
};

} // namespace quorvel::testing
