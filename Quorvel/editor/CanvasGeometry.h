#pragma once

#include "Quorvel/model/Template.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <array>
#include <optional>

namespace quorvel {

// The resize handles, in the order every loop over them takes.
enum class CanvasCorner { topLeft, topRight, bottomLeft, bottomRight };

inline constexpr std::array<CanvasCorner, 4> canvasCorners{CanvasCorner::topLeft, CanvasCorner::topRight,
                                                           CanvasCorner::bottomLeft, CanvasCorner::bottomRight};

// Where the design canvas sits in the space it is given and how large it is.
struct CanvasFit {
    QRectF canvas; // in the space's points, centred
    double scale = 1; // points per design unit
};

// The canvas's geometry: fitting, hit testing, handles and the drag label.
// Points given to the hit tests are in design units (1920 × 1080, origin top
// left, y down); the results for drawing are in view points.
class CanvasGeometry {
public:
    static constexpr double designWidth = 1920;
    static constexpr double designHeight = 1080;
    static constexpr double aspect = 1.7777777777777777;
    // Distances on screen, in points.
    static constexpr double handleReach = 10;
    static constexpr double snapReach = 7;
    static constexpr double handleSize = 10;
    static constexpr double minimumCanvas = 10;
    static constexpr double verticalMargin = 10;
    // The picture with a camera is never wider than this, in pixels.
    static constexpr int cameraPictureWidthLimit = 1600;

    // The largest 16:9 canvas in `area`, at least 10 points each way, with
    // 10 points kept free above and below when the height limits it.
    static CanvasFit fit(const QSizeF &area);

    static double handleTolerance(double scale) { return handleReach / scale; }
    static double snapTolerance(double scale) { return snapReach / scale; }

    // The layer with that id, hidden or not; none for no id or an id that
    // names no layer.
    static std::optional<Layer> selectedLayer(const Template &tpl, const std::optional<QUuid> &layerID);
    // Inside the layer's frame turned by its rotation about its centre
    // (edges count as inside).
    static bool layerContains(const Layer &layer, const QPointF &point);
    // The topmost visible layer containing the point.
    static std::optional<Layer> layerAt(const Template &tpl, const QPointF &point);
    static QPointF cornerPoint(const LayerFrame &frame, CanvasCorner corner);
    // The first corner, in handle order, within `tolerance` of the point on
    // both axes. Handles sit on the unrotated frame's corners.
    static std::optional<CanvasCorner> handleAt(const Layer &layer, const QPointF &point, double tolerance);

    // A layer's outline in view points: its frame scaled (at least 1 point
    // each way), shrunk by `inset` on every side (so a stroke twice as wide
    // lies inside) and turned about its centre.
    static QPolygonF outline(const Layer &layer, double scale, double inset = 0);
    // The handle square of a corner in view points.
    static QRectF handleRect(const LayerFrame &frame, CanvasCorner corner, double scale);

    // "x, y  ·  w × h", each truncated toward zero.
    static QString dragLabelText(const LayerFrame &frame);
    // The label's centre: 14 points above the layer's top edge, never closer
    // than 12 points to the canvas's top.
    static QPointF dragLabelCentre(const LayerFrame &frame, double scale);

    // Pixels across for the rendered picture: the canvas at the screen's
    // pixel ratio, at most 1600 while a camera picture is shown.
    static double pictureWidth(double canvasWidth, double devicePixelRatio, bool withCamera);
};

} // namespace quorvel
