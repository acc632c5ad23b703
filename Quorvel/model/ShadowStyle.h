/*
 * Holds the settings of a layer's shadow, off by default.
 */
#pragma once

#include "Quorvel/model/RGBA.h"

namespace quorvel {

struct ShadowStyle {
    bool enabled = false;
    RGBA color{0, 0, 0, 0.6};
    double radius = 12;
    double offsetX = 0;
    double offsetY = 4;

    bool operator==(const ShadowStyle &) const = default;
    // List every field here, or shadows that differ would hash alike.
    void hashInto(Hasher &h) const { h.addAll(enabled, color, radius, offsetX, offsetY); }
};

} // namespace quorvel
