/*
 * Edits a template's layer stack by value: an edit finds the layer, changes a copy of the template
 * and returns that, so the caller's template stays as it was until the result is written back. The
 * layer list runs from back to front, so a higher index is drawn further forward. The functions at
 * the end work on TemplateEdits instead: paste reads the clipboard that copy filled, while
 * copyToTemplate bypasses it.
 */
#include "Quorvel/editor/LayerOps.h"

#include "Quorvel/app/TemplateEdits.h"

#include <algorithm>

namespace quorvel::LayerOps {

std::optional<qsizetype> layerIndex(const Template &tpl, const QUuid &layerID)
{
    for (qsizetype i = 0; i < tpl.layers.size(); ++i) {
        if (tpl.layers[i].id == layerID)
            return i;
    }
    return std::nullopt;
}

std::optional<Layer> layer(const Template &tpl, const QUuid &layerID)
{
    const std::optional<qsizetype> index = layerIndex(tpl, layerID);
    if (!index)
        return std::nullopt;
    return tpl.layers[*index];
}

std::optional<Duplicate> duplicate(const Template &tpl, const QUuid &layerID)
{
    const std::optional<qsizetype> index = layerIndex(tpl, layerID);
    if (!index)
        return std::nullopt;
    Layer copy = tpl.layers[*index];
    copy.id = QUuid::createUuid();
    copy.name += copySuffix;
    copy.frame.x += duplicateOffset;
    copy.frame.y += duplicateOffset;
    Duplicate result{tpl, copy.id};
    // With three layers and index 2 the copy goes in at 3, the end of the list, which insert
    // allows.
    result.tpl.layers.insert(*index + 1, copy);
    return result;
}

double pasteOffsetFor(const Template &target, const QList<Layer> &clipboard)
{
    for (const Layer &pasted : clipboard) {
        for (const Layer &existing : target.layers) {
            // One matching pair is enough: the offset applies to the whole clipboard, so the
            // pasted layers keep their places relative to each other.
            if (pasted.frame == existing.frame)
                return pasteOffset;
        }
    }
    return 0;
}

std::optional<Template> move(const Template &tpl, const QUuid &draggedID, const QUuid &targetID)
{
    if (draggedID == targetID)
        return std::nullopt;
    const std::optional<qsizetype> from = layerIndex(tpl, draggedID);
    const std::optional<qsizetype> to = layerIndex(tpl, targetID);
    if (!from || !to)
        return std::nullopt;
    Template result = tpl;
    const Layer dragged = result.layers.takeAt(*from);
    // The target's place in the shortened list; it is there, since only the
    // dragged layer (another id) was taken out.
    const qsizetype t = *layerIndex(result, targetID);
    // Layers after the dragged one's old position have moved down by one. From [A, B, C, D], A
    // dragged to C finds C at 1 and goes in at 2: [B, C, A, D]. D dragged to B finds B at 1 and
    // goes in there: [A, D, B, C].
    result.layers.insert(*to > *from ? t + 1 : t, dragged);
    return result;
}

std::optional<Template> bringForward(const Template &tpl, const QUuid &layerID)
{
    const std::optional<qsizetype> index = layerIndex(tpl, layerID);
    if (!index || *index + 1 >= tpl.layers.size())
        return std::nullopt;
    Template result = tpl;
    result.layers.swapItemsAt(*index, *index + 1);
    return result;
}

std::optional<Template> sendBackward(const Template &tpl, const QUuid &layerID)
{
    const std::optional<qsizetype> index = layerIndex(tpl, layerID);
    if (!index || *index < 1)
        return std::nullopt;
    Template result = tpl;
    result.layers.swapItemsAt(*index, *index - 1);
    return result;
}

std::optional<Template> remove(const Template &tpl, const QUuid &layerID)
{
    Template result = tpl;
    // Takes out duplicates of the id as well, where the other edits touch just the first match.
    const qsizetype removed = result.layers.removeIf([&layerID](const Layer &l) { return l.id == layerID; });
    if (removed == 0)
        return std::nullopt;
    return result;
}

std::optional<Template> nudge(const Template &tpl, const QUuid &layerID, double dx, double dy)
{
    const std::optional<qsizetype> index = layerIndex(tpl, layerID);
    if (!index)
        return std::nullopt;
    Template result = tpl;
    result.layers[*index].frame.x += dx;
    result.layers[*index].frame.y += dy;
    return result;
}

std::optional<Template> toggleHidden(const Template &tpl, const QUuid &layerID)
{
    const std::optional<qsizetype> index = layerIndex(tpl, layerID);
    if (!index)
        return std::nullopt;
    Template result = tpl;
    result.layers[*index].isHidden = !result.layers[*index].isHidden;
    return result;
}

bool CopyTargets::isEmpty() const
{
    // Folders without targets stay listed, so a filled folder list doesn't yet mean there is a
    // target. With no folders all_of is true and loose alone decides.
    return loose.isEmpty()
        && std::all_of(folders.cbegin(), folders.cend(), [](const CopyTargetFolder &f) { return f.targets.isEmpty(); });
}

CopyTargets copyTargets(const QList<Template> &saved, const QUuid &openTemplateID, const QStringList &folderNames)
{
    // The pointers lead into saved, which must stay unchanged until the result is built.
    QList<const Template *> targets;
    for (const Template &tpl : saved) {
        if (tpl.id != openTemplateID && !tpl.libraryID)
            targets.append(&tpl);
    }
    CopyTargets result;
    for (const Template *tpl : targets) {
        if (!tpl->folder)
            result.loose.append({tpl->id, tpl->name});
    }
    for (const QString &folder : folderNames) {
        CopyTargetFolder group{folder, {}};
        for (const Template *tpl : targets) {
            // A template whose folder is missing from folderNames lands in no group, and not in
            // loose either.
            if (tpl->folder == folder)
                group.targets.append({tpl->id, tpl->name});
        }
        result.folders.append(group);
    }
    return result;
}

void copy(TemplateEdits &model, const Layer &layer)
{
    model.setLayerClipboard({layer});
}

QList<QUuid> paste(TemplateEdits &model, const QUuid &templateID)
{
    // One reading of the clipboard serves both the offset and the added layers, so the two match.
    const QList<Layer> clipboard = model.layerClipboard();
    if (clipboard.isEmpty())
        return {};
    const std::optional<Template> target = model.editableTemplate(templateID);
    if (!target)
        return {};
    return model.addLayers(clipboard, templateID, AddLayersOptions{pasteOffsetFor(*target, clipboard), true});
}

QList<QUuid> copyToTemplate(TemplateEdits &model, const Layer &layer, const QUuid &targetID)
{
    return model.addLayers({layer}, targetID, AddLayersOptions{0, false});
}

} // namespace quorvel::LayerOps
