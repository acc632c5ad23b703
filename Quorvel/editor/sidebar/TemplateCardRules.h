#pragma once

#include "Quorvel/editor/CanvasRedraw.h"
#include "Quorvel/model/Template.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

namespace quorvel {

class TemplateEdits;
class EditorSelection;

// What the two floating cards over the editor say and do: the preview of
// another selected template, and the actions for several selected ones.
class TemplateCardRules {
public:
    // Preview card.
    // "1 layer", else the count and " layers", then " · " and the folder.
    static QString layerSummary(const Template &tpl);
    // The Add buttons' titles: the prefix, the open template's name and "”".
    static QString addToTitle(const QString &prefix, const QString &targetName);
    static QString addToPrefix();
    static QString addAllToPrefix();
    static QString thumbnailHelp(const QString &targetName);
    // The thumbnail must be drawn again and again: a visible layer moves by
    // itself or is still fading in since `appeared`. Hidden layers never count.
    static bool needsAnimation(const Template &tpl, double appeared, double now,
                               const CanvasRedraw::FrameCount &frameCount);
    // Copies of the previewed template's saved layers, in their places, added
    // to the target as one undoable edit; the new layers' ids.
    static QList<QUuid> addToTarget(TemplateEdits &model, const Template &previewed, const QUuid &targetID);

    // Selection card.
    static QString selectionTitle(qsizetype count);
    static QString selectionHint();
    static QString deleteTitle(qsizetype count);
    static QString deleteButtonTitle(qsizetype count);
    static QString deleteMessage(const QSet<QUuid> &selection, const Template &target);
    // The layers of every other selected template in list order, each from
    // its draft when it has one.
    static QList<Layer> addAllLayers(const TemplateEdits &model, const QSet<QUuid> &selection, const QUuid &targetID);
    static QList<QUuid> addAllToTarget(TemplateEdits &model, const QSet<QUuid> &selection, const QUuid &targetID);
    // The selection becomes empty (the target was among it) or the target
    // alone, and only then are the templates deleted.
    static void deleteSelection(TemplateEdits &model, EditorSelection &selection, const QUuid &targetID);
};

} // namespace quorvel
