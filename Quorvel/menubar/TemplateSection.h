#pragma once

#include "Quorvel/menubar/TemplateGroups.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class ElidedLabel;
class IconButton;
class MenuPanelModel;
class TileButton;

// The panel's templates: a header with the replay button while a template is
// live, the tiles in two columns grouped by folder (scrolling from nine
// templates on), or a line saying there are none, and the "No Overlay" tile.
// The tiles are rebuilt only when the groups change; switching the live
// template only moves the tint.
class TemplateSection : public QWidget {
    Q_OBJECT
public:
    explicit TemplateSection(MenuPanelModel &panel, QWidget *parent = nullptr);

    TemplateBodyMode bodyMode() const { return m_mode; }
    // The template tiles in display order.
    const QList<TileButton *> &tiles() const { return m_tiles; }
    TileButton *tileFor(const QUuid &templateID) const { return m_tileByID.value(templateID); }
    TileButton *noOverlayTile() const { return m_noOverlay; }
    IconButton *replayButton() const { return m_replay; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The folder headers' titles in display order.
    QStringList folderHeaders() const;
    // How many times the tiles were built.
    int tileBuilds() const { return m_tileBuilds; }

    // Widgets that take the focus with Tab, in display order.
    QList<QWidget *> focusChain() const;

signals:
    // The tiles were rebuilt (the focus order needs renewing).
    void tilesRebuilt();

private:
    void rebuildTiles();
    void placeBody();
    void refreshActive();
    void refreshNoOverlay();
    QWidget *buildGrid();

    MenuPanelModel &m_panel;
    IconButton *m_replay;
    QVBoxLayout *m_column;
    QWidget *m_body;
    QVBoxLayout *m_bodyColumn;
    ElidedLabel *m_empty;
    QScrollArea *m_scroll;
    QWidget *m_grid = nullptr;
    TileButton *m_noOverlay;
    QList<TileButton *> m_tiles;
    QHash<QUuid, TileButton *> m_tileByID;
    QList<ElidedLabel *> m_folderHeaders;
    TemplateBodyMode m_mode = TemplateBodyMode::empty;
    int m_tileBuilds = 0;
};

} // namespace quorvel
