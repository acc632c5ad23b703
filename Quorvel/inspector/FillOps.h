#pragma once

#include "Quorvel/model/Fill.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>
#include <utility>

namespace quorvel {

// What the fill editor does to a fill, without widgets. Each operation
// changes the fill it is given in place, so the editor runs it as one edit
// of its lens (one write, one undo step) on the fill as it is at that
// moment. The stored order of the stops is the user's and is kept; only
// the preview and Add Stop look at them by location.
class FillOps {
public:
    // The colour of the first stop in stored order, else the fill's own
    // colour; always fully opaque.
    static RGBA baseColour(const Fill &fill);

    // Appends a stop in the middle of the widest gap between neighbouring
    // stops (the first of equal gaps), in the colour of the gap's lower end;
    // with fewer than two stops, at 0.5 in the base colour.
    static void addStop(Fill &fill);
    // Removes every stop with that id; the rest keep their order.
    static void removeStop(Fill &fill, const QUuid &id);
    // A gradient keeps at least two stops.
    static bool canRemoveStop(const Fill &fill);
    // Every stop mirrored (1 − location) under a new id, in stored order.
    static void reverseStops(Fill &fill);

    // The one-click presets: the kind, the angle (the vignette keeps it) and
    // two stops of the base colour fading to or from transparent. The fill's
    // own colour stays.
    static void applyFade(Fill &fill, FillKind kind, double angle);
    static void applyVignette(Fill &fill);

    struct FadePreset {
        QString title;
        FillKind kind;
        // None: the vignette, which keeps the angle.
        std::optional<double> angle;
        // A divider stands before this item in the menu.
        bool dividerBefore = false;
    };
    // The "Fade Presets" menu, in order.
    static const QList<FadePreset> &fadePresets();
    static void apply(Fill &fill, const FadePreset &preset);

    // "29%": the location as a whole percentage, truncated towards zero
    // after rounding away the binary noise of the multiplication (0.29 × 100
    // is 28.999…96 in a double).
    static QString stopLabel(double location);
    // Start and end of a linear gradient in unit coordinates of the preview
    // (x to the right, y downwards): 0° runs left to right, 90° top to bottom.
    static std::pair<QPointF, QPointF> linearEndPoints(double angleDegrees);

    // The slider of a stop's location works on this many integer steps.
    static constexpr int locationResolution = 10000;
    static int sliderPosition(double location);
    static double locationAt(int sliderPosition);
};

} // namespace quorvel
