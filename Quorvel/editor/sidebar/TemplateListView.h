#pragma once

#include "Quorvel/editor/sidebar/SidebarMenu.h"

#include <QSet>
#include <QTreeView>
#include <QUuid>

#include <functional>

namespace quorvel {

class TemplateListModel;
class TemplateSidebarModel;

// The template list: sections with their rows, selecting several (Ctrl- and
// Shift-click), right-click menus that apply to the selection or to the
// clicked row without changing the selection, double-click to open, drags
// that reorder within a section and carry the template to the canvas.
//
// The list keeps its keys: Delete or Backspace asks to delete the selected
// templates, Ctrl+A (exactly Ctrl) selects every template, arrows move
// through the rows. The window's selection and the list's stay in step both
// ways; a built-in template listed twice has both rows selected together.
class TemplateListView : public QTreeView {
    Q_OBJECT
public:
    // Shows a menu at a global position; the default builds a QMenu.
    using MenuRunner = std::function<void(const SidebarMenu &menu, const QPoint &globalPosition)>;

    TemplateListView(TemplateSidebarModel &sidebar, TemplateListModel *model, QWidget *parent = nullptr);

    TemplateListModel *listModel() const { return m_model; }
    void setMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }
    // The menu a right-click at a point of the viewport opens; empty: none.
    SidebarMenu contextMenuAt(const QPoint &viewportPosition) const;

    // Whether Ctrl+A is taken here: exactly Ctrl with A (Keypad ignored).
    static bool isSelectAll(const QKeyEvent &event);
    static bool isDeleteKey(const QKeyEvent &event);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void drawBranches(QPainter *, const QRect &, const QModelIndex &) const override { }

private:
    // The window's selection shown in the list; the list's written to it.
    void showSelection();
    void selectionEdited(const QItemSelection &selected, const QItemSelection &deselected);
    // Folders as the sidebar wants them; the fixed sections always open.
    void applyExpansion();
    void toggleFolder(const QModelIndex &section);
    bool isFolderHeader(const QModelIndex &index) const;

    TemplateSidebarModel &m_sidebar;
    TemplateListModel *m_model;
    MenuRunner m_menuRunner;
    bool m_showingSelection = false;
    // Ids whose row a toggle (Ctrl-click) just took out of the selection,
    // so a twin row still selected does not keep them selected.
    mutable QSet<QUuid> m_toggledOff;
    int m_scrollBeforeReset = 0;
};

} // namespace quorvel
