/*
 * Paints a card straight into the caller's pixel memory: gradient first, then the glyph, then two
 * centred lines of text. All offsets and font sizes are multiples of one scale taken from the
 * height, so the layout keeps its proportions at other sizes; the width only moves the centre.
 */
#include "QuorvelExtension/PlaceholderCard.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {
QFont cardFont(double pointSize)
{
    QFont font(placeholderCardFontFamily());
    font.setPointSizeF(pointSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The text is measured against the image, so its width follows the image's resolution rather than
// a screen's. `baseline` is where the letters stand, not their top.
void drawCentredLine(QPainter &painter, const QImage &image, const QString &text, const QFont &font, double baseline,
                     const QColor &colour)
{
    const double width = QFontMetricsF(font, &image).horizontalAdvance(text);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QPointF((image.width() - width) / 2, baseline), text);
}
} // namespace

QString placeholderCardFontFamily()
{
    return QStringLiteral("DejaVu Sans");
}

bool makePlaceholderCard(std::uint8_t *pixels, int width, int height, int stride, const QString &message)
{
    // Each pixel takes four bytes, so a width of 2560 needs a stride of at least 10240.
    if (!pixels || width <= 0 || height <= 0 || stride < width * 4)
        return false;
    // The image wraps the memory without copying it, so painting lands in `pixels` directly.
    QImage image(pixels, width, height, stride, QImage::Format_ARGB32_Premultiplied);
    // 72 dots per inch: one point is one pixel, as the card's sizes are meant.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    QPainter painter(&image);
    if (!painter.isActive())
        return false;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    const double w = width;
    const double h = height;
    QLinearGradient background(0, 0, 0, h);
    background.setColorAt(0, QColor::fromRgbF(0.10f, 0.11f, 0.16f, 1));
    background.setColorAt(1, QColor::fromRgbF(0.03f, 0.03f, 0.05f, 1));
    // Source mode replaces whatever the memory held; the glyph and text are partly see-through and
    // need blending again afterwards.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(0, 0, w, h), background);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // Rows run top-down here, so the glyph's centre sits 90 s above the middle.
    const double s = h / 1080.0;
    const double cx = w / 2;
    // At a height of 1440, s is 1.333 and cy is 720 - 120 = 600, which puts the message's baseline
    // at 600 + 320 = 920.
    const double cy = h / 2 - 90 * s;

    QPainterPath glyph;
    glyph.setFillRule(Qt::WindingFill);
    glyph.addRoundedRect(QRectF(cx - 110 * s, cy - 60 * s, 160 * s, 120 * s), 22 * s, 22 * s);
    QPolygonF lens;
    // The body ends at cx + 50 s, so the lens tip leaves a gap of 10 s.
    lens << QPointF(cx + 60 * s, cy) << QPointF(cx + 120 * s, cy - 50 * s) << QPointF(cx + 120 * s, cy + 50 * s);
    glyph.addPolygon(lens);
    glyph.closeSubpath();
    painter.fillPath(glyph, QColor::fromRgbF(1, 1, 1, 0.85f));

    drawCentredLine(painter, image, QStringLiteral("Quorvel"), cardFont(72 * s), cy + 170 * s, QColor(255, 255, 255));
    drawCentredLine(painter, image, message, cardFont(34 * s), cy + 240 * s, QColor::fromRgbF(1, 1, 1, 0.6f));
    return true;
}

} // namespace quorvel
