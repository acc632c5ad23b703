#pragma once

#include "Quorvel/model/Template.h"

#include <QList>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace quorvel {

class TemplateEdits;

// The layer operations that the key commands and the inspector's layer list
// share. The template functions are pure: they take the template as it is
// now (read through the editor's binding) and return the changed template to
// write back, or none when there is nothing to change. Layers are always
// found by id, the first layer with that id when several have it.
namespace LayerOps {

// Duplicates and pastes of an equal frame move by this on both axes.
inline constexpr double duplicateOffset = 30;
inline constexpr double pasteOffset = 30;
// Appended to a duplicate's name.
inline const QString copySuffix = QStringLiteral(" Copy");

// The position of the first layer with the id.
std::optional<qsizetype> layerIndex(const Template &tpl, const QUuid &layerID);
// The first layer with the id.
std::optional<Layer> layer(const Template &tpl, const QUuid &layerID);

struct Duplicate {
    Template tpl;
    QUuid copyID;
};
// A copy of the layer with a new id, its name followed by " Copy" and its
// frame moved by 30 right and 30 down, inserted directly in front of it
// (one position higher in the drawing order). None when no layer has the id.
std::optional<Duplicate> duplicate(const Template &tpl, const QUuid &layerID);

// The offset a paste of the clipboard into the template gets: 30 when any
// clipboard layer's frame equals any template layer's frame exactly (hidden
// layers included; ids are not compared), else 0.
double pasteOffsetFor(const Template &target, const QList<Layer> &clipboard);

// Moves the dragged layer to the target layer's position: a layer that lay
// behind the target ends just in front of it, one that lay in front just
// behind it. None when the ids are equal or either layer is missing.
std::optional<Template> move(const Template &tpl, const QUuid &draggedID, const QUuid &targetID);
// Swaps the layer with the next one in drawing order (forward) or the
// previous one (backward). None at the end of the stack or for a missing
// layer.
std::optional<Template> bringForward(const Template &tpl, const QUuid &layerID);
std::optional<Template> sendBackward(const Template &tpl, const QUuid &layerID);
// Removes every layer with the id. None when no layer has it.
std::optional<Template> remove(const Template &tpl, const QUuid &layerID);
// Moves the first layer with the id by (dx, dy), unclamped, hidden layers
// too. None for a missing layer.
std::optional<Template> nudge(const Template &tpl, const QUuid &layerID, double dx, double dy);
// Flips whether the layer is hidden. None for a missing layer.
std::optional<Template> toggleHidden(const Template &tpl, const QUuid &layerID);

// Where "Copy to Template" may copy a layer: the saved user templates other
// than the open one, those without a folder first, then one group per
// folder name (a folder without targets is still listed, empty).
struct CopyTarget {
    QUuid id;
    QString name;
    bool operator==(const CopyTarget &) const = default;
};
struct CopyTargetFolder {
    QString name;
    QList<CopyTarget> targets;
    bool operator==(const CopyTargetFolder &) const = default;
};
struct CopyTargets {
    QList<CopyTarget> loose;
    QList<CopyTargetFolder> folders;
    // No target at all: the submenu is disabled.
    bool isEmpty() const;
    bool operator==(const CopyTargets &) const = default;
};
// `saved` in list order; `folderNames` as TemplateEdits::folderNames gives them.
CopyTargets copyTargets(const QList<Template> &saved, const QUuid &openTemplateID, const QStringList &folderNames);

// Operations on the model, main thread.
//
// The clipboard becomes that one layer, whole.
void copy(TemplateEdits &model, const Layer &layer);
// Adds copies of the clipboard's layers to the template as one undoable edit,
// offset by pasteOffsetFor against its editable version; a webcam layer is
// left out when the template has one. The ids added, in clipboard order
// (empty when nothing was added or the clipboard is empty).
QList<QUuid> paste(TemplateEdits &model, const QUuid &templateID);
// Adds a copy of the layer to another template at its own position, without
// an undo step of the open template. The ids added (empty for a webcam layer
// that the target already has).
QList<QUuid> copyToTemplate(TemplateEdits &model, const Layer &layer, const QUuid &targetID);

} // namespace LayerOps

} // namespace quorvel
