/*
 * Paints one layer with QPainter, in design points that the painter's transform maps to pixels.
 * draw picks a routine by the layer's content, and drawTurnedAndShadowed wraps it: the rotation is
 * set first, then withShadow collects the content in an image of its own to cast one shadow.
 * Shapes, boxes and camera frames share the path helpers. Ticker text takes a separate way: draw
 * paints only its box, and textStrip makes the text as a bitmap. paddedBounds tells how much room
 * a layer needs with its shadow.
 */
#include "Quorvel/pipeline/LayerPainter.h"

#include "Quorvel/pipeline/ShadowBlur.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>

namespace quorvel {

namespace {

QRectF frameRect(const Layer &layer)
{
    return QRectF(layer.frame.x, layer.frame.y, layer.frame.width, layer.frame.height);
}

// Turns the layer clockwise on screen about its frame's centre.
QTransform rotation(const Layer &layer)
{
    const QPointF centre = frameRect(layer).center();
    QTransform transform;
    // The last call applies first: the centre moves to the origin, the turn happens there, and the
    // centre moves back.
    transform.translate(centre.x(), centre.y());
    transform.rotate(layer.rotation);
    transform.translate(-centre.x(), -centre.y());
    return transform;
}

// A shadow's radius below 0 would shrink the bitmap and cut the layer.
double shadowRadius(const ShadowStyle &shadow)
{
    return std::isfinite(shadow.radius) ? std::max(0.0, shadow.radius) : 0.0;
}

// Draws everything `content` paints as one piece, so that it casts a single
// shadow beneath it. The shadow's offset and blur are in device pixels and
// ignore the rotation, so it always falls the same way on screen.
void withShadow(QPainter &painter, const ShadowStyle &shadow, double scale,
                const std::function<void(QPainter &)> &content)
{
    QPaintDevice *device = painter.device();
    if (!shadow.enabled || !device) {
        content(painter);
        return;
    }
    // As large as the whole device, so the painter's transform fits it unchanged. The painter's
    // clip and opacity are not copied; they take effect when the finished layer is drawn. If the
    // image can't be made, the layer is left out altogether.
    QImage layer(device->width(), device->height(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return;
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        layerPainter.setTransform(painter.combinedTransform());
        content(layerPainter);
    }
    const double offsetX = std::isfinite(shadow.offsetX) ? shadow.offsetX * scale : 0.0;
    const double offsetY = std::isfinite(shadow.offsetY) ? shadow.offsetY * scale : 0.0;
    // Half the radius in device pixels goes to the blur: radius 10 at scale 2 gives 10.
    const std::optional<ShadowBlur::Result> cast
        = ShadowBlur::shadow(layer, shadow.color.qColor(), shadowRadius(shadow) * scale * 0.5);
    painter.save();
    // The collected pixels are already turned and scaled; drawing them through the transform would
    // do both twice.
    painter.resetTransform();
    if (cast)
        painter.drawImage(QPointF(cast->origin) + QPointF(offsetX, offsetY), cast->image);
    painter.drawImage(QPointF(0, 0), layer);
    painter.restore();
}

// The layer's rotation and shadow around what `content` draws into the frame.
void drawTurnedAndShadowed(QPainter &painter, const Layer &layer, double scale,
                           const std::function<void(QPainter &, const QRectF &)> &content)
{
    if (!std::isfinite(layer.rotation))
        return;
    const QRectF frame = frameRect(layer);
    painter.save();
    if (layer.rotation != 0)
        painter.setTransform(rotation(layer), true);
    withShadow(painter, layer.shadow, scale, [&](QPainter &p) { content(p, frame); });
    painter.restore();
}

QPen outlinePen(const Stroke &stroke)
{
    QPen pen(stroke.color.qColor(), stroke.width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

bool strokes(const Stroke &stroke)
{
    // A QPen of width 0 draws a hairline one pixel wide, so width 0 has to be ruled out here.
    return stroke.enabled && stroke.width > 0;
}

void drawShape(QPainter &painter, const ShapeContent &shape, const QRectF &frame)
{
    const QPainterPath path = LayerPainter::shapePath(shape.shape, shape.cornerRadius, frame);
    if (shape.fill.isVisible()) {
        if (const std::optional<QBrush> brush = LayerPainter::fillBrush(shape.fill, frame))
            painter.fillPath(path, *brush);
    }
    if (strokes(shape.stroke))
        painter.strokePath(path, outlinePen(shape.stroke));
}

QRectF inset(const QRectF &rect, double amount)
{
    // Too large an amount gives a negative size: a side of 20 inset by 12 becomes -4, which the
    // text branch of draw tests for.
    return rect.adjusted(amount, amount, -amount, -amount);
}

} // namespace

QRectF LayerPainter::paddedBounds(const Layer &layer, double margin)
{
    QRectF bounds = frameRect(layer);
    if (layer.rotation != 0)
        bounds = rotation(layer).mapRect(bounds);
    double spread = 0;
    // Two radii are four times the blur value that withShadow passes on, and the larger offset is
    // allowed for on all sides. Radius 10 with offsets 4 and -6 gives 20 + 6 + 2 = 28, and with no
    // margin the bounds grow by 32.
    if (layer.shadow.enabled)
        spread = 2 * shadowRadius(layer.shadow)
            + std::max(std::abs(layer.shadow.offsetX), std::abs(layer.shadow.offsetY)) + 2;
    const double grow = margin + spread + 4;
    return bounds.adjusted(-grow, -grow, grow, grow);
}

// `text` is read only for clocks, `picture` and `pictures` only for images; the other kinds draw
// from the layer alone. A layer whose rotation is not finite is not drawn.
void LayerPainter::draw(QPainter &painter, const Layer &layer, const std::optional<QString> &text,
                        const std::optional<QImage> &picture, double scale, const PictureProvider &pictures)
{
    drawTurnedAndShadowed(painter, layer, scale, [&](QPainter &p, const QRectF &frame) {
        std::visit(
            [&](const auto &content) {
                using Content = std::decay_t<decltype(content)>;
                // A content type without a branch here still compiles and draws nothing inside the
                // frame.
                if constexpr (std::is_same_v<Content, ShapeContent>) {
                    drawShape(p, content, frame);
                } else if constexpr (std::is_same_v<Content, TextContent>) {
                    drawBox(content.background, p, frame);
                    const QRectF textRect = inset(frame, content.padding);
                    if (textRect.width() > 0 && textRect.height() > 0 && !content.text.isEmpty())
                        drawText(content.text, content.style, p, false, true, textRect, scale);
                } else if constexpr (std::is_same_v<Content, ImageContent>) {
                    // A picture handed in wins over the asset, even a null one: that shows the
                    // missing-media box without asking `pictures`.
                    std::optional<QImage> shown = picture;
                    if (!shown && content.assetID && pictures)
                        shown = pictures(*content.assetID);
                    if (shown && !shown->isNull())
                        drawImage(*shown, content.fit, p, content.cornerRadius, frame);
                    else
                        drawMissingMediaBox(p, frame);
                } else if constexpr (std::is_same_v<Content, TickerContent>) {
                    drawBox(content.background, p, frame);
                } else if constexpr (std::is_same_v<Content, ClockContent>) {
                    drawBox(content.background, p, frame);
                    drawText(text.value_or(QString()), content.style, p, true, true, inset(frame, content.padding),
                             scale);
                } else if constexpr (std::is_same_v<Content, VideoContent>) {
                    drawMissingMediaBox(p, frame);
                } else if constexpr (std::is_same_v<Content, CameraContent>) {
                    p.fillPath(cameraShapePath(content, frame), QColor(0, 0, 0));
                }
            },
            layer.content);
    });
}

QGradientStops LayerPainter::gradientStops(const Fill &fill)
{
    // The result has at least two stops: an empty list becomes the fill's colour from 0 to 1, and
    // a lone stop is repeated at 1.
    QList<GradientStop> stops = GradientStop::sortByLocation(fill.stops);
    if (stops.isEmpty())
        stops.append(GradientStop{QUuid(), fill.color, 0.0});
    if (stops.size() == 1) {
        GradientStop end = stops.first();
        end.location = 1;
        stops.append(end);
    }
    QGradientStops result;
    result.reserve(stops.size());
    // Locations that arrive as 0.2, NaN, 0.7 come out as 0.2, 0, 0.7 here, and the pass below
    // lifts the middle one to 0.2.
    for (const GradientStop &stop : stops) {
        // A NaN location sorts nowhere in particular; it is held at the start.
        const double location = std::isnan(stop.location) ? 0.0 : std::clamp(stop.location, 0.0, 1.0);
        result.append({location, stop.color.qColor()});
    }
    // Clamping can move a later stop before an earlier one only when the
    // input had NaNs; keep the list ordered, as the gradient needs.
    for (qsizetype i = 1; i < result.size(); ++i)
        result[i].first = std::max(result[i].first, result[i - 1].first);
    return result;
}

std::optional<QBrush> LayerPainter::fillBrush(const Fill &fill, const QRectF &rect)
{
    switch (fill.kind) {
    case FillKind::clear:
        return std::nullopt;
    case FillKind::solid:
        return QBrush(fill.color.qColor());
    case FillKind::linear: {
        const double theta = (std::isfinite(fill.angle) ? fill.angle : 0.0) * M_PI / 180.0;
        const double c = std::cos(theta), s = std::sin(theta);
        // Half the rect's extent along the gradient's direction, so the end lines pass through its
        // corners. For 200 × 100 this is 100 at 0°, 50 at 90° and about 106 at 45°.
        const double half = (std::abs(c * rect.width()) + std::abs(s * rect.height())) / 2;
        const QPointF mid = rect.center();
        QLinearGradient gradient(mid - QPointF(half * c, half * s), mid + QPointF(half * c, half * s));
        gradient.setStops(gradientStops(fill));
        gradient.setSpread(QGradient::PadSpread);
        gradient.setInterpolationMode(QGradient::ComponentInterpolation);
        return QBrush(gradient);
    }
    case FillKind::radial: {
        // Written so that NaN fails too; a zero side would flatten the transform below and leave
        // it without an inverse.
        if (!(rect.width() > 0 && rect.height() > 0))
            return std::nullopt;
        // A unit circle, stretched below into the ellipse that touches all four sides of the rect;
        // the corners lie beyond 1 and take the last stop's colour through PadSpread.
        QRadialGradient gradient(QPointF(0, 0), 1.0);
        gradient.setStops(gradientStops(fill));
        gradient.setSpread(QGradient::PadSpread);
        gradient.setInterpolationMode(QGradient::ComponentInterpolation);
        QBrush brush(gradient);
        QTransform transform;
        transform.translate(rect.center().x(), rect.center().y());
        transform.scale(rect.width() / 2, rect.height() / 2);
        brush.setTransform(transform);
        return brush;
    }
    }
    return std::nullopt;
}

// Solid and radial fills cover `clip`, or `rect` without one. A linear fill does not read `clip`:
// it covers the painter's own clip or else the whole device, with `rect` setting only where the
// gradient runs.
void LayerPainter::paintFill(const Fill &fill, QPainter &painter, const std::optional<QRectF> &clip, const QRectF &rect)
{
    const std::optional<QBrush> brush = fillBrush(fill, rect);
    if (!brush)
        return;
    if (fill.kind != FillKind::linear) {
        painter.fillRect(clip.value_or(rect), *brush);
        return;
    }
    // A linear gradient extends both ways over whatever may be painted.
    QRectF area;
    if (painter.hasClipping()) {
        area = painter.clipBoundingRect();
    } else if (QPaintDevice *device = painter.device()) {
        bool invertible = false;
        // fillRect takes design points, so the device's rectangle is mapped back; under a rotation
        // mapRect gives a box around the turned device, which covers it.
        const QTransform toDesign = painter.combinedTransform().inverted(&invertible);
        if (!invertible)
            return;
        area = toDesign.mapRect(QRectF(0, 0, device->width(), device->height()));
    }
    painter.fillRect(area, *brush);
}

QPainterPath LayerPainter::shapePath(ShapeType shape, double cornerRadius, const QRectF &rect)
{
    QPainterPath path;
    switch (shape) {
    case ShapeType::rectangle:
        path.addRect(rect);
        break;
    case ShapeType::roundedRectangle: {
        // Held to half of each side, so arcs can't overlap: radius 30 on 100 × 40 becomes 20. Zero
        // or a negative radius gives plain corners.
        const double k = std::min({cornerRadius, rect.width() / 2, rect.height() / 2});
        if (k > 0)
            path.addRoundedRect(rect, k, k);
        else
            path.addRect(rect);
        break;
    }
    case ShapeType::capsule: {
        const double k = std::min(rect.width(), rect.height()) / 2;
        if (k > 0)
            path.addRoundedRect(rect, k, k);
        else
            path.addRect(rect);
        break;
    }
    case ShapeType::ellipse:
        path.addEllipse(rect);
        break;
    case ShapeType::triangle:
        // Points up on screen, base along the bottom edge.
        path.moveTo(rect.center().x(), rect.top());
        path.lineTo(rect.right(), rect.bottom());
        path.lineTo(rect.left(), rect.bottom());
        path.closeSubpath();
        break;
    }
    return path;
}

QPainterPath LayerPainter::cameraShapePath(const CameraContent &camera, const QRectF &rect)
{
    // A triangle is not used for cameras: it becomes the full rectangle, here for both callers.
    const ShapeType shape = camera.shape == ShapeType::triangle ? ShapeType::rectangle : camera.shape;
    return shapePath(shape, camera.cornerRadius, rect);
}

void LayerPainter::drawBox(const BoxStyle &box, QPainter &painter, const QRectF &rect)
{
    const bool filled = box.fill.isVisible();
    if (!filled && !box.stroke.enabled)
        return;
    const QPainterPath path
        = shapePath(box.cornerRadius > 0 ? ShapeType::roundedRectangle : ShapeType::rectangle, box.cornerRadius, rect);
    if (filled) {
        if (const std::optional<QBrush> brush = fillBrush(box.fill, rect))
            painter.fillPath(path, *brush);
    }
    if (strokes(box.stroke))
        painter.strokePath(path, outlinePen(box.stroke));
}

void LayerPainter::drawImage(const QImage &picture, ImageFit fit, QPainter &painter, double cornerRadius,
                             const QRectF &rect)
{
    const double w = picture.width(), h = picture.height();
    if (w < 1 || h < 1)
        return;
    QRectF target = rect;
    if (fit != ImageFit::stretch) {
        // A 400 × 200 picture in a 100 × 100 rect has sx 0.25 and sy 0.5: fit takes 0.25 and gives
        // 100 × 50, fill takes 0.5 and gives 200 × 100, 50 over on the left and right.
        const double sx = rect.width() / w, sy = rect.height() / h;
        const double k = fit == ImageFit::fit ? std::min(sx, sy) : std::max(sx, sy);
        target = QRectF(0, 0, w * k, h * k);
        target.moveCenter(rect.center());
    }
    painter.save();
    // Fill needs the clip to trim what hangs over the rect. Otherwise the rounding follows the
    // picture's own edges, not the rect's, so a picture narrower than the rect still shows round
    // corners. Intersecting keeps a clip the caller has set.
    if (fit == ImageFit::fill || cornerRadius > 0) {
        const QPainterPath clip = shapePath(cornerRadius > 0 ? ShapeType::roundedRectangle : ShapeType::rectangle,
                                            cornerRadius, fit == ImageFit::fill ? rect : target);
        painter.setClipPath(clip, Qt::IntersectClip);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, picture);
    painter.restore();
}

void LayerPainter::drawMissingMediaBox(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.fillRect(rect, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.25f));
    QPen pen(QColor::fromRgbF(1, 1, 1, 0.6f), 3);
    // Dash lengths count in line widths: 12 on and 8 off at width 3.
    pen.setDashPattern({12.0 / 3.0, 8.0 / 3.0});
    pen.setDashOffset(0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Half of the pen's width inwards, so the outer edge of the line meets the rect's edge.
    painter.drawRect(inset(rect, 1.5));
    painter.restore();
}

// Without `placeholder` this paints the same black shape as draw does for a camera, rotation and
// shadow included; with it, the base is lighter and carries a label.
void LayerPainter::drawCameraPlaceholder(QPainter &painter, const Layer &layer, const CameraContent &camera,
                                         bool placeholder, double scale)
{
    drawTurnedAndShadowed(painter, layer, scale, [&](QPainter &p, const QRectF &frame) {
        const QColor base = placeholder ? QColor::fromRgbF(0.17f, 0.19f, 0.26f, 1) : QColor(0, 0, 0);
        p.fillPath(cameraShapePath(camera, frame), base);
        if (!placeholder)
            return;
        TextStyle label;
        label.fontFamily = QStringLiteral("System");
        // 12% of the frame's height within limits: 400 gives 48, 100 gives 14 instead of 12, 900
        // gives 72 instead of 108.
        label.fontSize = std::clamp(0.12 * frame.height(), 14.0, 72.0);
        label.bold = true;
        label.italic = false;
        label.alignment = TextAlign::center;
        label.fill = Fill::solid(RGBA{1, 1, 1, 0.75});
        label.stroke.enabled = false;
        drawText(QStringLiteral("Webcam"), label, p, true, true, inset(frame, 8), scale);
    });
}

// Renders the ticker's whole line once, starting at x = 0, with its shadow but without the layer's
// rotation. Nothing comes back when the measured width is not finite or the bitmap is refused, as
// at 5000 points and scale 2: 10000 pixels exceed LayerBitmap's 8192.
std::optional<LayerPainter::TextStrip> LayerPainter::textStrip(const Layer &layer, const TickerContent &ticker,
                                                               double scale)
{
    const QString text = ticker.displayText();
    const double measured = measureLine(text, ticker.style).width;
    if (!std::isfinite(measured))
        return std::nullopt;
    // At least 10 points, so an empty text still has a strip to draw into.
    const double width = std::max(10.0, std::ceil(measured));
    TextStyle style = ticker.style;
    style.alignment = TextAlign::left;
    const QRectF frame = frameRect(layer);
    // The strip is widened to whole points while the text keeps its exact place: a frame from 10.4
    // to 30.4 gives a strip from 10 to 31.
    const double top = std::floor(frame.top());
    const QRectF strip(0, top, width, std::ceil(frame.bottom()) - top);
    std::optional<LayerBitmap> bitmap = LayerBitmap::rasterize(strip, scale, [&](QPainter &painter) {
        withShadow(painter, layer.shadow, scale, [&](QPainter &p) {
            drawText(text, style, p, true, false, QRectF(0, frame.top(), width, frame.height()), scale);
        });
    });
    if (!bitmap)
        return std::nullopt;
    return TextStrip{std::move(*bitmap), width};
}

} // namespace quorvel
