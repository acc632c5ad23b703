/*
 * Links the design space, in which layers are stored and hit, with the view points in which they
 * are drawn. fit() yields the scale that the drawing helpers multiply by and the tolerances divide
 * by, which keeps reaches and handle sizes constant on screen at any canvas size. The functions
 * hold no state, and layers found are returned as copies.
 */
#include "Quorvel/editor/CanvasGeometry.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

QString truncated(double value)
{
    // "%lld" of a value truncated toward zero; what cannot be a 64-bit
    // integer shows as its nearest end (or 0 for not a number).
    constexpr double limit = 9.2e18;
    // Tested first because clamping leaves NaN as it is, and converting that to an integer is
    // undefined. The limit below lies just under the largest 64-bit value for the same reason.
    if (std::isnan(value))
        return QStringLiteral("0");
    const double clamped = std::clamp(std::trunc(value), -limit, limit);
    return QString::number(static_cast<long long>(clamped));
}

} // namespace

CanvasFit CanvasGeometry::fit(const QSizeF &area)
{
    const double W = area.width(), H = area.height();
    double h = W / aspect;
    double w = W;
    // The full width is tried first. An area of 1000 × 500 would need a height of 562.5 but has
    // 480 free, so the canvas becomes about 853 × 480 with a scale of about 0.444.
    if (h > H - 2 * verticalMargin) {
        h = std::max(minimumCanvas, H - 2 * verticalMargin);
        w = h * aspect;
    }
    // Each side has its own minimum, so in a tiny area the canvas can lose its 16:9 shape and
    // extend past the area. The scale, a divisor elsewhere, stays above zero.
    const double canvasWidth = std::max(minimumCanvas, w);
    const double canvasHeight = std::max(minimumCanvas, h);
    CanvasFit fit;
    fit.canvas = QRectF(W / 2 - canvasWidth / 2, H / 2 - canvasHeight / 2, canvasWidth, canvasHeight);
    fit.scale = canvasWidth / designWidth;
    return fit;
}

std::optional<Layer> CanvasGeometry::selectedLayer(const Template &tpl, const std::optional<QUuid> &layerID)
{
    if (!layerID)
        return std::nullopt;
    for (const Layer &layer : tpl.layers) {
        if (layer.id == *layerID)
            return layer;
    }
    return std::nullopt;
}

bool CanvasGeometry::layerContains(const Layer &layer, const QPointF &point)
{
    const LayerFrame &f = layer.frame;
    const double cx = f.x + f.width / 2, cy = f.y + f.height / 2;
    // The point is turned back by the layer's rotation, so that a plain comparison with the half
    // sizes is enough. For a 200 × 100 layer turned by 90 degrees, a point 80 below the centre
    // becomes 80 along its width, which is within 100.
    const double theta = -layer.rotation * M_PI / 180;
    const double dx = point.x() - cx, dy = point.y() - cy;
    const double c = std::cos(theta), s = std::sin(theta);
    return std::abs(c * dx - s * dy) <= f.width / 2 && std::abs(s * dx + c * dy) <= f.height / 2;
}

std::optional<Layer> CanvasGeometry::layerAt(const Template &tpl, const QPointF &point)
{
    // Later layers lie on top, hence the walk from the end.
    for (auto it = tpl.layers.crbegin(); it != tpl.layers.crend(); ++it) {
        if (!it->isHidden && layerContains(*it, point))
            return *it;
    }
    return std::nullopt;
}

QPointF CanvasGeometry::cornerPoint(const LayerFrame &f, CanvasCorner corner)
{
    switch (corner) {
    case CanvasCorner::topLeft:
        return {f.x, f.y};
    case CanvasCorner::topRight:
        return {f.x + f.width, f.y};
    case CanvasCorner::bottomLeft:
        return {f.x, f.y + f.height};
    case CanvasCorner::bottomRight:
        break;
    }
    return {f.x + f.width, f.y + f.height};
}

std::optional<CanvasCorner> CanvasGeometry::handleAt(const Layer &layer, const QPointF &point, double tolerance)
{
    for (CanvasCorner corner : canvasCorners) {
        const QPointF c = cornerPoint(layer.frame, corner);
        if (std::abs(c.x() - point.x()) <= tolerance && std::abs(c.y() - point.y()) <= tolerance)
            return corner;
    }
    return std::nullopt;
}

QPolygonF CanvasGeometry::outline(const Layer &layer, double scale, double inset)
{
    const LayerFrame &f = layer.frame;
    const double w = std::max(1.0, f.width * scale), h = std::max(1.0, f.height * scale);
    // An inset larger than half the size flattens the outline to a line instead of turning it
    // inside out.
    const double halfW = std::max(0.0, w / 2 - inset), halfH = std::max(0.0, h / 2 - inset);
    QTransform turn;
    // QTransform applies the later call to the points first: the rectangle turns about its own
    // centre at the origin and is then moved into place. Swapped, it would swing around the
    // canvas's corner.
    turn.translate((f.x + f.width / 2) * scale, (f.y + f.height / 2) * scale);
    turn.rotate(layer.rotation);
    return turn.map(QPolygonF(QRectF(-halfW, -halfH, 2 * halfW, 2 * halfH)));
}

QRectF CanvasGeometry::handleRect(const LayerFrame &frame, CanvasCorner corner, double scale)
{
    const QPointF c = cornerPoint(frame, corner) * scale;
    return QRectF(c.x() - handleSize / 2, c.y() - handleSize / 2, handleSize, handleSize);
}

QString CanvasGeometry::dragLabelText(const LayerFrame &f)
{
    return truncated(f.x) + QStringLiteral(", ") + truncated(f.y) + QStringLiteral("  \u00B7  ") + truncated(f.width)
        + QStringLiteral(" \u00D7 ") + truncated(f.height);
}

QPointF CanvasGeometry::dragLabelCentre(const LayerFrame &f, double scale)
{
    // A layer at y = 20 with scale 0.5 would put the label at -4, so it is held at 12.
    return {(f.x + f.width / 2) * scale, std::max(12.0, f.y * scale - 14)};
}

double CanvasGeometry::pictureWidth(double canvasWidth, double devicePixelRatio, bool withCamera)
{
    const double width = canvasWidth * devicePixelRatio;
    return withCamera ? std::min(width, double(cameraPictureWidthLimit)) : width;
}

} // namespace quorvel
