/*
 * Supplies the wording of the two cards and carries out their edits on the model. It keeps no
 * state: each function works from the templates, ids and counts handed in. Adding passes the
 * layers to the model's `addLayers` in one call, whether they come from one template or several;
 * deleting changes the selection first and the template list second.
 */
#include "Quorvel/editor/sidebar/TemplateCardRules.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/editor/EditorSelection.h"

namespace quorvel {

QString TemplateCardRules::layerSummary(const Template &tpl)
{
    QString summary = tpl.layers.size() == 1 ? QStringLiteral("1 layer")
                                             : QString::number(tpl.layers.size()) + QStringLiteral(" layers");
    // Three layers in the folder "News" give "3 layers · News"; no layers and no folder give "0
    // layers".
    if (tpl.folder)
        summary += QStringLiteral(" \u00B7 ") + *tpl.folder;
    return summary;
}

QString TemplateCardRules::addToTitle(const QString &prefix, const QString &targetName)
{
    // The prefixes below already hold the opening quotation mark, so just the closing one is added
    // here.
    return prefix + targetName + QStringLiteral("\u201D");
}

QString TemplateCardRules::addToPrefix()
{
    return QStringLiteral("Add to \u201C");
}

QString TemplateCardRules::addAllToPrefix()
{
    return QStringLiteral("Add All to \u201C");
}

QString TemplateCardRules::thumbnailHelp(const QString &targetName)
{
    return QStringLiteral("Drag onto the canvas to add these layers to \u201C") + targetName + QStringLiteral("\u201D");
}

bool TemplateCardRules::needsAnimation(const Template &tpl, double appeared, double now,
                                       const CanvasRedraw::FrameCount &frameCount)
{
    // The canvas's own rule without a drag or a camera picture.
    return CanvasRedraw::needsRedraw(tpl, false, false, appeared, now, frameCount);
}

QList<QUuid> TemplateCardRules::addToTarget(TemplateEdits &model, const Template &previewed, const QUuid &targetID)
{
    // Takes the layers as passed in, with no look at drafts, unlike adding a whole selection.
    return model.addLayers(previewed.layers, targetID, AddLayersOptions{0, true});
}

QString TemplateCardRules::selectionTitle(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" templates selected");
}

QString TemplateCardRules::selectionHint()
{
    return QStringLiteral("Ctrl-click or Shift-click in the list to change the selection.");
}

QString TemplateCardRules::deleteTitle(qsizetype count)
{
    return QStringLiteral("Delete ") + QString::number(count) + QStringLiteral(" templates?");
}

QString TemplateCardRules::deleteButtonTitle(qsizetype count)
{
    return QStringLiteral("Delete ") + QString::number(count) + QStringLiteral(" Templates");
}

QString TemplateCardRules::deleteMessage(const QSet<QUuid> &selection, const Template &target)
{
    if (selection.contains(target.id))
        return QStringLiteral("This includes \u201C") + target.name
            + QStringLiteral("\u201D, which is open. This can't be undone.");
    return QStringLiteral("This can't be undone.");
}

QList<Layer> TemplateCardRules::addAllLayers(const TemplateEdits &model, const QSet<QUuid> &selection,
                                             const QUuid &targetID)
{
    QList<Layer> layers;
    for (const Template &source : model.list().templates()) {
        // Skipping the target keeps it from receiving copies of its own layers. Going by the list
        // also drops selected ids that are not in it.
        if (!selection.contains(source.id) || source.id == targetID)
            continue;
        const auto draft = model.drafts().constFind(source.id);
        // A draft wins over the saved template, and the list's own entry serves when neither is
        // found.
        const Template from = draft != model.drafts().cend() ? *draft : model.savedTemplate(source.id).value_or(source);
        layers.append(from.layers);
    }
    return layers;
}

QList<QUuid> TemplateCardRules::addAllToTarget(TemplateEdits &model, const QSet<QUuid> &selection,
                                               const QUuid &targetID)
{
    return model.addLayers(addAllLayers(model, selection, targetID), targetID, AddLayersOptions{0, true});
}

void TemplateCardRules::deleteSelection(TemplateEdits &model, EditorSelection &selection, const QUuid &targetID)
{
    // A copy is needed, as the next line replaces the selection. When the deletion runs, none of
    // the ids being deleted is still in the selection set here.
    const QSet<QUuid> ids = selection.selectedTemplateIDs();
    selection.setSelectedTemplateIDs(ids.contains(targetID) ? QSet<QUuid>{} : QSet<QUuid>{targetID});
    model.list().deleteTemplates(ids);
}

} // namespace quorvel
