/*
 * Shows the template list as a tree whose folding follows the sidebar model and whose selection
 * follows the shared editor selection. User edits go from Qt's selection model through
 * selectionEdited() into the shared set of ids, and showSelection() puts that set back onto the
 * rows, twins included. m_showingSelection keeps the second step from setting off the first again.
 * Header clicks, some keys, menus and drags are handled here in place of Qt's defaults.
 */
#include "Quorvel/editor/sidebar/TemplateListView.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/sidebar/SidebarMenuBuilder.h"
#include "Quorvel/editor/sidebar/TemplateListModel.h"
#include "Quorvel/editor/sidebar/TemplateSidebarModel.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

namespace quorvel {

TemplateListView::TemplateListView(TemplateSidebarModel &sidebar, TemplateListModel *model, QWidget *parent)
    : QTreeView(parent), m_sidebar(sidebar), m_model(model)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0);
    // Qt's own folding is off, so that sections open and close only through applyExpansion(), from
    // the state the sidebar model keeps.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(false);
    setDefaultDropAction(Qt::MoveAction);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Must come before the connects below: setModel() creates the selection model they use, and it
    // connects the view's own reset handling first, so the handler below finds a view already
    // reset.
    setModel(model);

    m_menuRunner
        = [this](const SidebarMenu &menu, const QPoint &at) { SidebarMenuBuilder::exec(menu, m_sidebar, at, this); };

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TemplateListView::selectionEdited);
    connect(&m_sidebar.selection(), &EditorSelection::selectedTemplateIDsChanged, this,
            &TemplateListView::showSelection);
    connect(&m_sidebar, &TemplateSidebarModel::collapsedFoldersChanged, this, &TemplateListView::applyExpansion);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_scrollBeforeReset = verticalScrollBar()->value(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // A reset loses expansion and selection without reporting a selection change, so both are
        // put back from the shared state. The scroll value comes last, since the steps before it
        // can move the view.
        applyExpansion();
        showSelection();
        verticalScrollBar()->setValue(m_scrollBeforeReset);
    });
    applyExpansion();
    showSelection();
}

bool TemplateListView::isSelectAll(const QKeyEvent &event)
{
    // The keypad flag is ignored, but any other extra modifier, such as Shift, makes the test
    // fail.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return event.key() == Qt::Key_A && modifiers == Qt::ControlModifier;
}

bool TemplateListView::isDeleteKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Delete || event.key() == Qt::Key_Backspace) && modifiers == Qt::NoModifier;
}

bool TemplateListView::event(QEvent *event)
{
    // Keys the list answers itself fire no shortcut of the window first.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary press, which
        // keyPressEvent() then answers. Both places must test for the same keys.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isSelectAll(*key) || isDeleteKey(*key)) {
            event->accept();
            return true;
        }
    }
    return QTreeView::event(event);
}

void TemplateListView::keyPressEvent(QKeyEvent *event)
{
    if (isSelectAll(*event)) {
        m_sidebar.selectAll();
        event->accept();
        return;
    }
    if (isDeleteKey(*event)) {
        const QSet<QUuid> &selected = m_sidebar.selection().selectedTemplateIDs();
        // With nothing selected no question is asked, yet the key still counts as handled.
        if (!selected.isEmpty())
            m_sidebar.askDeleteTemplates(selected);
        event->accept();
        return;
    }
    // Qt's own select-all works on rows, not on every template.
    if (event->matches(QKeySequence::SelectAll)) {
        // An ignored key goes on to the parent widget, and the base class never gets to select
        // rows.
        event->ignore();
        return;
    }
    QTreeView::keyPressEvent(event);
}

bool TemplateListView::isFolderHeader(const QModelIndex &index) const
{
    return index.isValid() && TemplateListModel::rowKind(index) == TemplateListModel::RowKind::section
        && index.data(TemplateListModel::SectionKindRole).toInt() == int(SidebarSectionKey::Kind::folder);
}

// Changes only the sidebar model; the view follows when collapsedFoldersChanged calls
// applyExpansion().
void TemplateListView::toggleFolder(const QModelIndex &section)
{
    const QString folder = section.data(TemplateListModel::SectionNameRole).toString();
    m_sidebar.setFolderExpanded(folder, !m_sidebar.folderExpanded(folder));
}

void TemplateListView::mousePressEvent(QMouseEvent *event)
{
    // Ids noted during an earlier press must not count as switched off in the next edit.
    m_toggledOff.clear();
    const QModelIndex index = indexAt(event->position().toPoint());
    // A right-click opens a menu over what it applies to and leaves the
    // selection as it is.
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    // Kept from Qt's handler, so that a press on a header leaves the selection alone. Only folder
    // headers fold; the others just take the focus.
    if (index.isValid() && TemplateListModel::rowKind(index) == TemplateListModel::RowKind::section) {
        setFocus(Qt::MouseFocusReason);
        if (event->button() == Qt::LeftButton && isFolderHeader(index))
            toggleFolder(index);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

// Qt sends a double click in place of the second press, so a folder header must toggle here too,
// or every second fast click on it would be lost.
void TemplateListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        event->accept();
        return;
    }
    if (isFolderHeader(index)) {
        toggleFolder(index);
    } else if (const std::optional<QUuid> id = TemplateListModel::templateID(index)) {
        m_sidebar.openSingle(m_sidebar.contextSet(*id));
    }
    event->accept();
}

// Empty space, headers other than folders and the empty note give an empty menu, which
// contextMenuEvent() does not open.
SidebarMenu TemplateListView::contextMenuAt(const QPoint &viewportPosition) const
{
    const QModelIndex index = indexAt(viewportPosition);
    if (!index.isValid())
        return {};
    if (isFolderHeader(index))
        return m_sidebar.folderMenu(index.data(TemplateListModel::SectionNameRole).toString());
    if (const std::optional<QUuid> id = TemplateListModel::templateID(index))
        return m_sidebar.rowMenu(m_sidebar.contextSet(*id));
    return {};
}

void TemplateListView::contextMenuEvent(QContextMenuEvent *event)
{
    QPoint at = event->pos();
    // From the keyboard the pointer may be anywhere, so the menu belongs to the current row and
    // opens at its centre.
    if (event->reason() == QContextMenuEvent::Keyboard && currentIndex().isValid())
        at = visualRect(currentIndex()).center();
    const SidebarMenu menu = contextMenuAt(at);
    event->accept();
    if (!menu.isEmpty() && m_menuRunner)
        m_menuRunner(menu, viewport()->mapToGlobal(at));
}

void TemplateListView::startDrag(Qt::DropActions)
{
    const QModelIndex pressed = currentIndex();
    if (!TemplateListModel::templateID(pressed))
        return;
    // Dragging a selected row takes the whole selection, which dragData() narrows to the pressed
    // row's section. An unselected row goes alone.
    const QModelIndexList rows
        = selectionModel()->isSelected(pressed) ? selectionModel()->selectedRows() : QModelIndexList{pressed};
    QMimeData *data = m_model->dragData(pressed, rows);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QRect rect = visualRect(pressed);
    if (!rect.isEmpty()) {
        const QPixmap picture = viewport()->grab(rect);
        drag->setPixmap(picture);
        // The pointer's place within the row, so that the picture keeps its position under the
        // pointer.
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - rect.topLeft());
    }
    // Nothing is removed afterwards: a reorder is the model's own move, a
    // drop on the canvas copies layers.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

QItemSelectionModel::SelectionFlags TemplateListView::selectionCommand(const QModelIndex &index,
                                                                       const QEvent *event) const
{
    const QItemSelectionModel::SelectionFlags flags = QTreeView::selectionCommand(index, event);
    // Notes the template when Qt is about to toggle or deselect a selected row. selectionEdited()
    // needs this to tell a deliberate switch-off from a row deselected for another reason.
    if ((flags & (QItemSelectionModel::Toggle | QItemSelectionModel::Deselect))
        && selectionModel()->isSelected(index)) {
        if (const std::optional<QUuid> id = TemplateListModel::templateID(index))
            m_toggledOff.insert(*id);
    }
    return flags;
}

QModelIndex TemplateListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Example: Down from a section's last template may land on the next header, and the probe goes
    // on to the first template below it. Up may end at the top header, and the search then turns
    // round and goes down. With no selectable row at all, the current index stays.
    QModelIndex next = QTreeView::moveCursor(cursorAction, modifiers);
    // Headers and "None yet" are passed over, in the direction of travel.
    const bool upwards = cursorAction == MoveUp || cursorAction == MovePageUp || cursorAction == MoveHome
        || cursorAction == MovePrevious || cursorAction == MoveLeft;
    QModelIndex probe = next;
    while (probe.isValid() && !(m_model->flags(probe) & Qt::ItemIsSelectable))
        probe = upwards ? indexAbove(probe) : indexBelow(probe);
    if (!probe.isValid()) {
        // Nothing further that way: try the other way from where it ended.
        probe = next;
        while (probe.isValid() && !(m_model->flags(probe) & Qt::ItemIsSelectable))
            probe = upwards ? indexBelow(probe) : indexAbove(probe);
    }
    return probe.isValid() ? probe : currentIndex();
}

void TemplateListView::selectionEdited(const QItemSelection &, const QItemSelection &deselected)
{
    if (m_showingSelection)
        return;
    // Collects the ids of the selected rows, then removes those switched off on purpose. Example:
    // a built-in template has two selected rows and one is Ctrl-clicked. The twin still yields the
    // id, so without m_toggledOff the template would stay selected. After a plain click on one
    // twin, the other is deselected but not noted, and the id rightly stays.
    QSet<QUuid> ids;
    for (const QModelIndex &row : selectionModel()->selectedRows()) {
        if (const std::optional<QUuid> id = TemplateListModel::templateID(row))
            ids.insert(*id);
    }
    for (const QModelIndex &row : deselected.indexes()) {
        const std::optional<QUuid> id = TemplateListModel::templateID(row);
        if (id && m_toggledOff.contains(*id))
            ids.remove(*id);
    }
    m_toggledOff.clear();
    m_sidebar.selection().setSelectedTemplateIDs(ids);
    // Twin rows of a built-in template in a folder follow.
    showSelection();
}

void TemplateListView::showSelection()
{
    const QSet<QUuid> &ids = m_sidebar.selection().selectedTemplateIDs();
    QItemSelection wanted;
    QModelIndex first;
    for (const Template &t : m_sidebar.edits().list().templates()) {
        if (!ids.contains(t.id))
            continue;
        for (const QModelIndex &row : m_model->rowsOf(t.id)) {
            wanted.select(row, row);
            if (!first.isValid())
                first = row;
        }
    }
    // When the rows already match, nothing is touched; this also ends the round trip after
    // selectionEdited().
    QSet<QModelIndex> shownNow;
    for (const QModelIndex &row : selectionModel()->selectedRows())
        shownNow.insert(row);
    QSet<QModelIndex> wantedRows;
    for (const QModelIndex &row : wanted.indexes())
        wantedRows.insert(row);
    if (shownNow == wantedRows)
        return;

    // select() reports a change, and without this flag selectionEdited() would write it back into
    // the shared selection.
    m_showingSelection = true;
    selectionModel()->select(wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Keyboard travel goes on from a selected row; a template selected from
    // elsewhere (made, imported, opened from a card) comes into view.
    if (first.isValid() && !selectionModel()->isSelected(currentIndex())) {
        // NoUpdate moves only the current row and leaves the selection just set as it is.
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        // A list not yet shown has no height to scroll within.
        if (isVisible())
            scrollTo(first);
    }
    m_showingSelection = false;
}

void TemplateListView::applyExpansion()
{
    // Sections that are not folders stay open. Only rows whose state differs are changed, so this
    // can run after any signal.
    for (int s = 0; s < m_model->rowCount(); ++s) {
        const QModelIndex section = m_model->index(s, 0);
        const bool open = !isFolderHeader(section)
            || m_sidebar.folderExpanded(section.data(TemplateListModel::SectionNameRole).toString());
        if (isExpanded(section) != open)
            setExpanded(section, open);
    }
}

} // namespace quorvel
