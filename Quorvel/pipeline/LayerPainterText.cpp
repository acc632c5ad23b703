// The text operations of LayerPainter: fonts, measurement, shrink-to-fit and
// drawing through coverage masks, so that glyphs take any fill.

#include "Quorvel/pipeline/LayerPainter.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// Floor for font sizes in scaleFactor, font and drawText. A size of zero, below zero or NaN is
// laid out as 1 point, so the divisions by scaleFactor never meet a zero.
constexpr double smallestFontSize = 1;
// fitText returns sizes up to this one untouched and stops once a reduction reaches it. The result
// can end just below: 6.2 becomes 5.83 and is kept.
constexpr double shrinkAbove = 6;
constexpr double widthTolerance = 0.5;
// Relative, unlike the width's fixed half point: a box 100 points high accepts text up to 108.
constexpr double heightTolerance = 1.08;
constexpr double reductionPerTry = 0.94;
// Bounds the loop in fitText. Forty reductions by 0.94 leave about 8.4 % of the size, so 200
// points can end near 16.8 even if the text still doesn't fit.
constexpr int mostTries = 40;
constexpr double glyphMarginPerPoint = 0.45;

// Layouts run on a device of 72 dots per inch, so a font's point size is its
// size in design points whatever the screen.
const QPaintDevice *layoutDevice()
{
    // One device per thread, so layouts on worker threads share no image. The pointer is valid
    // only while its thread lives.
    thread_local const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835); // 72 dpi after rounding
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

// CR and LF count separately here. For CR LF, splitWords meets an empty piece between the two and
// drops it.
bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Paragraph and line breaks as the one separator the layout understands.
QString withLineSeparators(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue; // CR LF is one break
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c.unicode() == 0x0085 || c.unicode() == 0x2029)
            result.append(QChar::LineSeparator);
        else
            result.append(c);
    }
    return result;
}

QTextOption layoutOption(bool wraps)
{
    QTextOption option;
    // The wrapping mode breaks inside a word only when the word alone is wider than the line;
    // fitText checks single words to avoid that.
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    option.setAlignment(Qt::AlignLeft); // lines are placed by hand
    return option;
}

// The share of the free width that goes to the left of a line. A 100-point line centred in a
// 300-point box starts at 100; a 400-point line starts at -50 and spills over evenly on both
// sides.
double alignmentFactor(TextAlign alignment)
{
    switch (alignment) {
    case TextAlign::left:
        return 0;
    case TextAlign::center:
        return 0.5;
    case TextAlign::right:
        return 1;
    }
    return 0;
}

// Fonts snap to whole pixel sizes, so text is laid out at one fixed size and
// scaled: unhinted outlines and design metrics scale exactly.
constexpr double referenceSize = 256;

// Design points per reference unit: 32-point text gives 0.125. Multiply a layout's measurements by
// it, and divide a width in points by it before handing it to a layout.
double scaleFactor(const TextStyle &style)
{
    return std::max(smallestFontSize, style.fontSize) / referenceSize;
}

QFont referenceFont(const TextStyle &style)
{
    QFont font = LayerPainter::font(style);
    font.setPointSizeF(referenceSize);
    return font;
}

// Lays the text out in lines of `width` (reference units), stacked with
// their own leading; returns the height in reference units.
double layOutLines(QTextLayout &layout, double width)
{
    layout.setTextOption(layoutOption(true));
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        // Setting the width is what breaks the line, so the height below and the next createLine
        // depend on it having been done.
        line.setLineWidth(width);
        // The y offset becomes part of the glyph positions; glyphOutlines relies on this and
        // places every line with the same top.
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// The height of several lines of `text` wrapped at `width` design points.
double wrappedHeight(const QString &text, const TextStyle &style, double width)
{
    const double factor = scaleFactor(style);
    QTextLayout layout(withLineSeparators(text), referenceFont(style), layoutDevice());
    return layOutLines(layout, width / factor) * factor;
}

void addGlyphs(QPainterPath &path, const QList<QGlyphRun> &runs, const QTransform &place)
{
    for (const QGlyphRun &run : runs) {
        const QRawFont rawFont = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // A glyph's path has its own origin, so it is first moved to its place in the layout and
        // then mapped to design points.
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
            path.addPath(place.map(rawFont.pathForGlyph(indexes[i]).translated(positions[i])));
    }
}

// Qt applies the call made last to a point first, so points are scaled and then moved: with x = 10
// and factor 0.125, 256 lands at 42. Swapping the calls would scale the offset too.
QTransform placement(double x, double y, double factor)
{
    QTransform transform;
    transform.translate(x, y);
    transform.scale(factor, factor);
    return transform;
}

// The outlines of the text's glyphs laid out in `box`, in design points.
QPainterPath glyphOutlines(const QString &text, const TextStyle &style, bool oneLine, const QRectF &box)
{
    QPainterPath path;
    // Overlapping glyphs merge; the default odd-even rule would leave holes where they cross.
    path.setFillRule(Qt::WindingFill);
    const double align = alignmentFactor(style.alignment);
    const double factor = scaleFactor(style);
    if (oneLine) {
        QTextLayout layout(text, referenceFont(style), layoutDevice());
        layout.setTextOption(layoutOption(false));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setPosition(QPointF(0, 0));
        // The line was given no width, so its extent is settled only when the layout ends.
        // Advance, ascent and descent must be read after this.
        layout.endLayout();
        if (!line.isValid())
            return path;
        const double width = line.horizontalAdvance() * factor;
        const double x = box.left() + (box.width() - width) * align;
        // Centres ascent plus descent, without leading. With 180 and 60 reference units at factor
        // 0.25 the line is 60 points high and starts 20 points down in a 100-point box.
        const double top = box.top() + (box.height() - (line.ascent() + line.descent()) * factor) / 2;
        addGlyphs(path, line.glyphRuns(), placement(x, top, factor));
        return path;
    }
    QTextLayout layout(withLineSeparators(text), referenceFont(style), layoutDevice());
    // Rounded up plus one point: 71.3 counts as 73. Text taller than the box gets a top above it
    // and overflows equally at both ends.
    const double height = std::ceil(layOutLines(layout, box.width() / factor) * factor) + 1;
    const double top = box.top() + (box.height() - height) / 2;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // The layout is left-aligned, so each line is shifted by its own natural width.
        const double x = box.left() + (box.width() - line.naturalTextWidth() * factor) * align;
        addGlyphs(path, line.glyphRuns(), placement(x, top, factor));
    }
    return path;
}

// Paints `paint` into `painter` through the coverage of `coverage`, both in
// design points and cut to `area`. Work happens on the device's own pixel
// grid, limited to what the device can show.
void paintThroughMask(QPainter &painter, const QRectF &area, const QPainterPath &coverage,
                      const std::function<void(QPainter &)> &paint)
{
    QPaintDevice *device = painter.device();
    if (!device)
        return;
    const QTransform toDevice = painter.combinedTransform();
    // Rounds outwards to keep partly covered edge pixels, then cuts to the device so that huge or
    // off-screen text allocates no more than the device's size.
    QRect pixels = toDevice.mapRect(area).toAlignedRect().intersected(QRect(0, 0, device->width(), device->height()));
    // Only the clip's bounding box is used to save work; the exact clip still applies when the
    // layer is drawn into `painter`.
    if (painter.hasClipping())
        pixels = pixels.intersected(toDevice.mapRect(painter.clipBoundingRect()).toAlignedRect());
    if (pixels.isEmpty())
        return;
    // Maps to the device first, then shifts: if `pixels` starts at x = 500, device x 510 is column
    // 10 of both images.
    const QTransform toPixels = toDevice * QTransform::fromTranslate(-pixels.left(), -pixels.top());

    QImage mask(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull() || layer.isNull())
        return;
    mask.fill(Qt::transparent);
    layer.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing, true);
        maskPainter.setTransform(toPixels);
        maskPainter.setClipRect(area);
        maskPainter.fillPath(coverage, Qt::white);
    }
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints() | QPainter::Antialiasing);
        layerPainter.setTransform(toPixels);
        layerPainter.setClipRect(area);
        paint(layerPainter);
        // The mask is already in this pixel grid and must reach every pixel, hence no clip and no
        // transform. DestinationIn then multiplies the layer by the mask's alpha, so a
        // half-covered pixel keeps half its paint.
        layerPainter.setClipping(false);
        layerPainter.resetTransform();
        layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        layerPainter.drawImage(QPoint(0, 0), mask);
    }
    painter.save();
    // The layer is already in device pixels; the painter's transform would be applied twice. Its
    // opacity and composition mode still take effect here.
    painter.resetTransform();
    painter.drawImage(pixels.topLeft(), layer);
    painter.restore();
}

} // namespace

QFont LayerPainter::font(const TextStyle &style)
{
    const double size = std::max(smallestFontSize, style.fontSize);
    QFont font;
    if (style.fontFamily.isEmpty() || style.fontFamily == QLatin1String("System"))
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    else
        font.setFamilies({style.fontFamily});
    font.setPointSizeF(size);
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(style.italic);
    // Unhinted outlines scale exactly, so what fits when measured in points
    // still fits when drawn at the output's scale.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Text is drawn from glyph paths, which need a font with outlines.
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

LayerPainter::TextLineMetrics LayerPainter::measureLine(const QString &text, const TextStyle &style)
{
    const double factor = scaleFactor(style);
    QTextLayout layout(text, referenceFont(style), layoutDevice());
    layout.setTextOption(layoutOption(false));
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return {};
    // The width is the advance, not the inked extent: slanted or swashed glyphs can reach past it,
    // which the margin in drawText allows for.
    return TextLineMetrics{line.horizontalAdvance() * factor, line.ascent() * factor, line.descent() * factor};
}

QStringList LayerPainter::splitWords(const QString &text)
{
    QStringList words;
    QString current;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || isLineBreak(c)) {
            // Runs of separators and those at either end yield no empty words.
            if (!current.isEmpty())
                words.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        words.append(current);
    return words;
}

TextStyle LayerPainter::fitText(const QString &text, const TextStyle &style, bool oneLine, double width, double height)
{
    // Written as a negation so that a NaN size is also returned unchanged.
    if (!(style.fontSize > shrinkAbove))
        return style;
    const double maxWidth = width + widthTolerance;
    const double maxHeight = height * heightTolerance;
    const QStringList words = oneLine ? QStringList() : splitWords(text);

    const auto fits = [&](double size) {
        TextStyle sized = style;
        sized.fontSize = size;
        if (oneLine) {
            const LayerPainter::TextLineMetrics metrics = measureLine(text, sized);
            return metrics.width <= maxWidth && metrics.ascent + metrics.descent <= maxHeight;
        }
        // A word too wide for the box would be broken in the middle and might still pass the
        // height check, so each word must fit on a line by itself.
        for (const QString &word : words) {
            if (measureLine(word, sized).width > maxWidth)
                return false;
        }
        return wrappedHeight(text, sized, width) <= maxHeight;
    };

    double size = style.fontSize;
    for (int tries = 0;;) {
        if (fits(size))
            break;
        // A size of 48 is tried next at 45.12, then at about 42.41. The size left by the last
        // reduction is accepted without another check.
        size *= reductionPerTry;
        if (tries >= mostTries - 1)
            break;
        ++tries;
        if (!(size > shrinkAbove))
            break;
    }
    TextStyle result = style;
    result.fontSize = size;
    // Keeps the outline in proportion: a width of 4 becomes 3.76 when 48 points shrink to 45.12.
    if (style.stroke.enabled && size < style.fontSize)
        result.stroke.width = style.stroke.width * size / style.fontSize;
    return result;
}

void LayerPainter::drawText(const QString &text, const TextStyle &givenStyle, QPainter &painter, bool oneLine,
                            bool autoFit, const QRectF &rect, double scale)
{
    Q_UNUSED(scale); // masks are made on the device's own pixel grid
    if (!(rect.width() > 0 && rect.height() > 0) || text.isEmpty())
        return;
    const TextStyle style = autoFit ? fitText(text, givenStyle, oneLine, rect.width(), rect.height()) : givenStyle;
    const double outline = style.stroke.enabled ? std::max(0.0, style.stroke.width) : 0.0;
    // Uses the fitted size and outline: 100-point text with an outline of 5 may reach 50 points
    // beyond `rect`.
    const double margin = glyphMarginPerPoint * std::max(smallestFontSize, style.fontSize) + outline;
    // An infinite size or outline would give an unbounded area to paint.
    if (!std::isfinite(margin))
        return;
    const QRectF area = rect.adjusted(-margin, -margin, margin, margin);
    // At least one point each way, so very thin rectangles still give the layout a usable width.
    // The fill is laid out over `rect` itself.
    const QRectF box(rect.left(), rect.top(), std::max(1.0, rect.width()), std::max(1.0, rect.height()));
    const QPainterPath glyphs = glyphOutlines(text, style, oneLine, box);
    if (glyphs.isEmpty())
        return;

    if (style.stroke.enabled && style.stroke.width > 0) {
        // A ring 2 × width wide centred on the glyph outline; the fill covers
        // its inner half.
        QPainterPathStroker stroker;
        stroker.setWidth(2 * style.stroke.width);
        stroker.setJoinStyle(Qt::MiterJoin);
        stroker.setMiterLimit(5);
        stroker.setCapStyle(Qt::FlatCap);
        const QPainterPath ring = stroker.createStroke(glyphs);
        const QColor colour = style.stroke.color.qColor();
        paintThroughMask(painter, area, ring, [&](QPainter &p) { p.fillRect(area, colour); });
    }
    // Painted after the ring so that it covers the inner half; without a visible fill the whole
    // ring shows.
    if (style.fill.isVisible()) {
        // The fill covers `area`, so glyph parts beyond the rectangle are painted too, while a
        // gradient is still laid out over `rect`.
        paintThroughMask(painter, area, glyphs,
                         [&](QPainter &p) { LayerPainter::paintFill(style.fill, p, area, rect); });
    }
}

} // namespace quorvel
