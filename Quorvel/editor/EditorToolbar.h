#pragma once

#include "Quorvel/editor/ToolbarItems.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QAbstractButton;
class QAction;
class QActionGroup;
class QMenu;

namespace quorvel {

class TemplateEdits;
class EditorCommands;
class EditorSettings;
class FitContainer;
class TemplateEditor;

// The template editor's toolbar: undo and redo, the layer tools (text, the
// shape menu, media, webcam, ticker, the time and date menu) and the view
// tools (the grid menu, the camera picture, Play Fades, the inspector). Of
// its three forms the first that fits shows: one row with titles, one row
// of symbols, and the symbols wrapped onto several lines. The menus of all
// three share their actions.
class EditorToolbar : public QWidget {
    Q_OBJECT
public:
    using Item = ToolbarItems::Item;

    // The editor, commands, settings and model outlive the toolbar.
    EditorToolbar(TemplateEditor &editor, EditorCommands &commands, EditorSettings &settings, TemplateEdits &model,
                  QWidget *parent = nullptr);

    FitContainer *forms() const { return m_forms; }
    // The shown form's control of an item (a GlassButton or a
    // GlassMenuButton), and the same in a given form.
    QAbstractButton *control(Item item) const;
    QAbstractButton *control(int form, Item item) const;
    // The pull-down menu of Shape, Time & Date or Grid (shared by the forms).
    QMenu *menu(Item item) const;
    ToolbarItems::State state() const;

    // The grid menu's actions.
    QAction *showGridAction() const { return m_showGrid; }
    QAction *snapToGridAction() const { return m_snapToGrid; }
    QAction *smartGuidesAction() const { return m_smartGuides; }
    QList<QAction *> gridSizeActions() const;

private:
    QWidget *makeForm(int kind);
    QAbstractButton *makeControl(Item item, bool titles, QWidget *parent);
    void trigger(Item item);
    void buildMenus();
    void refresh();

    TemplateEditor &m_editor;
    EditorCommands &m_commands;
    EditorSettings &m_settings;
    TemplateEdits &m_model;

    FitContainer *m_forms;
    // Per form: its control of each item, and whether it shows titles.
    QList<QHash<Item, QAbstractButton *>> m_controls;
    QList<bool> m_titles;
    QHash<Item, QMenu *> m_menus;
    QAction *m_showGrid = nullptr;
    QAction *m_snapToGrid = nullptr;
    QAction *m_smartGuides = nullptr;
    QActionGroup *m_gridSizes = nullptr;
};

} // namespace quorvel
