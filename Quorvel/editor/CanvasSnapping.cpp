/*
 * Collects the lines a layer may snap to, finds the closest one within reach and reports where
 * guides belong. Moves and resizes share nearestSnap() and the same precedence: a line within
 * tolerance wins, and the grid is consulted only when there is none. Snapping works in design
 * units, while gridLines() and guideLines() produce lines in view points for drawing.
 */
#include "Quorvel/editor/CanvasSnapping.h"

#include "Quorvel/editor/CanvasGeometry.h"

#include <cmath>

namespace quorvel {

namespace {

bool nearAny(double position, const QList<double> &lines)
{
    for (double line : lines) {
        if (std::abs(line - position) < CanvasSnapping::guideReach)
            return true;
    }
    return false;
}

// One axis of a move: the origin and its span, snapped to lines or grid.
double snapAxis(double origin, double span, const QList<double> &lines, const CanvasGridSettings &grid,
                double tolerance)
{
    // Start, centre and end compete, and the winner's offset shifts the whole span. With origin
    // 908 and span 100 the centre is at 958, so a line at 960 gives an offset of 2 and the origin
    // becomes 910.
    if (const auto offset = CanvasSnapping::nearestSnap({origin, origin + span / 2, origin + span}, lines, tolerance))
        return origin + *offset;
    // The grid ignores the tolerance and aligns only the origin, so the far edge lands on it only
    // if the span fits.
    if (grid.snapToGrid)
        return CanvasSnapping::gridRound(origin, grid.gridSize);
    return origin;
}

QList<double> guidesFor(double origin, double span, const QList<double> &lines)
{
    QList<double> guides;
    // Checked against the final position, not the snap that led there, so several guides can show
    // at once, and a grid-rounded layer that happens to meet a line gets one too.
    for (double position : {origin, origin + span / 2, origin + span}) {
        if (nearAny(position, lines))
            guides.append(position);
    }
    return guides;
}

} // namespace

SnapLines CanvasSnapping::snapCandidates(const Template &tpl, const QUuid &draggedLayerID, bool smartGuides)
{
    const double w = CanvasGeometry::designWidth, h = CanvasGeometry::designHeight;
    // The canvas itself always contributes 0, 960 and 1920 across and 0, 540 and 1080 down, even
    // with smart guides off.
    SnapLines lines{{0, w / 2, w}, {0, h / 2, h}};
    if (!smartGuides)
        return lines;
    for (const Layer &layer : tpl.layers) {
        if (layer.id == draggedLayerID || layer.isHidden)
            continue;
        const LayerFrame &f = layer.frame;
        lines.xs << f.x << f.x + f.width / 2 << f.x + f.width;
        lines.ys << f.y << f.y + f.height / 2 << f.y + f.height;
    }
    return lines;
}

std::optional<double> CanvasSnapping::nearestSnap(const QList<double> &moving, const QList<double> &candidates,
                                                  double tolerance)
{
    std::optional<double> best;
    for (double m : moving) {
        for (double c : candidates) {
            const double d = c - m;
            // Written as a negated comparison so that a NaN distance is skipped as well. The sign
            // of `d` is kept because callers add it to their position.
            if (!(std::abs(d) <= tolerance))
                continue;
            if (!best || std::abs(d) < std::abs(*best))
                best = d;
        }
    }
    return best;
}

double CanvasSnapping::gridRound(double value, double gridSize)
{
    // The lower bound prevents a division by zero. With a size of 40, 130 is 3.25 steps and
    // becomes 120.
    const double g = std::max(1.0, gridSize);
    return std::round(value / g) * g;
}

CanvasSnapping::Move CanvasSnapping::snapMove(const SnapLines &lines, const CanvasGridSettings &grid,
                                              const LayerFrame &proposed, double tolerance)
{
    Move move;
    move.x = snapAxis(proposed.x, proposed.width, lines.xs, grid, tolerance);
    move.y = snapAxis(proposed.y, proposed.height, lines.ys, grid, tolerance);
    // Guides must be derived from the snapped `move.x` and `move.y`; the proposed position may
    // still be several units away from the line.
    move.guides.xs = guidesFor(move.x, proposed.width, lines.xs);
    move.guides.ys = guidesFor(move.y, proposed.height, lines.ys);
    return move;
}

CanvasSnapping::Move CanvasSnapping::snapMove(const Template &tpl, const QUuid &draggedLayerID,
                                              const CanvasGridSettings &grid, const LayerFrame &proposed,
                                              double tolerance)
{
    return snapMove(snapCandidates(tpl, draggedLayerID, grid.smartGuides), grid, proposed, tolerance);
}

CanvasSnapping::Edge CanvasSnapping::snapValue(const QList<double> &candidates, double value, double tolerance,
                                               const CanvasGridSettings &grid)
{
    // The edge and its guide are the same number, so the line is drawn exactly where the edge
    // stops.
    if (const auto offset = nearestSnap({value}, candidates, tolerance))
        return {value + *offset, value + *offset};
    if (grid.snapToGrid)
        return {gridRound(value, grid.gridSize), std::nullopt};
    return {value, std::nullopt};
}

CanvasSnapping::GridLines CanvasSnapping::gridLines(const QSizeF &size, double spacing)
{
    GridLines grid;
    // The negated test also refuses NaN, and infinity needs its own check because it passes the
    // first. Without a lower bound, a spacing of 0 would never reach the width and the loops below
    // would not end.
    if (!(spacing >= minimumGridSpacing) || !std::isfinite(spacing))
        return grid;
    const double width = size.width(), height = size.height();
    // Multiples rather than sums, so long rows of lines do not drift.
    for (int i = 1; i * spacing < width; ++i)
        grid.lines.append(QLineF(i * spacing, 0, i * spacing, height));
    for (int i = 1; i * spacing < height; ++i)
        grid.lines.append(QLineF(0, i * spacing, width, i * spacing));
    grid.centre.append(QLineF(width / 2, 0, width / 2, height));
    grid.centre.append(QLineF(0, height / 2, width, height / 2));
    return grid;
}

QList<QLineF> CanvasSnapping::guideLines(const CanvasGuides &guides, double scale, const QSizeF &size)
{
    QList<QLineF> lines;
    // Only the guide's own coordinate is scaled, as `size` is already in points: x = 960 at scale
    // 0.5 is drawn at 480 over the full height.
    for (double x : guides.xs)
        lines.append(QLineF(x * scale, 0, x * scale, size.height()));
    for (double y : guides.ys)
        lines.append(QLineF(0, y * scale, size.width(), y * scale));
    return lines;
}

} // namespace quorvel
