/*
 * Draws a rounded card with a soft shadow and gives subclasses a column to put rows in. The widget
 * is larger than the card: its contents margins hold the shadow, and the layout's padding starts
 * inside them. Painting lays down the shadow, then the fill, then the hairline. The shadow is
 * drawn and blurred in memory once and kept until the card's size or the pixel ratio changes.
 */
#include "Quorvel/editor/sidebar/FloatingCard.h"

#include "Quorvel/controls/GlassPainter.h"
#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/controls/UiColors.h"

#include <QBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel {

namespace {
constexpr double shadowRadius = 18;
constexpr double shadowOffset = 8;
constexpr double shadowOpacity = 0.3;
// Three box passes of this radius come close to a Gaussian that fades out
// within the shadow's radius.
constexpr double boxRadius = 6;

// One box pass along rows (step 1) or columns (step = bytes per line).
void boxPass(uchar *bits, int lines, int length, qsizetype lineStep, qsizetype step, int radius)
{
    // Results are written over the input, so the averages must be read from an untouched copy of
    // the line.
    std::vector<uchar> copy(static_cast<size_t>(length));
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        uchar *start = bits + line * lineStep;
        for (int i = 0; i < length; ++i)
            copy[size_t(i)] = start[i * step];
        int sum = 0;
        // The sum for the first pixel. Places outside the line count as zero, which lets the
        // shadow fade at the borders.
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? copy[size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            // Divides by the whole window even near the ends. With radius 6 the window is 13, so a
            // lone value of 130 becomes 10 on each pixel up to 6 away.
            start[i * step] = uchar(sum / window);
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            // Slides the window by one pixel instead of adding it up again: with radius 6, moving
            // on from pixel 10 drops pixel 4 and adds pixel 17.
            sum += (entering < length ? copy[size_t(entering)] : 0) - (leaving >= 0 ? copy[size_t(leaving)] : 0);
        }
    }
}

// Blurs in place. The image must have one byte per pixel, because the row pass steps by 1 and the
// column pass treats each byte column as a line.
void blurAlpha(QImage &image, int radius)
{
    if (radius < 1)
        return;
    uchar *bits = image.bits();
    const qsizetype line = image.bytesPerLine();
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(bits, image.height(), image.width(), line, 1, radius);
        boxPass(bits, image.width(), image.height(), 1, line, radius);
    }
}
} // namespace

FloatingCard::FloatingCard(QWidget *parent) : QWidget(parent)
{
    setContentsMargins(shadowMargins());
    // 340 for the card and 18 of shadow on either side make the widget 376 wide.
    setFixedWidth(cardWidth + shadowMargins().left() + shadowMargins().right());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(padding, padding, padding, padding);
    m_rows->setSpacing(rowSpacing);
    m_rows->setSizeConstraint(QLayout::SetMinimumSize);
}

QMargins FloatingCard::shadowMargins()
{
    const int side = int(shadowRadius);
    // The shadow sits 8 lower than the card, so it needs 10 above and 26 below, with 18 at the
    // sides.
    return QMargins(side, int(shadowRadius - shadowOffset), side, int(shadowRadius + shadowOffset));
}

QRect FloatingCard::cardRect() const
{
    return rect().marginsRemoved(shadowMargins());
}

void FloatingCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(cardRect());
    const QPainterPath shape = GlassPainter::roundedRect(card, cornerRadius);
    const double ratio = devicePixelRatioF();
    painter.drawImage(card.topLeft() + QPointF(-shadowRadius, shadowOffset - shadowRadius), shadow(card.size(), ratio));
    const UiPalette &palette = UiColors::of(this);
    painter.fillPath(shape, MaterialSurface::opaqueColor(palette, UiMaterial::regular));
    // The hairline inside the edge.
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    painter.setBrush(Qt::NoBrush);
    // Moved in by half the pen's width, so the whole line falls inside the card's edge; the radius
    // shrinks with it.
    painter.drawPath(GlassPainter::roundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
}

const QImage &FloatingCard::shadow(const QSizeF &card, double pixelRatio)
{
    const QSize pixels(int(std::ceil((card.width() + 2 * shadowRadius) * pixelRatio)),
                       int(std::ceil((card.height() + 2 * shadowRadius) * pixelRatio)));
    if (m_shadow.size() == pixels && qFuzzyCompare(m_shadow.devicePixelRatio(), pixelRatio))
        return m_shadow;
    QImage image(pixels, QImage::Format_Alpha8);
    image.fill(0);
    {
        // The inner block ends the painter before the blur works on the image's bytes.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(pixelRatio, pixelRatio);
        painter.fillPath(GlassPainter::roundedRect(QRectF(QPointF(shadowRadius, shadowRadius), card), cornerRadius),
                         QColor::fromRgbF(0, 0, 0, float(shadowOpacity)));
    }
    // The radius is in device pixels: at ratio 2 it is 12, and three passes reach 36 pixels, which
    // is again 18 in widget units.
    blurAlpha(image, int(std::lround(boxRadius * pixelRatio)));
    // Set after painting, since the painter above already scales by the ratio and would otherwise
    // scale twice.
    image.setDevicePixelRatio(pixelRatio);
    m_shadow = std::move(image);
    return m_shadow;
}

} // namespace quorvel
