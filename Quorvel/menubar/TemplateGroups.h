#pragma once

#include "Quorvel/controls/ShortcutKeycaps.h"
#include "Quorvel/model/Template.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

// What a tile shows of a saved template.
struct TemplateTile {
    QUuid id;
    QString name;
    // The shortcut in the names users read; none without a shortcut.
    std::optional<ShortcutLabel> shortcut;

    bool operator==(const TemplateTile &) const = default;
};

// One titled group of tiles: the templates in no folder, or one folder's.
// A group is identified by whether it is a folder and by its title, so a
// folder named "" stays apart from the templates in no folder.
struct TemplateGroup {
    bool isFolder = false;
    QString title; // empty for the templates in no folder
    QList<TemplateTile> tiles;

    bool operator==(const TemplateGroup &) const = default;
};

// How the tiles are laid out for a number of saved templates.
enum class TemplateBodyMode {
    empty, // the "no templates yet" text
    grid, // every tile at full height
    scrollingGrid, // a scrolling box of fixed height
};

// How a stored shortcut reads on this desktop (the hot-key centre's names).
using ShortcutNames = std::function<ShortcutLabel(const Hotkey &)>;

// The templates in no folder first (when there are any), then one group per
// folder in the order of the folder's first template; tiles in list order.
// Empty without templates.
QList<TemplateGroup> panelGroups(const QList<Template> &templates, const ShortcutNames &names);
TemplateBodyMode templateBodyMode(qsizetype templateCount);
qsizetype tileCount(const QList<TemplateGroup> &groups);

} // namespace quorvel
