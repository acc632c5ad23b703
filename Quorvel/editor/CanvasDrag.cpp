/*
 * Turns a press and the movement after it into a sequence of layer frames. The first call to
 * change() uses beginDrag() to decide what the press took hold of and stores that as the mode;
 * this and later calls then hand the mode to step(), which moves the layer through CanvasSnapping
 * or goes through resize(). Nothing here writes to the template: frames come back to the caller,
 * and withFrame() builds a changed copy. The stored mode lasts until end(), so a drag that isn't
 * ended would carry over into the next press. hover() leaves that state alone and is told by its
 * caller whether a drag is under way.
 */
#include "Quorvel/editor/CanvasDrag.h"

#include "Quorvel/editor/CanvasSnapping.h"

namespace quorvel {

namespace {

bool isLeft(CanvasCorner corner)
{
    return corner == CanvasCorner::topLeft || corner == CanvasCorner::bottomLeft;
}

bool isTop(CanvasCorner corner)
{
    return corner == CanvasCorner::topLeft || corner == CanvasCorner::topRight;
}

} // namespace

CanvasDrag::Begin CanvasDrag::beginDrag(const Template &tpl, const std::optional<QUuid> &selectedLayerID,
                                        const QPointF &point, double handleTolerance)
{
    Begin begin;
    if (const std::optional<Layer> selected = CanvasGeometry::selectedLayer(tpl, selectedLayerID)) {
        // Handles are tested before the layer's body because their reach overlaps it: the other
        // way round, a press just inside a corner would move the layer instead of resizing it.
        if (const auto corner = CanvasGeometry::handleAt(*selected, point, handleTolerance)) {
            begin.mode = CanvasDragMode::resize(selected->id, *corner, selected->frame);
            begin.cursor = resizeCursor(*corner);
            return begin;
        }
        if (CanvasGeometry::layerContains(*selected, point)) {
            begin.mode = CanvasDragMode::move(selected->id, selected->frame);
            begin.cursor = CanvasCursor::closedHand;
            return begin;
        }
    }
    // From here the press missed the selected layer, so the selection changes in both branches. On
    // empty canvas `selection` stays empty, which together with this flag means clear it.
    begin.changesSelection = true;
    if (const std::optional<Layer> hit = CanvasGeometry::layerAt(tpl, point)) {
        begin.selection = hit->id;
        begin.mode = CanvasDragMode::move(hit->id, hit->frame);
        begin.cursor = CanvasCursor::closedHand;
    } else {
        begin.mode = CanvasDragMode::idle();
    }
    return begin;
}

LayerFrame CanvasDrag::resize(const LayerFrame &start, CanvasCorner corner, const QPointF &translation,
                              CanvasModifiers modifiers, const SnapLines &lines, const CanvasGridSettings &grid,
                              double snapTolerance, CanvasGuides *guides)
{
    double L = start.x, T = start.y, R = start.x + start.width, B = start.y + start.height;
    const bool left = isLeft(corner), top = isTop(corner);
    // These are references to two of the four edges, so every later assignment also changes what
    // `R - L` and `B - T` read. The opposite two edges are never assigned and stay anchored.
    double &horizontal = left ? L : R;
    double &vertical = top ? T : B;
    horizontal += translation.x();
    vertical += translation.y();

    CanvasGuides shown;
    if (!modifiers.alt) {
        const CanvasSnapping::Edge h = CanvasSnapping::snapValue(lines.xs, horizontal, snapTolerance, grid);
        horizontal = h.value;
        if (h.guide)
            shown.xs.append(*h.guide);
        // With Shift the vertical edge is worked out from the width further down, so a snap here
        // would be overwritten and its guide would mark a line the edge had left.
        if (!modifiers.shift) {
            const CanvasSnapping::Edge v = CanvasSnapping::snapValue(lines.ys, vertical, snapTolerance, grid);
            vertical = v.value;
            if (v.guide)
                shown.ys.append(*v.guide);
        }
    }

    // Applied after snapping, so no snap can make the layer too narrow. It also stops an edge from
    // crossing its opposite: with L = 100 and R = 300, dragging a left corner by 250 puts L at
    // 350, the width at -50, and L is set back to 292.
    if (R - L < minimumSize)
        horizontal = left ? R - minimumSize : L + minimumSize;
    const double w0 = start.width, h0 = start.height;
    // The width leads and the height follows: a 400 × 200 start widened to 500 gets a height of
    // 250. A start without width or height has no ratio to divide by and takes the ordinary
    // minimum below.
    if (modifiers.shift && w0 > 0 && h0 > 0) {
        const double height = (R - L) / (w0 / h0);
        vertical = top ? B - height : T + height;
    } else if (B - T < minimumSize) {
        vertical = top ? B - minimumSize : T + minimumSize;
    }
    if (guides)
        *guides = shown;
    return LayerFrame{L, T, R - L, B - T};
}

CanvasDrag::Step CanvasDrag::step(const CanvasDragMode &mode, const Template &tpl, const QPointF &translation,
                                  CanvasModifiers modifiers, const CanvasGridSettings &grid, double snapTolerance)
{
    Step step;
    if (mode.kind == CanvasDragMode::Kind::idle)
        return step;
    if (translation.x() == 0 && translation.y() == 0) {
        step.frame = mode.start;
        return step;
    }
    if (mode.kind == CanvasDragMode::Kind::move) {
        LayerFrame frame = mode.start;
        frame.x += translation.x();
        frame.y += translation.y();
        if (!modifiers.alt) {
            // The template may already hold the frame from an earlier step, so the layer's id goes
            // along to keep its own edges out of the candidates. Otherwise it would snap to where
            // it last was.
            const CanvasSnapping::Move snapped
                = CanvasSnapping::snapMove(tpl, mode.layerID, grid, frame, snapTolerance);
            frame.x = snapped.x;
            frame.y = snapped.y;
            step.guides = snapped.guides;
        }
        step.frame = frame;
        return step;
    }
    const SnapLines lines = CanvasSnapping::snapCandidates(tpl, mode.layerID, grid.smartGuides);
    step.frame = resize(mode.start, mode.corner, translation, modifiers, lines, grid, snapTolerance, &step.guides);
    return step;
}

std::optional<Template> CanvasDrag::withFrame(const Template &tpl, const QUuid &layerID, const LayerFrame &frame)
{
    for (qsizetype i = 0; i < tpl.layers.size(); ++i) {
        if (tpl.layers[i].id != layerID)
            continue;
        if (tpl.layers[i].frame == frame)
            return std::nullopt;
        // The whole template is copied only once a layer with a differing frame is found.
        Template changed = tpl;
        changed.layers[i].frame = frame;
        return changed;
    }
    return std::nullopt;
}

CanvasCursor CanvasDrag::resizeCursor(CanvasCorner corner)
{
    switch (corner) {
    case CanvasCorner::topLeft:
        return CanvasCursor::resizeTopLeft;
    case CanvasCorner::topRight:
        return CanvasCursor::resizeTopRight;
    case CanvasCorner::bottomLeft:
        return CanvasCursor::resizeBottomLeft;
    // The last corner leaves the switch so that the function ends in a return on every path.
    case CanvasCorner::bottomRight:
        break;
    }
    return CanvasCursor::resizeBottomRight;
}

CanvasDrag::Hover CanvasDrag::hover(const Template &tpl, const std::optional<QUuid> &selectedLayerID,
                                    const std::optional<QPointF> &point, bool dragging, double handleTolerance)
{
    Hover hover;
    if (!point) {
        hover.changes = true;
        // If the pointer leaves during a drag, the hovered layer is cleared but the cursor is left
        // unset, so the drag's own shape can stay.
        if (!dragging)
            hover.cursor = CanvasCursor::arrow;
        return hover;
    }
    if (dragging)
        return hover;
    hover.changes = true;
    if (const std::optional<Layer> selected = CanvasGeometry::selectedLayer(tpl, selectedLayerID)) {
        // The same order as in beginDrag(), so the cursor announces what a press would do. A
        // handle also reaches outside the frame, where layerAt() could find another layer or none.
        if (const auto corner = CanvasGeometry::handleAt(*selected, *point, handleTolerance)) {
            hover.cursor = resizeCursor(*corner);
            hover.hovered = selected->id;
            return hover;
        }
    }
    if (const std::optional<Layer> hit = CanvasGeometry::layerAt(tpl, *point)) {
        hover.cursor = CanvasCursor::openHand;
        hover.hovered = hit->id;
    } else {
        hover.cursor = CanvasCursor::arrow;
    }
    return hover;
}

CanvasDrag::Change CanvasDrag::change(const Template &tpl, const std::optional<QUuid> &selectedLayerID,
                                      const QPointF &start, const QPointF &translation, CanvasModifiers modifiers,
                                      const CanvasGridSettings &grid, double scale)
{
    Change change;
    if (!m_mode) {
        // The hit test uses the point where the pointer went down, since by the first change it
        // may have left the handle. The selection and `start` matter only here; later calls go by
        // the stored mode.
        const Begin begin = beginDrag(tpl, selectedLayerID, start, CanvasGeometry::handleTolerance(scale));
        m_mode = begin.mode;
        change.began = begin;
    }
    const Step step
        = CanvasDrag::step(*m_mode, tpl, translation, modifiers, grid, CanvasGeometry::snapTolerance(scale));
    change.frame = step.frame;
    // m_guides holds what was last reported, so the flag is set only when the lines differ,
    // including when they disappear.
    if (step.guides != m_guides) {
        m_guides = step.guides;
        change.guidesChanged = true;
    }
    return change;
}

bool CanvasDrag::end()
{
    m_mode.reset();
    // Read before the guides are cleared, as the result tells whether any were showing.
    const bool hadGuides = !m_guides.isEmpty();
    m_guides = {};
    return hadGuides;
}

} // namespace quorvel
