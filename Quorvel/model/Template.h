#pragma once

#include "Quorvel/model/Hotkey.h"
#include "Quorvel/model/Layer.h"
#include "Quorvel/model/TemplateBackground.h"

namespace quorvel {

// One overlay design, identified by its id. Layers are drawn in list order,
// later ones on top.
struct Template {
    QUuid id = QUuid::createUuid();
    QString name;
    QList<Layer> layers;
    std::optional<Hotkey> hotkey;
    double transitionDuration = 0.4;
    std::optional<QString> libraryID;
    std::optional<TemplateBackground> background;
    std::optional<QString> folder;

    Template() = default;
    explicit Template(QString name) : name(std::move(name)) { }

    bool operator==(const Template &) const = default;
    void hashInto(Hasher &h) const
    {
        h.addAll(id, name, layers, hotkey, transitionDuration, libraryID, background, folder);
    }

    // Asset ids of image and video layers in order (hidden ones and repeats
    // included), then the background's asset whatever its kind.
    QStringList assetIDs() const;

    // A copy for a new, separate template: new ids for it and its layers,
    // " Copy" appended to the name, no shortcut, not a library template.
    Template duplicated() const;

    // The four oldest built-in templates, built afresh on every call.
    static QList<Template> samples();
};

} // namespace quorvel
