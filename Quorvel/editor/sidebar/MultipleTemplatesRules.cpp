/*
 * Supplies the wording for a selection of several templates and carries out its two actions,
 * combining and deleting. It keeps no state: the texts depend on the count passed in, and the
 * actions change the template list and the selection together.
 */
#include "Quorvel/editor/sidebar/MultipleTemplatesRules.h"

#include "Quorvel/app/TemplateList.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/sidebar/SidebarMenu.h"

namespace quorvel {

QString MultipleTemplatesRules::heading(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" Templates Selected");
}

QString MultipleTemplatesRules::hint()
{
    return QStringLiteral("Ctrl-click or Shift-click in the list to change the selection. Right-click for more "
                          "options.");
}

QString MultipleTemplatesRules::combineTitle()
{
    return QStringLiteral("Combine into One Template");
}

QString MultipleTemplatesRules::combineHelp()
{
    return QStringLiteral("Makes a new template with the layers of all the selected templates");
}

QString MultipleTemplatesRules::deleteTitle(qsizetype count)
{
    // The ellipsis tells that a question follows. A count of 3 gives "Delete 3 Templates…".
    return QStringLiteral("Delete ") + QString::number(count) + QStringLiteral(" Templates\u2026");
}

QString MultipleTemplatesRules::deleteHelp()
{
    return QStringLiteral("Delete all the selected templates");
}

QString MultipleTemplatesRules::confirmationTitle(qsizetype count)
{
    return QStringLiteral("Delete ") + QString::number(count) + QStringLiteral(" templates?");
}

QString MultipleTemplatesRules::confirmationButton(qsizetype count)
{
    return QStringLiteral("Delete ") + QString::number(count) + QStringLiteral(" Templates");
}

QString MultipleTemplatesRules::confirmationMessage()
{
    return QStringLiteral("This can't be undone. Built-in templates can be added back from \u22EF \u2192 Add from "
                          "Library.");
}

void MultipleTemplatesRules::combine(TemplateList &model, EditorSelection &selection)
{
    // The selection is a set without an order, so the ids are put in list order first; otherwise
    // the order handed to the model could vary between runs.
    const QList<QUuid> ids = SidebarMenus::inListOrder(model, selection.selectedTemplateIDs());
    if (const std::optional<Template> combined = model.combineTemplates(ids))
        selection.setSelectedTemplateIDs({combined->id});
}

void MultipleTemplatesRules::deleteAll(TemplateList &model, EditorSelection &selection)
{
    // Taken before the selection is cleared, as it would be empty afterwards. Clearing first means
    // that listeners aren't left with the ids of templates already deleted.
    const QSet<QUuid> ids = selection.selectedTemplateIDs();
    selection.setSelectedTemplateIDs({});
    model.deleteTemplates(ids);
}

} // namespace quorvel
