#pragma once

#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/editor/sidebar/DestructiveConfirmation.h"
#include "Quorvel/editor/sidebar/FolderNameDialog.h"
#include "Quorvel/editor/sidebar/TemplateFileServices.h"
#include "Quorvel/model/Template.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace quorvel {

class HotkeyControl;
class TemplateEdits;
class EditorSelection;
class IconButton;
class TemplateListModel;
class TemplateListView;
class TemplateSidebarModel;

// The left column of the editor window: the template list and, below it, a
// bar with New, Duplicate, Delete and the ⋯ menu. It shows the list's
// dialogs (delete confirmations, folder dialogs, the overlay-pack sheet)
// while the sidebar model asks for them.
class TemplateSidebar : public MaterialSurface {
    Q_OBJECT
public:
    // Opens the overlay-pack import sheet over a window and returns it; the
    // sheet adds what it imports and hands the added templates over. The
    // sheet ends when the returned widget is destroyed.
    using ImportPackPresenter
        = std::function<QWidget *(QWidget *window, std::function<void(const QList<Template> &added)> onImported)>;

    // The model's parts and the selection outlive the sidebar.
    TemplateSidebar(TemplateEdits &edits, HotkeyControl &hotkeys, EditorSelection &selection,
                    QWidget *parent = nullptr);
    // Over the parts of the application model, handed out by `model`.
    template<typename Model>
    TemplateSidebar(Model &model, EditorSelection &selection, QWidget *parent = nullptr)
        : TemplateSidebar(model.edits(), model.hotkeys(), selection, parent)
    { }
    ~TemplateSidebar() override;

    TemplateSidebarModel &sidebarModel() { return *m_sidebar; }
    TemplateListModel *listModel() const { return m_listModel; }
    TemplateListView *list() const { return m_list; }
    IconButton *newButton() const { return m_new; }
    IconButton *duplicateButton() const { return m_duplicate; }
    IconButton *deleteButton() const { return m_delete; }
    IconButton *moreButton() const { return m_more; }

    void setFileServices(TemplateFileServices files);
    // None: the ⋯ menu's "Import Overlay Pack…" is disabled.
    void setImportPackPresenter(ImportPackPresenter presenter);

    // The dialogs while they are open.
    DestructiveConfirmation *deleteConfirmation() const { return m_deleteBox; }
    DestructiveConfirmation *folderDeleteConfirmation() const { return m_folderDeleteBox; }
    FolderNameDialog *folderDialog() const { return m_folderDialog; }
    QWidget *importPackSheet() const { return m_importSheet; }

private:
    QWidget *buildBar();
    void refreshButtons();
    void refreshDeleteConfirmation();
    void refreshFolderDeleteConfirmation();
    void refreshNewFolderDialog();
    void refreshRenameDialog();
    void refreshImportPack();

    std::unique_ptr<TemplateSidebarModel> m_sidebar;
    TemplateListModel *m_listModel;
    TemplateListView *m_list;
    IconButton *m_new = nullptr;
    IconButton *m_duplicate = nullptr;
    IconButton *m_delete = nullptr;
    IconButton *m_more = nullptr;
    ImportPackPresenter m_presenter;

    QPointer<DestructiveConfirmation> m_deleteBox;
    QPointer<DestructiveConfirmation> m_folderDeleteBox;
    QPointer<FolderNameDialog> m_folderDialog;
    bool m_folderDialogIsRename = false;
    QPointer<QWidget> m_importSheet;
};

} // namespace quorvel
