#pragma once

#include "Quorvel/editor/CanvasGeometry.h"
#include "Quorvel/editor/CanvasGridSettings.h"

#include <optional>

namespace quorvel {

// The pointer shapes the canvas shows.
enum class CanvasCursor {
    arrow,
    openHand,
    closedHand,
    resizeTopLeft,
    resizeTopRight,
    resizeBottomLeft,
    resizeBottomRight,
};

// What one drag does: move a layer, resize it by a corner, or nothing (it
// began on empty canvas). The frame is the layer's frame when it began.
struct CanvasDragMode {
    enum class Kind { move, resize, idle };
    Kind kind = Kind::idle;
    QUuid layerID;
    CanvasCorner corner = CanvasCorner::topLeft;
    LayerFrame start;

    static CanvasDragMode move(const QUuid &id, const LayerFrame &start) { return {Kind::move, id, {}, start}; }
    static CanvasDragMode resize(const QUuid &id, CanvasCorner corner, const LayerFrame &start)
    {
        return {Kind::resize, id, corner, start};
    }
    static CanvasDragMode idle() { return {}; }
    bool operator==(const CanvasDragMode &) const = default;
};

// The keys held during a drag step: Alt turns snapping off, Shift keeps a
// resized layer's proportions.
struct CanvasModifiers {
    bool alt = false;
    bool shift = false;
};

// A drag on the canvas from its first change to its end, and the rules of
// each step. Every step works from the frame at the start and the total
// translation, so a drag never gathers rounding. Pure apart from the state of
// the one drag under way; design units throughout.
class CanvasDrag {
public:
    static constexpr double minimumSize = 8;

    struct Begin {
        CanvasDragMode mode;
        bool changesSelection = false;
        std::optional<QUuid> selection; // the selected layer when changesSelection
        std::optional<CanvasCursor> cursor;
    };
    // A handle of the selected layer resizes it; a point inside the selected
    // layer moves it (even under another layer); else the topmost layer
    // there is selected and moved; on empty canvas the selection is cleared.
    static Begin beginDrag(const Template &tpl, const std::optional<QUuid> &selectedLayerID, const QPointF &point,
                           double handleTolerance);

    struct Step {
        std::optional<LayerFrame> frame; // the frame to write; none for an idle drag
        CanvasGuides guides;
    };
    // One step. A step with no translation gives the start frame unsnapped
    // and no guides, so a plain click (or a drag back to where it began)
    // leaves the layer where it was.
    static Step step(const CanvasDragMode &mode, const Template &tpl, const QPointF &translation,
                     CanvasModifiers modifiers, const CanvasGridSettings &grid, double snapTolerance);
    // A resize from `start` by a corner: the corner's two edges follow the
    // translation and snap (the vertical one not while Shift keeps the
    // proportions); at least 8 units wide and, unless proportions are kept,
    // 8 high. `guides` receives at most one line per axis.
    static LayerFrame resize(const LayerFrame &start, CanvasCorner corner, const QPointF &translation,
                             CanvasModifiers modifiers, const SnapLines &lines, const CanvasGridSettings &grid,
                             double snapTolerance, CanvasGuides *guides = nullptr);

    // The template with that layer's frame set; none when the layer is gone
    // or already has exactly that frame, so nothing is written for nothing.
    static std::optional<Template> withFrame(const Template &tpl, const QUuid &layerID, const LayerFrame &frame);

    static CanvasCursor resizeCursor(CanvasCorner corner);

    struct Hover {
        bool changes = false; // whether hover state and cursor change at all
        std::optional<CanvasCursor> cursor;
        std::optional<QUuid> hovered;
    };
    // The pointer at `point` (none: it left the canvas).
    static Hover hover(const Template &tpl, const std::optional<QUuid> &selectedLayerID,
                       const std::optional<QPointF> &point, bool dragging, double handleTolerance);

    bool isActive() const { return m_mode.has_value(); }
    const std::optional<CanvasDragMode> &mode() const { return m_mode; }
    const CanvasGuides &guides() const { return m_guides; }

    struct Change {
        std::optional<Begin> began; // set on the drag's first change
        std::optional<LayerFrame> frame; // to write to mode()->layerID
        bool guidesChanged = false;
    };
    // A change of the drag under way (the first one begins it): `start` is
    // where the pointer went down and `translation` how far it is from
    // there, both in design units; `scale` is points per design unit.
    Change change(const Template &tpl, const std::optional<QUuid> &selectedLayerID, const QPointF &start,
                  const QPointF &translation, CanvasModifiers modifiers, const CanvasGridSettings &grid, double scale);
    // Ends the drag; true when guides were shown (they are cleared).
    bool end();

private:
    std::optional<CanvasDragMode> m_mode;
    CanvasGuides m_guides;
};

} // namespace quorvel
