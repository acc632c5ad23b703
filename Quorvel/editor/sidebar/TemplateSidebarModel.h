#pragma once

#include "Quorvel/editor/sidebar/SidebarMenu.h"
#include "Quorvel/editor/sidebar/SidebarSections.h"
#include "Quorvel/editor/sidebar/TemplateFileServices.h"
#include "Quorvel/model/Template.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace quorvel {

class EditorSelection;
class HotkeyControl;
class TemplateEdits;

// The template list's own state and actions, without widgets: the delete
// confirmation, the pack import, the folder dialogs and collapsed folders,
// and every operation of its buttons, menus and keys. The selection and the
// open template belong to the editor window (EditorSelection); templates
// change only through the application model. Each dialog is shown while its
// field is set and closed by clearing it. Main thread only.
class TemplateSidebarModel : public QObject {
    Q_OBJECT
public:
    // The model's parts and the selection outlive this.
    TemplateSidebarModel(TemplateEdits &edits, HotkeyControl &hotkeys, EditorSelection &selection,
                         TemplateFileServices files = {}, QObject *parent = nullptr);
    // Over the parts of the application model, handed out by `model`.
    template<typename Model>
    TemplateSidebarModel(Model &model, EditorSelection &selection, TemplateFileServices files = {},
                         QObject *parent = nullptr)
        : TemplateSidebarModel(model.edits(), model.hotkeys(), selection, std::move(files), parent)
    { }

    TemplateEdits &edits() const { return m_edits; }
    HotkeyControl &hotkeys() const { return m_hotkeys; }
    EditorSelection &selection() const { return m_selection; }
    void setFileServices(TemplateFileServices files) { m_files = std::move(files); }

    // Dialog state.
    const QSet<QUuid> &pendingDeleteIDs() const { return m_pendingDeleteIDs; }
    bool showImportPack() const { return m_showImportPack; }
    const QSet<QString> &collapsedFolders() const { return m_collapsedFolders; }
    const QList<QUuid> &newFolderFor() const { return m_newFolderFor; }
    const QString &newFolderName() const { return m_newFolderName; }
    void setNewFolderName(const QString &name) { m_newFolderName = name; }
    const std::optional<QString> &renamingFolder() const { return m_renamingFolder; }
    const QString &renameText() const { return m_renameText; }
    void setRenameText(const QString &text) { m_renameText = text; }
    const std::optional<QString> &pendingFolderDelete() const { return m_pendingFolderDelete; }

    // Derived values.
    std::optional<QUuid> singleSelectedID() const;
    bool canDuplicate() const { return singleSelectedID().has_value(); }
    bool canDelete() const;
    // The ids a click on a row applies to: the whole selection when the row
    // is selected, else that row alone (the selection stays as it is).
    QSet<QUuid> contextSet(const QUuid &clicked) const;

    // Selecting and opening.
    // Selects the template alone and opens it.
    void select(const QUuid &id);
    // One id: select and open it; several: nothing.
    void openSingle(const QSet<QUuid> &ids);
    // Every template of the list, built-in and in collapsed folders too.
    void selectAll();

    // The bottom bar.
    // "New Template" in the folder of the one selected template (none
    // otherwise), selected and open.
    void newTemplate();
    void duplicateSelected();

    // Reordering within one section. The section's ids are taken from the
    // list at the moment of the move; offsets count within that section.
    void moveRows(const SidebarSectionKey &section, const QList<int> &fromOffsets, int toOffset);
    // The same for rows known by id (a drag's): ids no longer in the section
    // are left out; the destination counts within the section as shown now.
    void moveTemplates(const SidebarSectionKey &section, const QList<QUuid> &moved, int toOffset);

    // Deleting templates: the confirmation, its texts, its two ends.
    void askDeleteTemplates(const QSet<QUuid> &ids);
    QString deleteDialogTitle() const;
    QString deleteDialogMessage() const;
    QString deleteButtonTitle() const;
    // The pending ids leave the selection, then the templates go.
    void confirmDelete();
    void cancelDelete();

    // Single templates.
    void toggleLive(const QUuid &id);
    void duplicateTemplate(const QUuid &id);
    void combineSelected(const QList<QUuid> &ids);

    // Library and files.
    void addFromLibrary(const QString &entryID);
    // Every chosen file in turn, read off the main thread: an alert for each
    // that fails, the others added at the end (names made unique), the last
    // one selected and open.
    void importTemplates();
    // Writes the saved version (not a draft) to the chosen file.
    void exportTemplate(const QUuid &id);
    // The file name a save panel proposes for a template.
    static QString exportFileName(const QString &templateName);

    // The overlay-pack import sheet: shown while showImportPack is set.
    // Without a sheet to show, its menu entry is disabled.
    bool isImportPackAvailable() const { return m_importPackAvailable; }
    void setImportPackAvailable(bool available) { m_importPackAvailable = available; }
    void beginImportPack();
    void importPackEnded();
    // The sheet's result: the first added template becomes the selection.
    void packImported(const QList<Template> &added);

    // Folders.
    bool folderExpanded(const QString &folder) const { return !m_collapsedFolders.contains(folder); }
    void setFolderExpanded(const QString &folder, bool expanded);
    void combineFolderTemplates(const QString &folder);
    void beginRenameFolder(const QString &folder);
    // Renames to the rename text (merging with a folder of that name); a
    // blank or unchanged name changes nothing. Closes the dialog.
    void commitRename();
    void cancelRename();
    void ungroup(const QString &folder);
    void askDeleteFolder(const QString &folder);
    QString deleteFolderTitle() const;
    QString deleteFolderMessage() const;
    static QString deleteFolderButtonTitle();
    // The folder's ids leave the selection, then the folder's templates go.
    void confirmDeleteFolder();
    void cancelDeleteFolder();
    // The New Folder dialog, for the templates to move into it.
    void beginNewFolder(const QList<QUuid> &ids);
    // A unique folder named after the trimmed text ("Folder" when blank),
    // holding the templates the dialog was opened for. Closes the dialog.
    void commitNewFolder();
    void cancelNewFolder();
    void moveToFolder(const QString &folder, const QList<QUuid> &ids);
    void removeFromFolder(const QList<QUuid> &ids);

    // Menus, from the state of this moment.
    SidebarMenu moreMenu() const;
    SidebarMenu folderMenu(const QString &folder) const { return SidebarMenus::folderMenu(folder); }
    SidebarMenu rowMenu(const QSet<QUuid> &ids) const;
    // Runs a chosen menu entry.
    void perform(const SidebarMenuItem &item);

signals:
    void pendingDeleteIDsChanged();
    void showImportPackChanged();
    void collapsedFoldersChanged();
    void newFolderForChanged();
    void renamingFolderChanged();
    void pendingFolderDeleteChanged();

private:
    void setPendingDeleteIDs(const QSet<QUuid> &ids);
    void setNewFolderFor(const QList<QUuid> &ids);
    void setRenamingFolder(const std::optional<QString> &folder);
    void setPendingFolderDelete(const std::optional<QString> &folder);
    void removeFromSelection(const QSet<QUuid> &ids);
    QList<QUuid> folderIDs(const QString &folder) const;

    TemplateEdits &m_edits;
    HotkeyControl &m_hotkeys;
    EditorSelection &m_selection;
    TemplateFileServices m_files;

    QSet<QUuid> m_pendingDeleteIDs;
    bool m_showImportPack = false;
    bool m_importPackAvailable = true;
    QSet<QString> m_collapsedFolders;
    QList<QUuid> m_newFolderFor;
    QString m_newFolderName;
    std::optional<QString> m_renamingFolder;
    QString m_renameText;
    std::optional<QString> m_pendingFolderDelete;
};

} // namespace quorvel
