#pragma once

#include <QList>
#include <QString>

namespace quorvel {

// The template editor's toolbar as values: which items, in which order,
// with which label, symbol, help text and state. The toolbar widget only
// shows these.
namespace ToolbarItems {

enum class Item { undo, redo, text, shape, media, webcam, ticker, timeAndDate, grid, preview, playFades, inspector };

// What the items' looks depend on.
struct State {
    bool canUndo = false;
    bool canRedo = false;
    bool showGrid = false;
    bool showCamera = true;
    bool showInspector = true;
};

struct Look {
    QString title; // also the accessible name of a symbol-only form
    QString symbol;
    QString help;
    bool titled = true; // false: a symbol, never a title
    bool menu = false;
    bool enabled = true;
    bool tinted = false; // the accent tint of a switch that is on
    bool operator==(const Look &) const = default;
};

// Undo, Redo, Text, Shape, Media, Webcam, Ticker, Time & Date.
QList<Item> layerTools();
// Grid, Preview, Play Fades, the inspector switch.
QList<Item> viewTools();
Look look(Item item, const State &state);

// The accent tint's opacity on a switch that is on.
inline constexpr double tintOpacity = 0.35;
// At least this much room between the two groups in a row.
inline constexpr int groupSpacing = 16;

// The grid sizes offered, and their menu titles ("40 px").
QList<int> gridSizes();
QString gridSizeTitle(int size);

} // namespace ToolbarItems

} // namespace quorvel
