#pragma once

#include <QImage>
#include <QSizeF>

#include <optional>

class QPainter;

namespace quorvel {

// The canvas's surface in device pixels: the checkerboard, the rendered
// picture, the grid and the inner border, cut to the rounded canvas, and the
// soft shadow around it. Each part is kept until what it depends on changes,
// so a paint is one copy of the surface and a new picture one composition.
class CanvasSurface {
public:
    static constexpr double checkerSquare = 12;

    // The canvas's size in points and the screen's pixels per point.
    void setGeometry(const QSizeF &size, double ratio);
    QSize pixelSize() const { return m_pixels; }
    double ratio() const { return m_ratio; }

    // Lays the picture (stretched to the canvas) over the checkerboard, then
    // the grid when a spacing in points is given, then the border. A picture
    // of the surface's size becomes the surface itself; over an opaque one
    // the checkerboard is left out.
    void compose(QImage picture, bool opaque, std::optional<double> gridSpacing);
    // Ready to draw at the canvas's top-left, in points.
    const QImage &image() const { return m_surface; }

    // The shadow outside the canvas, for a canvas whose top-left is `origin`.
    void paintShadow(QPainter &painter, const QPointF &origin);

    // The grid over an image of the canvas in device pixels: white lines at
    // every multiple of `spacing` points (0.5 points wide, 0.16 opaque) and
    // the centre cross (0.75 points, 0.35 opaque), laid only where the image
    // is already drawn. Nothing under 4 points of spacing.
    static void bakeGrid(QImage &image, const QSizeF &size, double spacing, double ratio);

private:
    void makeChecker();
    void makeBorder();
    void makeShadow();

    QSizeF m_size;
    double m_ratio = 1;
    QSize m_pixels;
    QImage m_checker; // the rounded checkerboard; its alpha is the canvas's shape
    QImage m_surface;
    QImage m_border; // the inner border alone
    QImage m_shadow;
    QPoint m_shadowOffset; // of the shadow image from the canvas's top-left, device pixels
};

} // namespace quorvel
