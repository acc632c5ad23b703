/*
 * Builds the template editor's toolbar in three layouts, routes its clicks and keeps its look
 * current. Plain buttons go through trigger to the commands, the editor or the settings, while
 * menu actions call the commands or settings directly. Changes of the model's history or drafts
 * and of the settings come back as signals to refresh, which recomputes each control's look from
 * state() and sets the menu check marks without writing the settings again.
 */
#include "Quorvel/editor/EditorToolbar.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/controls/FitContainer.h"
#include "Quorvel/controls/FlowLayout.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/GlassMenuButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/editor/EditorCommands.h"
#include "Quorvel/editor/EditorSettings.h"
#include "Quorvel/editor/NewLayers.h"
#include "Quorvel/editor/TemplateEditor.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QMenu>

#include <cmath>

namespace quorvel {

namespace {

constexpr int itemSpacing = 8;

} // namespace

EditorToolbar::EditorToolbar(TemplateEditor &editor, EditorCommands &commands, EditorSettings &settings,
                             TemplateEdits &model, QWidget *parent)
    : QWidget(parent),
      m_editor(editor),
      m_commands(commands),
      m_settings(settings),
      m_model(model),
      m_forms(new FitContainer(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_forms);

    // Before the forms: makeControl reads m_menus and would find no menu to take actions from.
    buildMenus();
    for (int kind = 0; kind < 3; ++kind)
        m_forms->addForm(makeForm(kind));

    connect(&m_model, &TemplateEdits::historyVersionChanged, this, &EditorToolbar::refresh);
    connect(&m_model, &TemplateEdits::draftsChanged, this, &EditorToolbar::refresh);
    connect(&m_settings, &EditorSettings::gridSettingsChanged, this, &EditorToolbar::refresh);
    connect(&m_settings, &EditorSettings::showInspectorChanged, this, &EditorToolbar::refresh);
    // The controls were made without tooltips, enabled state or check marks; this first run
    // supplies them.
    refresh();
}

void EditorToolbar::buildMenus()
{
    using ToolbarItems::Item;
    auto *shapes = new QMenu(this);
    for (const ShapeType type : allCases<ShapeType>()) {
        // type is captured by value, as the loop variable is gone when the action fires.
        connect(shapes->addAction(shapeName(type)), &QAction::triggered, this,
                [this, type] { m_commands.addShape(type); });
    }
    m_menus.insert(Item::shape, shapes);

    auto *clocks = new QMenu(this);
    for (const NewLayers::ClockKind kind : NewLayers::clockKinds) {
        connect(clocks->addAction(PlainText::mnemonicSafe(NewLayers::clockMenuTitle(kind))), &QAction::triggered, this,
                [this, kind] { m_commands.addClock(kind); });
    }
    m_menus.insert(Item::timeAndDate, clocks);

    auto *grid = new QMenu(this);
    m_showGrid = grid->addAction(QStringLiteral("Show Grid"));
    m_snapToGrid = grid->addAction(QStringLiteral("Snap to Grid"));
    m_smartGuides = grid->addAction(QStringLiteral("Smart Guides"));
    for (QAction *toggle : {m_showGrid, m_snapToGrid, m_smartGuides})
        toggle->setCheckable(true);
    // toggled fires for changes made in code too, so refresh blocks these three while it copies
    // the settings in. The size actions use triggered, which setChecked does not emit.
    connect(m_showGrid, &QAction::toggled, this, [this](bool on) { m_settings.setShowGrid(on); });
    connect(m_snapToGrid, &QAction::toggled, this, [this](bool on) { m_settings.setSnapToGrid(on); });
    connect(m_smartGuides, &QAction::toggled, this, [this](bool on) { m_settings.setSmartGuides(on); });
    grid->addSeparator();
    QMenu *sizes = grid->addMenu(QStringLiteral("Grid Size"));
    m_gridSizes = new QActionGroup(this);
    m_gridSizes->setExclusive(true);
    for (const int size : ToolbarItems::gridSizes()) {
        QAction *action = sizes->addAction(ToolbarItems::gridSizeTitle(size));
        action->setCheckable(true);
        action->setData(size);
        m_gridSizes->addAction(action);
        connect(action, &QAction::triggered, this, [this, size] { m_settings.setGridSize(size); });
    }
    m_menus.insert(Item::grid, grid);
}

QWidget *EditorToolbar::makeForm(int kind)
{
    // 0: a row with titles; 1: a row of symbols; 2: symbols, wrapped.
    const bool titles = kind == 0;
    auto *form = new QWidget;
    QHash<Item, QAbstractButton *> controls;
    QList<QAbstractButton *> layerTools, viewTools;
    // Each control goes into the lookup table and its group's list at once: the table serves
    // control() and refresh, the list keeps the display order, which a QHash does not.
    for (const Item item : ToolbarItems::layerTools())
        layerTools.append(controls[item] = makeControl(item, titles, form));
    for (const Item item : ToolbarItems::viewTools())
        viewTools.append(controls[item] = makeControl(item, titles, form));

    if (kind < 2) {
        auto *row = new QHBoxLayout(form);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(itemSpacing);
        for (QAbstractButton *control : layerTools)
            row->addWidget(control, 0, Qt::AlignVCenter);
        // The spacing on either side of the spacer adds to its minimum.
        row->addSpacerItem(new QSpacerItem(ToolbarItems::groupSpacing - 2 * itemSpacing, 0, QSizePolicy::Expanding,
                                           QSizePolicy::Minimum));
        for (QAbstractButton *control : viewTools)
            row->addWidget(control, 0, Qt::AlignVCenter);
    } else {
        auto *flow = new FlowLayout(form, itemSpacing, itemSpacing);
        flow->setContentsMargins(0, 0, 0, 0);
        for (QAbstractButton *control : layerTools + viewTools)
            flow->addWidget(control);
    }
    // makeForm runs with 0, 1 and 2 in turn and each result goes to addForm, so the position here
    // equals the form's index in the container.
    m_controls.append(controls);
    m_titles.append(titles);
    return form;
}

QAbstractButton *EditorToolbar::makeControl(Item item, bool titles, QWidget *parent)
{
    // A default state will do here: just the title, the symbol and whether there is a menu are
    // taken, and refresh sets what depends on the real state.
    const ToolbarItems::Look look = ToolbarItems::look(item, {});
    const QString title = titles && look.titled ? PlainText::mnemonicSafe(look.title) : QString();
    if (look.menu) {
        auto *button = new GlassMenuButton(title, look.symbol, parent);
        // The actions are the toolbar's own, shared by every form's menu.
        button->menu()->addActions(m_menus.value(item)->actions());
        return button;
    }
    auto *button = new GlassButton(title, parent);
    connect(button, &QPushButton::clicked, this, [this, item] { trigger(item); });
    return button;
}

void EditorToolbar::trigger(Item item)
{
    switch (item) {
    case Item::undo:
        m_commands.undo();
        break;
    case Item::redo:
        m_commands.redo();
        break;
    case Item::text:
        m_commands.addText();
        break;
    case Item::media:
        m_commands.addMedia();
        break;
    case Item::webcam:
        m_commands.addWebcam();
        break;
    case Item::ticker:
        m_commands.addTicker();
        break;
    case Item::preview:
        // The toolbar connects to no signal of the editor, so it refreshes itself. The inspector
        // case needs no such call, because the changed setting signals back.
        m_editor.setShowCamera(!m_editor.showCamera());
        refresh();
        break;
    case Item::playFades:
        m_commands.playFades();
        break;
    case Item::inspector:
        m_settings.setShowInspector(!m_settings.showInspector());
        break;
    // These work through their menus, whose actions are connected in buildMenus.
    case Item::shape:
    case Item::timeAndDate:
    case Item::grid:
        break;
    }
}

// Gathers what the looks depend on from the commands, the settings and the editor; nothing is
// cached, so refresh sees the values at the time of the call.
ToolbarItems::State EditorToolbar::state() const
{
    ToolbarItems::State state;
    state.canUndo = m_commands.canUndo();
    state.canRedo = m_commands.canRedo();
    state.showGrid = m_settings.showGrid();
    state.showCamera = m_editor.showCamera();
    state.showInspector = m_settings.showInspector();
    return state;
}

void EditorToolbar::refresh()
{
    const ToolbarItems::State now = state();
    QColor tint = UiColors::of(this).accentFill;
    tint.setAlphaF(float(ToolbarItems::tintOpacity));
    // Forms that are not showing are updated as well, since a resize can bring them up without a
    // refresh.
    for (const QHash<Item, QAbstractButton *> &controls : std::as_const(m_controls)) {
        for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
            const ToolbarItems::Look look = ToolbarItems::look(it.key(), now);
            QAbstractButton *control = it.value();
            control->setToolTip(look.help);
            control->setAccessibleName(look.title);
            control->setEnabled(look.enabled);
            if (auto *button = qobject_cast<GlassButton *>(control)) {
                button->setSymbol(look.symbol);
                if (it.key() == Item::preview || it.key() == Item::inspector) {
                    // These two carry their own normal-sized style.
                    button->setCompact(false);
                    button->setProminent(false);
                    // nullopt takes the tint away again once the look is no longer tinted.
                    button->setTint(look.tinted ? std::optional<QColor>(tint) : std::nullopt);
                }
            } else if (auto *menuButton = qobject_cast<GlassMenuButton *>(control)) {
                menuButton->setSymbol(look.symbol);
            }
        }
    }

    // Held to the end of the function. Without them, the first refresh would check Smart Guides,
    // which is on by default, and its toggled signal would store that default as if the user had
    // chosen it.
    const QSignalBlocker grid(m_showGrid), snap(m_snapToGrid), guides(m_smartGuides);
    m_showGrid->setChecked(m_settings.showGrid());
    m_snapToGrid->setChecked(m_settings.snapToGrid());
    m_smartGuides->setChecked(m_settings.smartGuides());
    const double size = m_settings.gridSize();
    for (QAction *action : m_gridSizes->actions()) {
        const QSignalBlocker block(action);
        // The stored size may be fractional: 40.5 matches none of the whole sizes, and then no
        // entry is checked. The tolerance absorbs rounding.
        action->setChecked(std::abs(action->data().toDouble() - size) < 1e-9);
    }
}

QAbstractButton *EditorToolbar::control(Item item) const
{
    return control(std::max(0, m_forms->currentIndex()), item);
}

QAbstractButton *EditorToolbar::control(int form, Item item) const
{
    // value() gives an empty table for an unknown form and null for an unknown item, so the result
    // can be null.
    return m_controls.value(form).value(item);
}

QMenu *EditorToolbar::menu(Item item) const
{
    // Null for an item without a menu.
    return m_menus.value(item);
}

QList<QAction *> EditorToolbar::gridSizeActions() const
{
    return m_gridSizes->actions();
}

} // namespace quorvel
