#pragma once

#include "Quorvel/editor/CanvasGeometry.h"
#include "Quorvel/editor/CanvasGridSettings.h"

#include <QColor>
#include <QSizeF>

class QPainter;

namespace quorvel {

// The canvas's drawing over its surface: outlines, handles, the drag
// label, guides and the drop border. The painter's
// origin is the canvas's top-left, in points; `pixelRatio` turns point
// widths into the cosmetic pens' device pixels.
class CanvasChrome {
public:
    static constexpr double cornerRadius = 10;

    static void paintGuides(QPainter &painter, const CanvasGuides &guides, double scale, const QSizeF &canvas,
                            double pixelRatio);
    // Selected: accent, 1.5 points, solid; hovered: white 0.7, 1 point,
    // dashed 5 on 3 off; both inside the layer's turned frame.
    static void paintOutline(QPainter &painter, const Layer &layer, double scale, bool selected, const QColor &accent);
    static void paintHandles(QPainter &painter, const LayerFrame &frame, double scale, const QColor &accent);
    static void paintDragLabel(QPainter &painter, const LayerFrame &frame, double scale);
    // While something is dragged over the canvas: the accent drop border.
    static void paintDropBorder(QPainter &painter, const QSizeF &canvas, const QColor &accent);

    static QColor guideColor() { return QColor::fromRgbF(1.0f, 0.25f, 0.6f); }
};

} // namespace quorvel
