#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace quorvel {

// Left-to-right wrapping of children at their ideal sizes. A line wraps
// before a child that would pass the width, unless it is the line's first;
// a child wider than the width stands alone and is not squeezed. Lines are
// top-aligned.
class FlowGeometry {
public:
    // The size for a proposed width; no width: one line.
    static QSizeF measure(const QList<QSizeF> &sizes, double spacing, double lineSpacing,
                          std::optional<double> proposedWidth);
    // Where each child goes inside the bounds.
    static QList<QRectF> place(const QList<QSizeF> &sizes, double spacing, double lineSpacing, const QRectF &bounds);
};

} // namespace quorvel
