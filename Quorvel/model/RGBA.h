#pragma once

#include "Quorvel/model/Hashing.h"

#include <QColor>

namespace quorvel {

// A colour in sRGB, not premultiplied. Components are kept as given.
struct RGBA {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;

    bool operator==(const RGBA &) const = default;
    void hashInto(Hasher &h) const { h.addAll(r, g, b, a); }

    // The paint colour. Red, green and blue pass unchanged (out-of-range values
    // become an extended-range colour); alpha is clamped to 0…1 because Qt
    // refuses anything else, and a NaN component counts as 0.
    QColor qColor() const;

    // A picked colour in sRGB, opacity included. Colours of other models are
    // converted; an invalid colour gives opaque white.
    static RGBA fromColor(const QColor &color);
};

} // namespace quorvel
