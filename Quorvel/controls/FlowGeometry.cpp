/*
 * Flows boxes from left to right and opens a new line when the next one would cross the right
 * limit. One function returns the total size, the other a frame for each box in the given order.
 * Both carry the same breaking rule, so a change to one must be made in the other.
 */
#include "Quorvel/controls/FlowGeometry.h"

#include <algorithm>
#include <limits>

namespace quorvel {

QSizeF FlowGeometry::measure(const QList<QSizeF> &sizes, double spacing, double lineSpacing,
                             std::optional<double> proposedWidth)
{
    const double limit = proposedWidth ? *proposedWidth : std::numeric_limits<double>::infinity();
    double x = 0;
    double lineHeight = 0;
    double finishedHeight = 0;
    double widest = 0;
    for (const QSizeF &size : sizes) {
        // The first box on a line stays there even if it is too wide, which avoids an empty line
        // above it.
        if (x > 0 && x + size.width() > limit) {
            finishedHeight += lineHeight + lineSpacing;
            x = 0;
            lineHeight = 0;
        }
        // The trailing gap is left out: widths of 40, 40 and 40 with spacing 10 and a limit of 100
        // break before the third and give 90.
        widest = std::max(widest, x + size.width());
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    const double width = proposedWidth ? std::min(widest, *proposedWidth) : widest;
    return QSizeF(width, finishedHeight + lineHeight);
}

QList<QRectF> FlowGeometry::place(const QList<QSizeF> &sizes, double spacing, double lineSpacing, const QRectF &bounds)
{
    QList<QRectF> frames;
    frames.reserve(sizes.size());
    double x = bounds.left();
    double top = bounds.top();
    double lineHeight = 0;
    for (const QSizeF &size : sizes) {
        if (x > bounds.left() && x + size.width() > bounds.right()) {
            top += lineHeight + lineSpacing;
            x = bounds.left();
            lineHeight = 0;
        }
        frames.append(QRectF(QPointF(x, top), size));
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    return frames;
}

} // namespace quorvel
