/*
 * Builds the canvas's pixels as premultiplied images that are kept between paints. setGeometry has
 * to come first: it fixes the device-pixel size and empties the checkerboard, border and shadow
 * images, which are then rebuilt on first use. compose stacks checkerboard, picture, grid and
 * border in device pixels, with the image's ratio held at 1, and sets the real ratio at the end.
 * The checkerboard's alpha is the mask for the whole stack, so later layers change colour inside
 * the rounded shape and leave its edge alone. paintShadow needs the geometry but not a composed
 * surface.
 */
#include "Quorvel/editor/CanvasSurface.h"

#include "Quorvel/controls/Checkerboard.h"
#include "Quorvel/controls/GlassPainter.h"
#include "Quorvel/editor/CanvasChrome.h"
#include "Quorvel/editor/CanvasSnapping.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel {

namespace {

constexpr double shadowRadius = 14;
constexpr double shadowDrop = 6;
constexpr double shadowOpacity = 0.25;

QPainterPath roundedCanvas(const QSizeF &size, double inset)
{
    // The radius shrinks with the inset so that the inner curve stays concentric with the outer
    // one, and stops at 0 for insets beyond the corner radius.
    const double radius = std::max(0.0, CanvasChrome::cornerRadius - inset);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size).adjusted(inset, inset, -inset, -inset), radius, radius);
    return path;
}

// One column or row of pixels a grid line covers, and how much of white it
// lays there (of 256).
struct GridPixel {
    int index;
    int weight;
};

// The pixels of a line `width` device pixels wide centred at `at`, the edge
// pixels covered in part.
void addBand(QList<GridPixel> &pixels, double at, double width, double opacity, int length)
{
    // A line at 5 points with ratio 2 and width 0.5 points arrives as at = 10, width = 1. It spans
    // 9.5 to 10.5, so pixels 9 and 10 are each half covered, and at opacity 0.16 each gets
    // round(0.5 * 0.16 * 256) = 20.
    const double from = at - width / 2, to = at + width / 2;
    // Clamping to the image keeps the indexes valid for the raw writes in bakeGrid. A line on the
    // canvas's edge keeps just its inner half.
    const int first = std::max(0, int(std::floor(from)));
    const int last = std::min(length, int(std::ceil(to)));
    for (int i = first; i < last; ++i) {
        const double coverage = std::clamp(std::min(to, i + 1.0) - std::max(from, double(i)), 0.0, 1.0);
        const int weight = int(std::lround(coverage * opacity * 256));
        if (weight > 0)
            pixels.append({i, weight});
    }
}

// White over a premultiplied pixel by the source-atop rule: only where the
// canvas is drawn, its alpha kept.
inline void layWhite(QRgb &pixel, int weight)
{
    const int alpha = qAlpha(pixel);
    if (alpha == 0)
        return;
    // Premultiplied white at this alpha is alpha itself in every channel. With alpha 255, channel
    // 100 and weight 41 this gives (255 * 41 + 100 * 215) >> 8 = 124. A channel no greater than
    // alpha stays so, which keeps the pixel valid premultiplied data.
    const auto mix = [&](int c) { return (alpha * weight + c * (256 - weight)) >> 8; };
    pixel = qRgba(mix(qRed(pixel)), mix(qGreen(pixel)), mix(qBlue(pixel)), alpha);
}

} // namespace

void CanvasSurface::setGeometry(const QSizeF &size, double ratio)
{
    // At least one pixel each way, so the images made from this size are never null for being
    // empty.
    const QSize pixels(std::max(1, int(std::lround(size.width() * ratio))),
                       std::max(1, int(std::lround(size.height() * ratio))));
    if (size == m_size && ratio == m_ratio && pixels == m_pixels)
        return;
    m_size = size;
    m_ratio = ratio;
    m_pixels = pixels;
    // Empty images mark the parts to rebuild. m_surface keeps its old pixels until the next
    // compose, so a caller must compose again after a change.
    m_checker = QImage();
    m_border = QImage();
    m_shadow = QImage();
}

void CanvasSurface::makeBorder()
{
    m_border = QImage(m_pixels, QImage::Format_ARGB32_Premultiplied);
    m_border.fill(Qt::transparent);
    QPainter p(&m_border);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(m_ratio, m_ratio);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18f), 1));
    p.setBrush(Qt::NoBrush);
    // Half a point of inset with a pen one point wide puts the stroke between the canvas's edge
    // and one point inside it, so none of it is cut off.
    p.drawPath(roundedCanvas(m_size, 0.5));
}

void CanvasSurface::makeChecker()
{
    m_checker = QImage(m_pixels, QImage::Format_ARGB32_Premultiplied);
    m_checker.fill(Qt::transparent);
    QPainter p(&m_checker);
    p.setRenderHint(QPainter::Antialiasing, true);
    // At ratio 1.25 a square is 15 pixels and can be tiled; at 1.1 it is 13.2 and takes the other
    // branch, since a tile of rounded size would drift from the true spacing.
    const double square = checkerSquare * m_ratio;
    if (std::abs(square - std::round(square)) < 1e-6) {
        // Whole-pixel squares: one tile of four, repeated by the brush.
        const int edge = int(std::round(square));
        QImage tile(2 * edge, 2 * edge, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter t(&tile);
            Checkerboard::paint(t, QRectF(0, 0, 2 * edge, 2 * edge), edge);
        }
        p.scale(m_ratio, m_ratio);
        QBrush brush(tile);
        // Undoes the painter's scale for the brush alone: the path stays in points while the
        // tile's pixels land one for one on device pixels.
        brush.setTransform(QTransform::fromScale(1 / m_ratio, 1 / m_ratio));
        p.fillPath(roundedCanvas(m_size, 0), brush);
    } else {
        p.scale(m_ratio, m_ratio);
        // The black fill supplies just the antialiased alpha of the shape. SourceIn then puts the
        // squares' colours in its place, scaled by that alpha, so nothing appears outside the
        // corners.
        p.fillPath(roundedCanvas(m_size, 0), Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        Checkerboard::paint(p, QRectF(QPointF(0, 0), m_size), checkerSquare);
    }
}

void CanvasSurface::compose(QImage picture, bool opaque, std::optional<double> gridSpacing)
{
    if (m_checker.isNull())
        makeChecker();
    const QRect all(QPoint(0, 0), m_pixels);
    // Taking over the picture's own pixels needs both the exact size and the premultiplied format;
    // bakeGrid later skips images of another format.
    if (picture.size() == m_pixels && picture.format() == QImage::Format_ARGB32_Premultiplied) {
        // The checkerboard goes behind the picture, showing where it is
        // transparent; the picture's corners are then cut round.
        m_surface = std::move(picture);
        // The picture may carry a ratio of its own. At 1, the painters below and the grid count in
        // device pixels.
        m_surface.setDevicePixelRatio(1);
        QPainter p(&m_surface);
        if (!opaque) {
            p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
            p.drawImage(QPoint(0, 0), m_checker);
        }
        // DestinationIn multiplies what is there by the checkerboard's alpha. Away from the
        // corners that alpha is full, so four small boxes do the work of a pass over the whole
        // image. The extra point leaves room for the antialiased curve.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        const int corner = int(std::ceil((CanvasChrome::cornerRadius + 1) * m_ratio));
        const int w = m_pixels.width(), h = m_pixels.height();
        for (const QRect &box : {QRect(0, 0, corner, corner), QRect(w - corner, 0, corner, corner),
                                 QRect(0, h - corner, corner, corner), QRect(w - corner, h - corner, corner, corner)})
            p.drawImage(box.topLeft(), m_checker, box & all);
    } else {
        // A copy, because the checkerboard is used again by later compositions. With a null
        // picture it is shown bare. SourceAtop keeps its alpha, so a stretched picture needs no
        // separate corner cut.
        m_surface = m_checker.copy();
        m_surface.setDevicePixelRatio(1);
        if (!picture.isNull()) {
            QPainter p(&m_surface);
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(QRectF(all), picture);
        }
    }
    if (gridSpacing)
        bakeGrid(m_surface, m_size, *gridSpacing, m_ratio);
    if (m_border.isNull())
        makeBorder();
    {
        // The border lies along the edges: only those strips are laid on.
        QPainter p(&m_surface);
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        const int edge = int(std::ceil((CanvasChrome::cornerRadius + 1) * m_ratio));
        const int w = m_pixels.width(), h = m_pixels.height();
        // The side strips begin below the top strip and end above the bottom one, because the
        // translucent border would come out brighter where it was laid twice. With h = 100 and
        // edge = 20 they cover rows 20 to 79.
        for (const QRect &strip : {QRect(0, 0, w, edge), QRect(0, h - edge, w, edge),
                                   QRect(0, edge, edge, h - 2 * edge), QRect(w - edge, edge, edge, h - 2 * edge)}) {
            // QPainter reads a source size of zero or less as "to the end of the image", so an
            // empty side strip must be skipped.
            if (strip.isValid())
                p.drawImage(strip.topLeft(), m_border, strip);
        }
    }
    m_surface.setDevicePixelRatio(m_ratio);
}

void CanvasSurface::bakeGrid(QImage &image, const QSizeF &size, double spacing, double ratio)
{
    // The rows are written below as raw premultiplied QRgb values, which holds for this format
    // alone.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const CanvasSnapping::GridLines grid = CanvasSnapping::gridLines(size, spacing);
    QList<GridPixel> columns, rows;
    const auto add = [&](const QList<QLineF> &lines, double width, double opacity) {
        for (const QLineF &line : lines) {
            if (line.x1() == line.x2())
                addBand(columns, line.x1() * ratio, width * ratio, opacity, image.width());
            else
                addBand(rows, line.y1() * ratio, width * ratio, opacity, image.height());
        }
    };
    add(grid.lines, 0.5, 0.16);
    add(grid.centre, 0.75, 0.35);
    if (columns.isEmpty() && rows.isEmpty())
        return;
    // Row by row, so memory is read in order.
    QList<int> rowWeight(image.height(), 0);
    for (const GridPixel &row : rows)
        rowWeight[row.index] = row.weight;
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        if (const int weight = rowWeight[y]) {
            for (int x = 0; x < image.width(); ++x)
                layWhite(line[x], weight);
        }
        // Columns go on after the row's own weight, so a crossing receives both layers of white.
        for (const GridPixel &column : columns)
            layWhite(line[column.index], column.weight);
    }
}

void CanvasSurface::makeShadow()
{
    // Blur, drop and 4 points to spare: 24 points, which is 36 pixels at ratio 1.5. The same
    // margin goes on all four sides.
    const int margin = int(std::ceil((shadowRadius + shadowDrop + 4) * m_ratio));
    m_shadowOffset = QPoint(-margin, -margin);
    m_shadow = QImage(m_pixels + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    m_shadow.fill(Qt::transparent);
    QPainter p(&m_shadow);
    // The margin is in device pixels, so the shift comes before the scale to points.
    p.translate(margin, margin);
    p.scale(m_ratio, m_ratio);
    GlassPainter::paintShadow(p, roundedCanvas(m_size, 0), QColor::fromRgbF(0, 0, 0, float(shadowOpacity)),
                              shadowRadius, QPointF(0, shadowDrop));
}

void CanvasSurface::paintShadow(QPainter &painter, const QPointF &origin)
{
    // Until setGeometry has run, the size is invalid and counts as empty.
    if (m_pixels.isEmpty())
        return;
    if (m_shadow.isNull())
        makeShadow();
    // Only the strips around the canvas hold shadow; the canvas covers the rest.
    const int margin = -m_shadowOffset.x();
    const int w = m_shadow.width(), h = m_shadow.height();
    // The side strips are as high as the canvas itself, at least one pixel, so none of the four is
    // empty.
    const QRect strips[]
        = {QRect(0, 0, w, margin), QRect(0, h - margin, w, margin), QRect(0, margin, margin, h - 2 * margin),
           QRect(w - margin, margin, margin, h - 2 * margin)};
    painter.save();
    painter.translate(origin);
    // The painter counts in points; after this one unit is one device pixel, matching the strips
    // and the offset.
    painter.scale(1 / m_ratio, 1 / m_ratio);
    for (const QRect &strip : strips)
        painter.drawImage(strip.topLeft() + m_shadowOffset, m_shadow, strip);
    painter.restore();
}

} // namespace quorvel
