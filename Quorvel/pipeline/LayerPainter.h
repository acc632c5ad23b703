#pragma once

#include "Quorvel/model/BoxStyle.h"
#include "Quorvel/model/CameraContent.h"
#include "Quorvel/model/Fill.h"
#include "Quorvel/model/Layer.h"
#include "Quorvel/model/TextStyle.h"
#include "Quorvel/pipeline/LayerBitmap.h"
#include "Quorvel/pipeline/PictureProvider.h"

#include <QBrush>
#include <QFont>
#include <QGradientStops>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <optional>

namespace quorvel {

// Stateless drawing of one layer. Geometry is in design points on the
// 1920 × 1080 canvas, origin top-left, y down; the painter handed in already
// maps design points onto the bitmap (see LayerBitmap), and `scale` is its
// output pixels per point, for what is set in pixels (shadows). Every
// operation leaves the painter's state as it found it. Safe on several threads
// as long as each draws into its own image.
namespace LayerPainter {

// ---- shapes, fills, pictures and shadows

// The rectangle a layer's bitmap must cover: the frame (its bounding box when
// rotated), grown by `margin`, the shadow's reach and 4 points.
QRectF paddedBounds(const Layer &layer, double margin);

// Draws the layer with its rotation and shadow. `text` is the clock's text;
// `picture` replaces the image layer's asset (one frame of an animation);
// `pictures` looks up the image layer's asset otherwise.
void draw(QPainter &painter, const Layer &layer, const std::optional<QString> &text,
          const std::optional<QImage> &picture, double scale, const PictureProvider &pictures = {});

// The gradient of a fill: stops by location, clamped to 0…1, a lone stop (or
// the fill's colour when there is none) held over the whole length.
QGradientStops gradientStops(const Fill &fill);

// The brush that paints `fill` over `rect`; nothing for a clear fill, or a
// radial fill over an empty rectangle.
std::optional<QBrush> fillBrush(const Fill &fill, const QRectF &rect);

// Paints `fill` laid out over `rect`: solid and radial fills cover `clip`
// (`rect` when absent), a linear fill covers the painter's whole clip.
void paintFill(const Fill &fill, QPainter &painter, const std::optional<QRectF> &clip, const QRectF &rect);

QPainterPath shapePath(ShapeType shape, double cornerRadius, const QRectF &rect);
// Camera layers take rectangles, rounded rectangles, capsules and ellipses only.
QPainterPath cameraShapePath(const CameraContent &camera, const QRectF &rect);

// The box behind text: fill and outline of a (rounded) rectangle.
void drawBox(const BoxStyle &box, QPainter &painter, const QRectF &rect);

// Places a picture by its fit; corners round the frame for `fill` and the
// drawn picture otherwise.
void drawImage(const QImage &picture, ImageFit fit, QPainter &painter, double cornerRadius, const QRectF &rect);

// The look of a picture that is missing and of a video before it plays.
void drawMissingMediaBox(QPainter &painter, const QRectF &rect);

// The camera layer's shape before the live picture goes on it: black, or the
// "Webcam" placeholder.
void drawCameraPlaceholder(QPainter &painter, const Layer &layer, const CameraContent &camera, bool placeholder,
                           double scale);

// ---- text

// Typographic size of one line, in design points.
struct TextLineMetrics {
    double width = 0;
    double ascent = 0;
    double descent = 0;
};

// The font of a style at its size in design points (1 point at least).
// "System" or an empty family is the desktop's default sans.
QFont font(const TextStyle &style);

// One line of text as the painter lays it out; the pack importer sizes
// imported text with it. Safe on worker threads.
TextLineMetrics measureLine(const QString &text, const TextStyle &style);

// Pieces between spaces and line breaks (CR LF is one); tabs don't split.
QStringList splitWords(const QString &text);

// The style shrunk until the text fits a box of `width` × `height`; sizes of
// 6 points or less are never shrunk. An enabled outline shrinks with the text.
TextStyle fitText(const QString &text, const TextStyle &style, bool oneLine, double width, double height);

// Draws a text into `rect` with the style's outline and fill, centred
// vertically. Glyphs may reach 0.45 × size (plus the outline) beyond `rect`
// and are cut there.
void drawText(const QString &text, const TextStyle &style, QPainter &painter, bool oneLine, bool autoFit,
              const QRectF &rect, double scale);

// A ticker's text drawn once as a strip starting at x = 0, as high as the
// layer's frame, and the strip's width in design points (at least 10).
struct TextStrip {
    LayerBitmap bitmap;
    double width = 0;
};

// Nothing when the strip's bitmap would be too large.
std::optional<TextStrip> textStrip(const Layer &layer, const TickerContent &ticker, double scale);

} // namespace LayerPainter

} // namespace quorvel
