// The template list's state, selection, reordering, deletion and menus.
// Folders are in TemplateSidebarFolders.cpp, files and the library in
// TemplateSidebarFiles.cpp.

#include "Quorvel/editor/sidebar/TemplateSidebarModel.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/editor/EditorSelection.h"

namespace quorvel {

// Keeps references to the edits, hotkeys and selection, but its own copy of the file services.
// Those can be replaced later through setFileServices.
TemplateSidebarModel::TemplateSidebarModel(TemplateEdits &edits, HotkeyControl &hotkeys, EditorSelection &selection,
                                           TemplateFileServices files, QObject *parent)
    : QObject(parent), m_edits(edits), m_hotkeys(hotkeys), m_selection(selection), m_files(std::move(files))
{ }

// Gives nothing for an empty selection and for several templates alike. Duplicate and the folder
// choice of newTemplate rest on this.
std::optional<QUuid> TemplateSidebarModel::singleSelectedID() const
{
    const QSet<QUuid> &selected = m_selection.selectedTemplateIDs();
    if (selected.size() != 1)
        return std::nullopt;
    return *selected.cbegin();
}

bool TemplateSidebarModel::canDelete() const
{
    return !m_selection.selectedTemplateIDs().isEmpty();
}

// With A and B selected, a click on B gives {A, B} and a click on C gives {C}.
QSet<QUuid> TemplateSidebarModel::contextSet(const QUuid &clicked) const
{
    const QSet<QUuid> &selected = m_selection.selectedTemplateIDs();
    return selected.contains(clicked) ? selected : QSet<QUuid>{clicked};
}

void TemplateSidebarModel::select(const QUuid &id)
{
    m_selection.openTemplate(id);
}

void TemplateSidebarModel::openSingle(const QSet<QUuid> &ids)
{
    if (ids.size() == 1)
        select(*ids.cbegin());
}

void TemplateSidebarModel::selectAll()
{
    QSet<QUuid> all;
    for (const Template &t : m_edits.list().templates())
        all.insert(t.id);
    m_selection.setSelectedTemplateIDs(all);
}

void TemplateSidebarModel::newTemplate()
{
    // Stays empty unless exactly one template is selected and the list still has it; the new
    // template then goes into no folder.
    std::optional<QString> folder;
    if (const std::optional<QUuid> only = singleSelectedID()) {
        if (const std::optional<Template> saved = m_edits.list().savedTemplate(*only))
            folder = saved->folder;
    }
    select(m_edits.list().newTemplate(folder).id);
}

void TemplateSidebarModel::duplicateSelected()
{
    if (const std::optional<QUuid> only = singleSelectedID())
        duplicateTemplate(*only);
}

// Offsets are positions among the section's own rows, not in the whole list. The section's ids go
// along with them so that the list can tell which templates are meant.
void TemplateSidebarModel::moveRows(const SidebarSectionKey &section, const QList<int> &fromOffsets, int toOffset)
{
    // Taken now rather than from what was drawn: a list drawn before a
    // deletion would name a template that is gone.
    const QList<QUuid> shown = SidebarSections::ids(m_edits.list().templates(), section);
    m_edits.list().moveTemplates(shown, fromOffsets, toOffset);
}

// Turns ids into offsets within the section and passes them on in the order given. With A, B, C, D
// shown and D, X, B, D moved, the offsets are 3 and 1: X is not in the section, and the second D
// is a repeat.
void TemplateSidebarModel::moveTemplates(const SidebarSectionKey &section, const QList<QUuid> &moved, int toOffset)
{
    const QList<QUuid> shown = SidebarSections::ids(m_edits.list().templates(), section);
    QList<int> offsets;
    for (const QUuid &id : moved) {
        const qsizetype at = shown.indexOf(id);
        if (at >= 0 && !offsets.contains(int(at)))
            offsets.append(int(at));
    }
    // A destination equal to the number of rows is valid and means after the last one: with 4
    // rows, 0 to 4 are accepted and 5 is refused.
    if (offsets.isEmpty() || toOffset < 0 || toOffset > shown.size())
        return;
    m_edits.list().moveTemplates(shown, offsets, toOffset);
}

// The signal opens or closes the confirmation, so it is sent only on a real change. Asking with an
// empty set while nothing is pending therefore shows no dialog.
void TemplateSidebarModel::setPendingDeleteIDs(const QSet<QUuid> &ids)
{
    if (ids == m_pendingDeleteIDs)
        return;
    m_pendingDeleteIDs = ids;
    emit pendingDeleteIDsChanged();
}

void TemplateSidebarModel::askDeleteTemplates(const QSet<QUuid> &ids)
{
    setPendingDeleteIDs(ids);
}

// Names the template only when one id is pending and the list still has it; otherwise it gives the
// count, as in "Delete 3 templates?".
QString TemplateSidebarModel::deleteDialogTitle() const
{
    if (m_pendingDeleteIDs.size() == 1) {
        if (const std::optional<Template> t = m_edits.list().savedTemplate(*m_pendingDeleteIDs.cbegin()))
            return QStringLiteral("Delete \u201C") + t->name + QStringLiteral("\u201D?");
    }
    return QStringLiteral("Delete ") + QString::number(m_pendingDeleteIDs.size()) + QStringLiteral(" templates?");
}

QString TemplateSidebarModel::deleteDialogMessage() const
{
    // One pending template without a library id is enough for the stricter text: two built-in ones
    // and one of the user's own give "This can't be undone." Pending ids that are no longer in the
    // list have no say.
    for (const Template &t : m_edits.list().templates()) {
        if (m_pendingDeleteIDs.contains(t.id) && !t.libraryID)
            return QStringLiteral("This can't be undone.");
    }
    return QStringLiteral("You can add built-in templates back any time from \u22EF \u2192 Add from Library.");
}

QString TemplateSidebarModel::deleteButtonTitle() const
{
    if (m_pendingDeleteIDs.size() == 1)
        return QStringLiteral("Delete");
    return QStringLiteral("Delete ") + QString::number(m_pendingDeleteIDs.size()) + QStringLiteral(" Templates");
}

// A set difference, so ids that are not selected do no harm: {A, B, C} without {B, D} leaves {A,
// C}. This matters because a row's menu can delete templates outside the selection.
void TemplateSidebarModel::removeFromSelection(const QSet<QUuid> &ids)
{
    m_selection.setSelectedTemplateIDs(m_selection.selectedTemplateIDs() - ids);
}

void TemplateSidebarModel::confirmDelete()
{
    // A copy, so the same ids are used for the selection and the deletion whatever happens to the
    // pending field in between.
    const QSet<QUuid> ids = m_pendingDeleteIDs;
    // The selection never names a deleted template, not even for a moment.
    removeFromSelection(ids);
    m_edits.list().deleteTemplates(ids);
    // Last, since this closes the confirmation, whose texts are made from the pending ids.
    setPendingDeleteIDs({});
}

void TemplateSidebarModel::cancelDelete()
{
    setPendingDeleteIDs({});
}

void TemplateSidebarModel::toggleLive(const QUuid &id)
{
    m_edits.list().toggleActiveTemplate(id);
}

// The copy is selected and opened; when none is made, the selection stays on what it was.
void TemplateSidebarModel::duplicateTemplate(const QUuid &id)
{
    if (const std::optional<Template> copy = m_edits.list().duplicateTemplate(id))
        select(copy->id);
}

void TemplateSidebarModel::combineSelected(const QList<QUuid> &ids)
{
    if (const std::optional<Template> combined = m_edits.list().combineTemplates(ids))
        select(combined->id);
}

// The flag doubles as a lock: while one import is shown, a second request does nothing. It is set
// before the signal because the sidebar reads it in its handler.
void TemplateSidebarModel::beginImportPack()
{
    if (m_showImportPack || !m_importPackAvailable)
        return;
    m_showImportPack = true;
    emit showImportPackChanged();
}

// Reached when the sheet is destroyed and also when none could be opened. A call while no import
// is shown has no effect and sends no signal.
void TemplateSidebarModel::importPackEnded()
{
    if (!m_showImportPack)
        return;
    m_showImportPack = false;
    emit showImportPackChanged();
}

void TemplateSidebarModel::packImported(const QList<Template> &added)
{
    // Only selected: the editor window's rule decides whether it opens.
    if (!added.isEmpty())
        m_selection.setSelectedTemplateIDs({added.first().id});
}

SidebarMenu TemplateSidebarModel::moreMenu() const
{
    return SidebarMenus::moreMenu(m_edits.list(), m_selection.selectedTemplateIDs(), m_importPackAvailable);
}

// The ids are those the menu applies to, which need not be the selection; the open template's id
// is handed over separately.
SidebarMenu TemplateSidebarModel::rowMenu(const QSet<QUuid> &ids) const
{
    return SidebarMenus::rowMenu(m_edits.list(), ids, m_selection.openTemplateID());
}

// The single way from a menu entry to its operation. An entry carries its ids and one text
// argument, which is a folder name or a library entry's id depending on the action. Entries of any
// other kind than action are ignored.
void TemplateSidebarModel::perform(const SidebarMenuItem &item)
{
    if (item.kind != SidebarMenuItem::Kind::action)
        return;
    // The set serves the delete request, where order has no meaning. Combining, moving and
    // grouping get item.ids itself and so keep its order.
    const QSet<QUuid> ids(item.ids.cbegin(), item.ids.cend());
    // Actions on a single template use the first id only, and do nothing when the entry has none.
    const std::optional<QUuid> first = item.ids.isEmpty() ? std::nullopt : std::optional(item.ids.first());
    switch (item.action) {
    case SidebarAction::addFromLibrary:
        addFromLibrary(item.argument);
        break;
    case SidebarAction::importOverlayPack:
        beginImportPack();
        break;
    case SidebarAction::importTemplates:
        importTemplates();
        break;
    case SidebarAction::exportTemplate:
        if (first)
            exportTemplate(*first);
        break;
    case SidebarAction::combineFolder:
        combineFolderTemplates(item.argument);
        break;
    case SidebarAction::renameFolder:
        beginRenameFolder(item.argument);
        break;
    case SidebarAction::ungroupFolder:
        ungroup(item.argument);
        break;
    case SidebarAction::deleteFolder:
        // Like askDelete below, this only sets the pending state; the deletion waits for the
        // confirmation.
        askDeleteFolder(item.argument);
        break;
    case SidebarAction::edit:
        if (first)
            select(*first);
        break;
    case SidebarAction::toggleLive:
        if (first)
            toggleLive(*first);
        break;
    case SidebarAction::duplicate:
        if (first)
            duplicateTemplate(*first);
        break;
    case SidebarAction::newFolder:
        beginNewFolder(item.ids);
        break;
    case SidebarAction::moveToFolder:
        moveToFolder(item.argument, item.ids);
        break;
    case SidebarAction::removeFromFolder:
        removeFromFolder(item.ids);
        break;
    case SidebarAction::askDelete:
        askDeleteTemplates(ids);
        break;
    case SidebarAction::combineSelected:
        combineSelected(item.ids);
        break;
    }
}

} // namespace quorvel
