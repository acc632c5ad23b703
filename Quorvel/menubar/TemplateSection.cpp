/*
 * Shows the panel model's template groups as tiles and sends clicks back to the model. A change of
 * groups runs rebuildTiles(), which discards the old grid, builds a new one and places it for the
 * current mode. A change of the active template runs refreshActive(), which updates the existing
 * tiles, the replay button and the "No Overlay" tile. m_tiles, m_tileByID and m_folderHeaders
 * point into the current grid without owning anything, so they must be emptied and refilled
 * together with it.
 */
#include "Quorvel/menubar/TemplateSection.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/menubar/MenuPanelModel.h"
#include "Quorvel/menubar/PanelMetrics.h"
#include "Quorvel/menubar/PanelTexts.h"
#include "Quorvel/menubar/TileButton.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QScrollArea>

namespace quorvel {

namespace {

constexpr int sectionSpacing = 8;
constexpr int folderHeaderPadding = 4;

} // namespace

TemplateSection::TemplateSection(MenuPanelModel &panel, QWidget *parent)
    : QWidget(parent),
      m_panel(panel),
      m_replay(new IconButton(QStringLiteral("arrow.counterclockwise"), PanelTexts::replayToolTip())),
      m_column(new QVBoxLayout(this)),
      m_body(new QWidget),
      m_bodyColumn(new QVBoxLayout(m_body)),
      m_empty(new ElidedLabel(PanelTexts::noTemplates())),
      m_scroll(new QScrollArea),
      m_noOverlay(
          new TileButton(TileLabel{PanelTexts::noOverlay(), std::nullopt, true, QStringLiteral("rectangle.slash")},
                         UiColors::current().greyFill))
{
    const QMargins room = PanelMetrics::glassRoom();
    // Room above the header as the glass sections around have.
    m_column->setContentsMargins(0, room.top(), 0, 0);
    m_column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(room.left(), 0, room.right(), 0);
    auto *title = new ElidedLabel(PanelTexts::templatesHeader());
    title->setTextStyle(UiTextStyle::caption2, QFont::DemiBold);
    title->setRole(UiColorRole::secondaryLabel);
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_replay->setSymbolRole(UiColorRole::secondaryLabel);
    // The row keeps the button's height while it is away, so the tiles do
    // not jump when a template goes live.
    QSizePolicy replayPolicy = m_replay->sizePolicy();
    replayPolicy.setRetainSizeWhenHidden(true);
    m_replay->setSizePolicy(replayPolicy);
    header->addWidget(m_replay, 0, Qt::AlignVCenter);
    m_column->addLayout(header);

    m_bodyColumn->setSpacing(0);
    m_empty->setTextStyle(UiTextStyle::caption);
    m_empty->setRole(UiColorRole::secondaryLabel);
    m_empty->setMaximumLines(3);
    m_empty->setContentsMargins(room.left(), 0, room.right(), 0);
    // The empty text stays at index 0 of this column; placeBody() relies on that when it inserts
    // the grid at index 1.
    m_bodyColumn->addWidget(m_empty);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setFixedHeight(PanelMetrics::scrollHeight);
    // Keeps the viewport from painting its own background over the panel's.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_bodyColumn->addWidget(m_scroll);
    m_column->addWidget(m_body);

    m_column->addWidget(m_noOverlay);

    // The buttons call the model directly. Their new look comes back through the model's signals,
    // not from the click.
    connect(m_replay, &QAbstractButton::clicked, &panel, &MenuPanelModel::replayFades);
    connect(m_noOverlay, &QAbstractButton::clicked, &panel, &MenuPanelModel::clearOverlay);
    connect(&panel, &MenuPanelModel::groupsChanged, this, &TemplateSection::rebuildTiles);
    connect(&panel, &MenuPanelModel::activeTemplateChanged, this, &TemplateSection::refreshActive);
    connect(&panel, &MenuPanelModel::clearShortcutChanged, this, &TemplateSection::refreshNoOverlay);
    // Builds the first set of tiles, since the signals connected above report later changes.
    rebuildTiles();
    refreshActive();
}

QStringList TemplateSection::folderHeaders() const
{
    QStringList titles;
    for (const ElidedLabel *header : m_folderHeaders)
        titles << header->text();
    return titles;
}

// The replay button is listed even while hidden, so the chain can be set up before a template goes
// live. The tile pointers hold until the next rebuild; tilesRebuilt tells when to ask again.
QList<QWidget *> TemplateSection::focusChain() const
{
    QList<QWidget *> chain{m_replay};
    for (TileButton *tile : m_tiles)
        chain << tile;
    chain << m_noOverlay;
    return chain;
}

QWidget *TemplateSection::buildGrid()
{
    const QMargins room = PanelMetrics::glassRoom();
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    // Tiles keep room for their shadows; the gaps between the glass are the
    // panel's spacing.
    layout->setHorizontalSpacing(PanelMetrics::tileSpacing - room.left() - room.right());
    layout->setVerticalSpacing(PanelMetrics::tileSpacing - room.top() - room.bottom());
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    const QColor accent = UiColors::of(this).accentFill;
    // The next free grid row. Each group starts there and moves it past its own header and tiles.
    int row = 0;
    for (const TemplateGroup &group : m_panel.groups()) {
        if (group.isFolder) {
            auto *header = new QWidget;
            auto *line = new QHBoxLayout(header);
            // Room as a tile has, and the header's own padding above.
            line->setContentsMargins(room.left(), room.top() + folderHeaderPadding, room.right(), room.bottom());
            line->setSpacing(4);
            line->addWidget(new SymbolView(QStringLiteral("folder"), UiColorRole::secondaryLabel), 0, Qt::AlignVCenter);
            auto *title = new ElidedLabel(group.title);
            title->setTextStyle(UiTextStyle::caption);
            title->setRole(UiColorRole::secondaryLabel);
            line->addWidget(title, 1, Qt::AlignVCenter);
            m_folderHeaders << title;
            // The header spans both columns and takes one row, so the folder's tiles start on the
            // next.
            layout->addWidget(header, row++, 0, 1, 2);
        }
        for (qsizetype i = 0; i < group.tiles.size(); ++i) {
            const TemplateTile &tile = group.tiles.at(i);
            auto *button = new TileButton(TileLabel{tile.name, tile.shortcut, false, std::nullopt}, accent);
            // The id is copied into the lambda, because tile refers to an element of the list
            // being looped over. With this as context, the connection ends when the section is
            // destroyed.
            connect(button, &QAbstractButton::clicked, this, [this, id = tile.id] { m_panel.toggleTemplate(id); });
            // Fills from left to right: tiles 0 and 1 share the first row, tile 2 starts the
            // second.
            layout->addWidget(button, row + int(i / 2), int(i % 2));
            m_tiles << button;
            m_tileByID.insert(tile.id, button);
        }
        // Rounds up, so a half-filled row still counts. Three tiles take (3 + 1) / 2 = 2 rows, and
        // the next group begins below them instead of beside the third tile.
        row += int((group.tiles.size() + 1) / 2);
    }
    return grid;
}

void TemplateSection::rebuildTiles()
{
    // The lists are emptied before the grid is deleted, as its deletion destroys the tiles and
    // headers they point to.
    m_tiles.clear();
    m_tileByID.clear();
    m_folderHeaders.clear();
    if (m_grid) {
        // takeWidget() hands ownership back from the scroll area, so the delete below is left as
        // the one owner. In grid mode the widget sits in the column instead, and deleting it
        // removes it from that layout.
        if (m_scroll->widget() == m_grid)
            m_scroll->takeWidget();
        delete m_grid;
        m_grid = nullptr;
    }
    ++m_tileBuilds;
    m_mode = m_panel.bodyMode();
    // In empty mode m_grid stays null, which is why placeBody() touches it just in the two grid
    // modes.
    if (m_mode != TemplateBodyMode::empty)
        m_grid = buildGrid();
    placeBody();
    // New tiles do not know yet which template is live, and they have no tooltip until this runs.
    refreshActive();
    // Sent last, so that a receiver calling focusChain() gets the new tiles.
    emit tilesRebuilt();
}

// Puts the grid where the mode wants it and sets the column's margins so that the visible gaps
// equal sectionSpacing. Shadow room inside neighbouring widgets is already empty space, so it is
// subtracted from the margin.
void TemplateSection::placeBody()
{
    const QMargins room = PanelMetrics::glassRoom();
    m_empty->setVisible(m_mode == TemplateBodyMode::empty);
    m_scroll->setVisible(m_mode == TemplateBodyMode::scrollingGrid);
    int above = sectionSpacing;
    // The "No Overlay" tile below has shadow room at its top, which makes up the rest of this gap.
    int below = sectionSpacing - room.top();
    if (m_mode == TemplateBodyMode::grid) {
        // Index 1 lies between the empty text and the scroll area, both of which stay in the
        // column and are merely hidden.
        m_bodyColumn->insertWidget(1, m_grid);
        above = sectionSpacing - room.top();
        // Two rooms meet here, the last tile's bottom and the "No Overlay" tile's top. With rooms
        // of 2 above and 4 below, the margin is 8 - 4 - 2 = 2, and the glass edges end up 8 apart.
        below = sectionSpacing - room.bottom() - room.top();
    } else if (m_mode == TemplateBodyMode::scrollingGrid) {
        m_grid->setContentsMargins(0, PanelMetrics::scrollPadding, 0, PanelMetrics::scrollPadding);
        m_scroll->setWidget(m_grid);
        // Must follow setWidget(), which turns the background filling on for the widget it takes.
        m_grid->setAutoFillBackground(false);
        above = sectionSpacing - room.top();
    }
    m_bodyColumn->setContentsMargins(0, above, 0, below);
}

// Updates the tiles in place, so switching the live template needs no rebuild. The hash's order
// does not matter, as each tile is set independently of the others.
void TemplateSection::refreshActive()
{
    for (auto it = m_tileByID.cbegin(); it != m_tileByID.cend(); ++it) {
        const bool active = m_panel.isActive(it.key());
        it.value()->setActive(active);
        const TileLabel &label = it.value()->tileLabel();
        // The tooltip depends on the active state, since the click either puts the template on the
        // camera or takes it off; it is therefore renewed along with the tint.
        it.value()->setToolTip(PlainText::toolTip(
            PanelTexts::templateTileToolTip(label.name, active, label.shortcut ? label.shortcut->text : QString())));
    }
    m_replay->setHidden(!m_panel.showsReplay());
    refreshNoOverlay();
}

// Runs for a changed clear shortcut as well as for a changed live template, because the label
// holds both and is replaced as a whole.
void TemplateSection::refreshNoOverlay()
{
    const std::optional<ShortcutLabel> shortcut = m_panel.clearShortcut();
    // This tile counts as active exactly when the model has no active template.
    m_noOverlay->setTileLabel(TileLabel{PanelTexts::noOverlay(), shortcut, !m_panel.activeTemplateID().has_value(),
                                        QStringLiteral("rectangle.slash")});
    m_noOverlay->setToolTip(PlainText::toolTip(PanelTexts::noOverlayToolTip(shortcut ? shortcut->text : QString())));
}

} // namespace quorvel
