// The template list's folders: collapsing, the New Folder and Rename Folder
// dialogs, the delete-folder confirmation and the header's actions.

#include "Quorvel/editor/sidebar/TemplateSidebarModel.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/editor/EditorSelection.h"

namespace quorvel {

// The ids come in the order templatesInFolder gives. The list is built anew on each call, so it
// stays usable after the folder is deleted.
QList<QUuid> TemplateSidebarModel::folderIDs(const QString &folder) const
{
    QList<QUuid> ids;
    for (const Template &t : m_edits.list().templatesInFolder(folder))
        ids.append(t.id);
    return ids;
}

void TemplateSidebarModel::setFolderExpanded(const QString &folder, bool expanded)
{
    // The name stays after its folder has gone: a folder made later under
    // the same name starts collapsed.
    if (expanded == folderExpanded(folder))
        return;
    // Only collapsed folders are stored, so a folder whose name was never recorded counts as
    // expanded.
    if (expanded)
        m_collapsedFolders.remove(folder);
    else
        m_collapsedFolders.insert(folder);
    emit collapsedFoldersChanged();
}

// When the list returns no combined template, the selection and the open template stay as they
// are.
void TemplateSidebarModel::combineFolderTemplates(const QString &folder)
{
    if (const std::optional<Template> combined = m_edits.list().combineFolder(folder))
        select(combined->id);
}

// Emits only on a real change. Closing the dialog after a commit calls cancelRename too, and this
// check keeps that second clearing silent.
void TemplateSidebarModel::setRenamingFolder(const std::optional<QString> &folder)
{
    if (folder == m_renamingFolder)
        return;
    m_renamingFolder = folder;
    emit renamingFolderChanged();
}

// The text is set first: the signal from setRenamingFolder makes the sidebar build its dialog at
// once, filled from renameText().
void TemplateSidebarModel::beginRenameFolder(const QString &folder)
{
    m_renameText = folder;
    setRenamingFolder(folder);
}

// Expects the dialog's text to have been stored with setRenameText. The folder's old name is read
// from m_renamingFolder, so the field is cleared only after the rename, and that clearing closes
// the dialog.
void TemplateSidebarModel::commitRename()
{
    if (m_renamingFolder)
        m_edits.list().renameFolder(*m_renamingFolder, m_renameText);
    setRenamingFolder(std::nullopt);
}

void TemplateSidebarModel::cancelRename()
{
    setRenamingFolder(std::nullopt);
}

void TemplateSidebarModel::ungroup(const QString &folder)
{
    m_edits.list().ungroupFolder(folder);
}

void TemplateSidebarModel::setPendingFolderDelete(const std::optional<QString> &folder)
{
    if (folder == m_pendingFolderDelete)
        return;
    m_pendingFolderDelete = folder;
    emit pendingFolderDeleteChanged();
}

void TemplateSidebarModel::askDeleteFolder(const QString &folder)
{
    setPendingFolderDelete(folder);
}

QString TemplateSidebarModel::deleteFolderTitle() const
{
    return QStringLiteral("Delete the folder \u201C") + m_pendingFolderDelete.value_or(QString())
        + QStringLiteral("\u201D and its templates?");
}

// Counts the folder's templates at the time of the call: with 3 in it, the text begins "All 3
// templates". With no folder pending the count is 0.
QString TemplateSidebarModel::deleteFolderMessage() const
{
    const qsizetype count = m_pendingFolderDelete ? m_edits.list().templatesInFolder(*m_pendingFolderDelete).size() : 0;
    return QStringLiteral("All ") + QString::number(count)
        + QStringLiteral(" templates in it are deleted. This can't be undone. To keep them, choose Ungroup "
                         "instead.");
}

QString TemplateSidebarModel::deleteFolderButtonTitle()
{
    return QStringLiteral("Delete Folder and Templates");
}

// Clearing the pending folder comes last and is what closes the confirmation. With no folder
// pending, nothing is deleted.
void TemplateSidebarModel::confirmDeleteFolder()
{
    if (m_pendingFolderDelete) {
        const QString folder = *m_pendingFolderDelete;
        // Collected before the deletion, while the folder can still be asked for its templates.
        const QList<QUuid> ids = folderIDs(folder);
        // With nothing selected there is nothing to take out, and the selection is not set at all.
        if (!m_selection.selectedTemplateIDs().isEmpty())
            removeFromSelection(QSet<QUuid>(ids.cbegin(), ids.cend()));
        m_edits.list().deleteFolder(folder);
    }
    setPendingFolderDelete(std::nullopt);
}

void TemplateSidebarModel::cancelDeleteFolder()
{
    setPendingFolderDelete(std::nullopt);
}

// Lists compare in order, so the same ids in another order count as a change.
void TemplateSidebarModel::setNewFolderFor(const QList<QUuid> &ids)
{
    if (ids == m_newFolderFor)
        return;
    m_newFolderFor = ids;
    emit newFolderForChanged();
}

// The name is cleared first, so the dialog that the signal opens does not start with the text of
// an earlier one. An empty list of ids opens nothing.
void TemplateSidebarModel::beginNewFolder(const QList<QUuid> &ids)
{
    m_newFolderName.clear();
    setNewFolderFor(ids);
}

void TemplateSidebarModel::commitNewFolder()
{
    // The name is made unique, so the templates get a folder of their own instead of joining an
    // existing one.
    if (!m_newFolderFor.isEmpty())
        m_edits.list().setFolder(m_edits.list().uniqueFolderName(m_newFolderName), m_newFolderFor);
    setNewFolderFor({});
}

void TemplateSidebarModel::cancelNewFolder()
{
    setNewFolderFor({});
}

// Uses the name as given, unlike commitNewFolder, so the templates join a folder that already has
// it.
void TemplateSidebarModel::moveToFolder(const QString &folder, const QList<QUuid> &ids)
{
    m_edits.list().setFolder(folder, ids);
}

void TemplateSidebarModel::removeFromFolder(const QList<QUuid> &ids)
{
    // No folder name means that the templates belong to no folder.
    m_edits.list().setFolder(std::nullopt, ids);
}

} // namespace quorvel
