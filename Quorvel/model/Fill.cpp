/*
 * Builds the common fills and answers what a fill would paint. Every builder sets a colour, and
 * all but a linear fill without colours also set stops, so changing the kind later finds something
 * to draw.
 */
#include "Quorvel/model/Fill.h"

namespace quorvel {

Fill Fill::solid(const RGBA &color)
{
    Fill fill;
    fill.kind = FillKind::solid;
    fill.color = color;
    RGBA clear = color;
    clear.a = 0;
    // New stop ids are made on each call, and ids take part in equality, so two solid fills of the
    // same colour compare unequal.
    fill.stops = {GradientStop{QUuid::createUuid(), color, 0.0}, GradientStop{QUuid::createUuid(), clear, 1.0}};
    fill.angle = 0;
    return fill;
}

Fill Fill::linear(const QList<RGBA> &colors, double angle)
{
    Fill fill;
    fill.kind = FillKind::linear;
    fill.angle = angle;
    const qsizetype n = colors.size();
    // Without colours the fill has no stops, so isVisible() is false for it.
    if (n == 0) {
        fill.color = RGBA{1, 1, 1, 1};
        return fill;
    }
    fill.color = colors.first();
    for (qsizetype i = 0; i < n; ++i) {
        // Spreads the colours evenly: three land at 0, 0.5 and 1. A single colour goes to 0, which
        // avoids dividing zero by zero.
        const double location = n == 1 ? 0.0 : double(i) / double(n - 1);
        fill.stops.append(GradientStop{QUuid::createUuid(), colors[i], location});
    }
    return fill;
}

const Fill &Fill::none()
{
    static const Fill value = [] {
        Fill fill;
        fill.kind = FillKind::clear;
        fill.color = RGBA{1, 1, 1, 1};
        fill.stops = {GradientStop{QUuid::createUuid(), RGBA{1, 1, 1, 1}, 0.0},
                      GradientStop{QUuid::createUuid(), RGBA{1, 1, 1, 0}, 1.0}};
        fill.angle = 0;
        return fill;
    }();
    return value;
}

const Fill &Fill::defaultGradient()
{
    static const Fill value = linear({RGBA{0.10, 0.36, 0.98, 1}, RGBA{0.48, 0.22, 0.93, 1}}, 45);
    return value;
}

bool Fill::isVisible() const
{
    // Only what the kind paints with counts: a solid fill ignores its stops, and a gradient
    // ignores its colour.
    switch (kind) {
    case FillKind::clear:
        return false;
    case FillKind::solid:
        return color.a > 0;
    case FillKind::linear:
    case FillKind::radial:
        for (const GradientStop &stop : stops) {
            if (stop.color.a > 0)
                return true;
        }
        return false;
    }
    return false;
}

ColorStops Fill::gradientStops() const
{
    ColorStops result;
    for (const GradientStop &stop : GradientStop::sortByLocation(stops))
        result.append(ColorStop{stop.location, stop.color.qColor()});
    return result;
}

} // namespace quorvel
