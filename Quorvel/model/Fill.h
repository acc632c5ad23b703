#pragma once

#include "Quorvel/model/ColorStop.h"
#include "Quorvel/model/DocumentEnums.h"
#include "Quorvel/model/GradientStop.h"

namespace quorvel {

// Paint of shapes, glyphs, boxes and backgrounds. Every field stays in the
// value whatever the kind, so a later change of kind finds them again.
struct Fill {
    FillKind kind = FillKind::clear;
    RGBA color{1, 1, 1, 1};
    QList<GradientStop> stops;
    double angle = 0;

    bool operator==(const Fill &) const = default;
    void hashInto(Hasher &h) const { h.addAll(kind, color, stops, angle); }

    static Fill solid(const RGBA &color);
    static Fill linear(const QList<RGBA> &colors, double angle);
    // Made once per process and shared, so their stop ids agree everywhere.
    static const Fill &none();
    static const Fill &defaultGradient();

    bool isVisible() const;

    // The stops ordered by location (equal locations keep their list order),
    // each as its sRGB colour with its opacity; kind, colour and angle are
    // not consulted. For the colour editors' previews.
    ColorStops gradientStops() const;
};

} // namespace quorvel
