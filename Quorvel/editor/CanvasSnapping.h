#pragma once

#include "Quorvel/editor/CanvasGridSettings.h"
#include "Quorvel/model/Template.h"

#include <QLineF>
#include <QSizeF>

#include <optional>

namespace quorvel {

// Snapping of moved and resized layers to the canvas's edges and centre
// lines, to the other visible layers and to the grid; the guide and grid
// lines that show it. Pure: design units in, design units out.
class CanvasSnapping {
public:
    // Canvas edges and centre lines, then (with smart guides) the unrotated
    // edges and centres of every other visible layer, in layer order.
    static SnapLines snapCandidates(const Template &tpl, const QUuid &draggedLayerID, bool smartGuides);

    // The offset that brings the nearest moving position onto a candidate
    // within the tolerance; on equal distances the first pair found wins.
    static std::optional<double> nearestSnap(const QList<double> &moving, const QList<double> &candidates,
                                             double tolerance);

    // The nearest multiple of the grid size (at least 1), halves away from 0.
    static double gridRound(double value, double gridSize);

    struct Move {
        double x = 0;
        double y = 0;
        CanvasGuides guides;
    };
    // Snaps a moved frame's origin, each axis on its own; width and height
    // never change.
    static Move snapMove(const SnapLines &lines, const CanvasGridSettings &grid, const LayerFrame &proposed,
                         double tolerance);
    static Move snapMove(const Template &tpl, const QUuid &draggedLayerID, const CanvasGridSettings &grid,
                         const LayerFrame &proposed, double tolerance);

    struct Edge {
        double value = 0;
        std::optional<double> guide;
    };
    // Snaps one moving edge of a resize: to a candidate (with a guide), else
    // to the grid when snapping to it is on (without one).
    static Edge snapValue(const QList<double> &candidates, double value, double tolerance,
                          const CanvasGridSettings &grid);

    struct GridLines {
        QList<QLineF> lines; // at each multiple of the spacing, none on the edges
        QList<QLineF> centre; // the centre cross
    };
    // The grid over a canvas of `size` points; nothing at all when the
    // spacing is under 4 points.
    static GridLines gridLines(const QSizeF &size, double spacing);
    // The guides across a canvas of `size` points at `scale` points per unit.
    static QList<QLineF> guideLines(const CanvasGuides &guides, double scale, const QSizeF &size);

    static constexpr double minimumGridSpacing = 4;
    static constexpr double guideReach = 0.5;
};

} // namespace quorvel
