/*
 * Builds a column with the template list above a bar of buttons, and keeps its dialogs in step
 * with the TemplateSidebarModel it owns. Buttons and menu entries call the model, which sets a
 * field and emits a signal; the matching refresh method then opens a dialog. The outcome goes back
 * to the model, which clears the field and so runs the same refresh method again, now to close.
 * Refresh methods must therefore bear being re-entered. Dialogs open over the top-level window,
 * not this widget, so the callbacks handed to them check a QPointer first.
 */
#include "Quorvel/editor/sidebar/TemplateSidebar.h"

#include "Quorvel/controls/IconButton.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/sidebar/DestructiveConfirmation.h"
#include "Quorvel/editor/sidebar/FolderNameDialog.h"
#include "Quorvel/editor/sidebar/SidebarMenuBuilder.h"
#include "Quorvel/editor/sidebar/TemplateListModel.h"
#include "Quorvel/editor/sidebar/TemplateListView.h"
#include "Quorvel/editor/sidebar/TemplateRowDelegate.h"
#include "Quorvel/editor/sidebar/TemplateSidebarModel.h"

#include <QBoxLayout>
#include <QMenu>

namespace quorvel {

// The sidebar model is made first because the list model and the list both hold on to it. The
// signals are connected before the first refresh, and the destructor takes the parts down in the
// opposite order.
TemplateSidebar::TemplateSidebar(TemplateEdits &edits, HotkeyControl &hotkeys, EditorSelection &selection,
                                 QWidget *parent)
    : MaterialSurface(UiMaterial::window, parent),
      m_sidebar(std::make_unique<TemplateSidebarModel>(edits, hotkeys, selection))
{
    m_listModel = new TemplateListModel(*m_sidebar, this);
    m_list = new TemplateListView(*m_sidebar, m_listModel, this);
    // A view does not take ownership of its delegate; as the list's child it is deleted with the
    // list.
    m_list->setItemDelegate(new TemplateRowDelegate(m_list));
    // The surface below shows through the list. Only the base goes clear: the
    // window colour tells the row painter light from dark.
    QPalette clear = m_list->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_list->setPalette(clear);
    // An item view draws its rows on the viewport, a widget of its own, so the fill is switched
    // off there as well as on the list.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stretch of 1 gives the list all spare height; the bar keeps the height it asks for.
    column->addWidget(m_list, 1);
    column->addWidget(buildBar());

    // The selection drives the buttons; the model's signals below drive the dialogs. A refresh
    // method takes no arguments and reads the current state, so it can be run at any time.
    connect(&selection, &EditorSelection::selectedTemplateIDsChanged, this, &TemplateSidebar::refreshButtons);
    connect(m_sidebar.get(), &TemplateSidebarModel::pendingDeleteIDsChanged, this,
            &TemplateSidebar::refreshDeleteConfirmation);
    connect(m_sidebar.get(), &TemplateSidebarModel::pendingFolderDeleteChanged, this,
            &TemplateSidebar::refreshFolderDeleteConfirmation);
    connect(m_sidebar.get(), &TemplateSidebarModel::newFolderForChanged, this,
            &TemplateSidebar::refreshNewFolderDialog);
    connect(m_sidebar.get(), &TemplateSidebarModel::renamingFolderChanged, this, &TemplateSidebar::refreshRenameDialog);
    connect(m_sidebar.get(), &TemplateSidebarModel::showImportPackChanged, this, &TemplateSidebar::refreshImportPack);
    // The model's availability flag starts out true. Setting an empty presenter here turns it off
    // until a real one is given.
    setImportPackPresenter({});
    // The selection may already hold templates, and no signal comes for those.
    refreshButtons();
}

// The dialogs are rejected while m_sidebar still exists, because their end handlers call its
// cancel methods.
TemplateSidebar::~TemplateSidebar()
{
    // Open dialogs go with the list, confirming nothing.
    if (m_deleteBox)
        m_deleteBox->reject();
    if (m_folderDeleteBox)
        m_folderDeleteBox->reject();
    if (m_folderDialog)
        m_folderDialog->reject();
    // The list and its model read the sidebar model: they go first.
    delete m_list;
    // Both are deleted by hand: members are destroyed before the QWidget base deletes its
    // children, so left to their parent they would outlive m_sidebar.
    delete m_listModel;
}

// Creates the four buttons and wires them to the model. It must run once, before refreshButtons,
// which uses m_duplicate and m_delete without a null check.
QWidget *TemplateSidebar::buildBar()
{
    auto *bar = new MaterialSurface(UiMaterial::bar, this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(2);

    m_new = new IconButton(QStringLiteral("plus"), QStringLiteral("New blank template"), bar);
    m_duplicate = new IconButton(QStringLiteral("plus.square.on.square"),
                                 QStringLiteral("Duplicate the selected template"), bar);
    m_delete = new IconButton(QStringLiteral("trash"),
                              QStringLiteral("Delete the selected templates. Ctrl-click or Shift-click to select "
                                             "several, Ctrl+A to select all."),
                              bar);
    m_more = new IconButton(QStringLiteral("ellipsis.circle"),
                            QStringLiteral("More: add a template from the library, import an overlay pack (OBS, "
                                           "Streamlabs, Twitch, YouTube), or import / export template files"),
                            bar);
    m_more->setSymbolTextSize(15);
    m_more->setFixedSize(28, 28);
    m_more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_more);
    m_more->setMenu(menu);
    // Filled each time it is about to open, so its entries follow the selection, the list and the
    // pack availability of that moment.
    connect(menu, &QMenu::aboutToShow, this,
            [this, menu] { SidebarMenuBuilder::fill(*menu, m_sidebar->moreMenu(), *m_sidebar); });

    connect(m_new, &QToolButton::clicked, this, [this] { m_sidebar->newTemplate(); });
    connect(m_duplicate, &QToolButton::clicked, this, [this] { m_sidebar->duplicateSelected(); });
    // Only asks: the ids become pending, and nothing is deleted until the confirmation is
    // accepted.
    connect(m_delete, &QToolButton::clicked, this,
            [this] { m_sidebar->askDeleteTemplates(m_sidebar->selection().selectedTemplateIDs()); });

    row->addWidget(m_new);
    row->addWidget(m_duplicate);
    row->addWidget(m_delete);
    row->addSpacing(4);
    // Takes up the free width, which keeps the ⋯ button at the far end.
    row->addStretch(1);
    row->addWidget(m_more);
    return bar;
}

void TemplateSidebar::setFileServices(TemplateFileServices files)
{
    m_sidebar->setFileServices(std::move(files));
}

// An empty std::function converts to false, so passing {} also withdraws the menu entry. The
// presenter is stored before the model is told that one is available.
void TemplateSidebar::setImportPackPresenter(ImportPackPresenter presenter)
{
    m_presenter = std::move(presenter);
    m_sidebar->setImportPackAvailable(bool(m_presenter));
}

// Duplicate needs exactly one selected template, Delete at least one: with three selected,
// Duplicate is off and Delete on. New and ⋯ do not depend on the selection.
void TemplateSidebar::refreshButtons()
{
    m_duplicate->setEnabled(m_sidebar->canDuplicate());
    m_delete->setEnabled(m_sidebar->canDelete());
}

// Opens the box when ids become pending and closes it when they are cleared. If the box is already
// in the wanted state, neither branch runs, which ends the chain of calls that confirming or
// cancelling sets off.
void TemplateSidebar::refreshDeleteConfirmation()
{
    const bool wanted = !m_sidebar->pendingDeleteIDs().isEmpty();
    if (wanted && !m_deleteBox) {
        QPointer<TemplateSidebar> self(this);
        m_deleteBox = DestructiveConfirmation::present(
            m_sidebar->deleteDialogTitle(), m_sidebar->deleteDialogMessage(), m_sidebar->deleteButtonTitle(),
            [self] {
                if (self)
                    self->m_sidebar->confirmDelete();
            },
            [self] {
                if (!self)
                    return;
                // Cleared before cancelDelete, whose signal re-enters refreshDeleteConfirmation:
                // with no box set, that call does not reject the same box again.
                self->m_deleteBox = nullptr;
                self->m_sidebar->cancelDelete();
            },
            window());
    } else if (!wanted && m_deleteBox) {
        m_deleteBox->reject();
    }
}

// Works like refreshDeleteConfirmation, with an optional folder name as the pending state instead
// of a set of ids.
void TemplateSidebar::refreshFolderDeleteConfirmation()
{
    const bool wanted = m_sidebar->pendingFolderDelete().has_value();
    if (wanted && !m_folderDeleteBox) {
        QPointer<TemplateSidebar> self(this);
        m_folderDeleteBox = DestructiveConfirmation::present(
            m_sidebar->deleteFolderTitle(), m_sidebar->deleteFolderMessage(),
            TemplateSidebarModel::deleteFolderButtonTitle(),
            [self] {
                if (self)
                    self->m_sidebar->confirmDeleteFolder();
            },
            [self] {
                if (!self)
                    return;
                self->m_folderDeleteBox = nullptr;
                self->m_sidebar->cancelDeleteFolder();
            },
            window());
    } else if (!wanted && m_folderDeleteBox) {
        m_folderDeleteBox->reject();
    }
}

// m_folderDialog is shared with refreshRenameDialog, and m_folderDialogIsRename records whose
// dialog it is. Without that check, clearing one kind of state could close the other kind of
// dialog.
void TemplateSidebar::refreshNewFolderDialog()
{
    const bool wanted = !m_sidebar->newFolderFor().isEmpty();
    if (wanted && !m_folderDialog) {
        QPointer<TemplateSidebar> self(this);
        m_folderDialogIsRename = false;
        m_folderDialog = new FolderNameDialog(
            QStringLiteral("New Folder"), QStringLiteral("Create"), m_sidebar->newFolderName(),
            [self](const QString &text) {
                if (!self)
                    return;
                // The text has to reach the model first, since commitNewFolder takes the name from
                // there. The commit then clears newFolderFor, which leads back here to close the
                // dialog.
                self->m_sidebar->setNewFolderName(text);
                self->m_sidebar->commitNewFolder();
            },
            window());
        m_folderDialog->setAttribute(Qt::WA_DeleteOnClose);
        // Runs after a commit as well as after a cancel. After a commit the state is already
        // empty, so cancelNewFolder changes nothing and emits nothing. The pointer is cleared at
        // once because Qt deletes a closed dialog only later, from the event loop.
        connect(m_folderDialog, &QDialog::finished, this, [this] {
            m_folderDialog = nullptr;
            m_sidebar->cancelNewFolder();
        });
        m_folderDialog->open();
    } else if (!wanted && m_folderDialog && !m_folderDialogIsRename) {
        m_folderDialog->reject();
    }
}

void TemplateSidebar::refreshRenameDialog()
{
    const bool wanted = m_sidebar->renamingFolder().has_value();
    if (wanted && !m_folderDialog) {
        QPointer<TemplateSidebar> self(this);
        // Set before the dialog opens, so that a refresh arriving while it is open finds the right
        // kind.
        m_folderDialogIsRename = true;
        m_folderDialog = new FolderNameDialog(
            QStringLiteral("Rename Folder"), QStringLiteral("Rename"), m_sidebar->renameText(),
            [self](const QString &text) {
                if (!self)
                    return;
                self->m_sidebar->setRenameText(text);
                self->m_sidebar->commitRename();
            },
            window());
        m_folderDialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_folderDialog, &QDialog::finished, this, [this] {
            m_folderDialog = nullptr;
            m_sidebar->cancelRename();
        });
        m_folderDialog->open();
    } else if (!wanted && m_folderDialog && m_folderDialogIsRename) {
        m_folderDialog->reject();
    }
}

// Only opens the sheet; it never closes one. The sheet's own destruction is what ends the import
// state.
void TemplateSidebar::refreshImportPack()
{
    if (!m_sidebar->showImportPack() || m_importSheet)
        return;
    // Guards the model rather than this widget, as the result goes straight to packImported. If
    // the sheet reports after the sidebar is gone, the result is dropped.
    QPointer<TemplateSidebarModel> sidebar(m_sidebar.get());
    QWidget *sheet = m_presenter ? m_presenter(window(),
                                               [sidebar](const QList<Template> &added) {
                                                   if (sidebar)
                                                       sidebar->packImported(added);
                                               })
                                 : nullptr;
    // Without a sheet there is no destroyed signal to wait for. The flag is reset here, or
    // beginImportPack would refuse every later request. The signal this emits re-enters the
    // method, which returns at its first check.
    if (!sheet) {
        m_sidebar->importPackEnded();
        return;
    }
    m_importSheet = sheet;
    connect(sheet, &QObject::destroyed, this, [this] { m_sidebar->importPackEnded(); });
}

} // namespace quorvel
