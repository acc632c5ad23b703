/*
 * Measures and draws a row of keycaps in one small font. Width and painting share the same cap
 * width and gap, so the room a caller reserves matches what is drawn. A caller measures the keys,
 * asks whether they fit beside the name, and then paints them into a box. Painting itself does not
 * check the box's width.
 */
#include "Quorvel/controls/ShortcutKeycaps.h"

#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {
constexpr double capPadding = 2.5;
constexpr double capGap = 2;
constexpr double capRadius = 3;
constexpr double fontSize = 9;

// The text's advance is rounded up before the padding is added: 15.2 gives 16 + 5 = 21. The cap
// height is the lower limit.
double capWidth(const QFontMetricsF &metrics, const QString &key)
{
    // A single character sits in a square cap.
    return std::max(ShortcutKeycaps::height(), std::ceil(metrics.horizontalAdvance(key)) + 2 * capPadding);
}
} // namespace

QFont ShortcutKeycaps::font()
{
    return TextStyles::system(fontSize, QFont::Medium);
}

double ShortcutKeycaps::height()
{
    return std::ceil(QFontMetricsF(font()).height()) + 2;
}

double ShortcutKeycaps::width(const QStringList &keys)
{
    // With no keys the gap count below would be minus one and the width -2.
    if (keys.isEmpty())
        return 0;
    const QFontMetricsF metrics(font());
    double total = capGap * double(keys.size() - 1);
    for (const QString &key : keys)
        total += capWidth(metrics, key);
    return total;
}

void ShortcutKeycaps::paint(QPainter &painter, const QRectF &box, const QStringList &keys, const QColor &color)
{
    const QFont capFont = font();
    const QFontMetricsF metrics(capFont);
    const double h = height();
    double x = box.left();
    const double top = box.center().y() - h / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(capFont);
    for (const QString &key : keys) {
        const QRectF cap(x, top, capWidth(metrics, key), h);
        painter.setPen(QPen(UiColors::withOpacity(color, 0.45), 0.8));
        painter.setBrush(UiColors::withOpacity(color, 0.08));
        // The inset is half the 0.8 pen, which keeps the outline inside the measured cap.
        painter.drawRoundedRect(cap.adjusted(0.4, 0.4, -0.4, -0.4), capRadius, capRadius);
        painter.setPen(color);
        painter.drawText(cap, Qt::AlignCenter | Qt::TextSingleLine, key);
        x = cap.right() + capGap;
    }
    painter.restore();
}

// A width of 0 means there are no keys to show. Otherwise an exact fit counts: 60 for the name, 6
// for the gap and 40 for the caps need a room of 106.
bool ShortcutKeycaps::fitBeside(double nameWidth, double capsWidth, double room)
{
    return capsWidth > 0 && nameWidth + gapToName + capsWidth <= room;
}

} // namespace quorvel
