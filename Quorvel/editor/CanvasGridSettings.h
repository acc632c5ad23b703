#pragma once

#include <QList>

namespace quorvel {

// What the canvas does with the grid and the other layers while a layer is
// dragged. Grid size in design units.
struct CanvasGridSettings {
    bool showGrid = false;
    bool snapToGrid = false;
    double gridSize = 40;
    bool smartGuides = true;

    bool operator==(const CanvasGridSettings &) const = default;
};

// The guide lines shown during a drag, in design units: x positions of
// vertical lines, y positions of horizontal ones.
struct CanvasGuides {
    QList<double> xs;
    QList<double> ys;

    bool isEmpty() const { return xs.isEmpty() && ys.isEmpty(); }
    bool operator==(const CanvasGuides &) const = default;
};

// The positions a moving edge may snap to, in design units.
struct SnapLines {
    QList<double> xs; // vertical lines
    QList<double> ys; // horizontal lines
};

} // namespace quorvel
