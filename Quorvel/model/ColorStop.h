#pragma once

#include <QColor>
#include <QList>

namespace quorvel {

// One stop of a gradient as the user interface draws it. Unlike QGradientStop
// the location is kept as it stands (outside 0…1 too) and stops at equal
// locations are all kept, so hard colour edges survive.
struct ColorStop {
    double location = 0;
    QColor color;

    bool operator==(const ColorStop &) const = default;
};

using ColorStops = QList<ColorStop>;

} // namespace quorvel
