#pragma once

#include "Quorvel/model/RGBA.h"

namespace quorvel {

// An outline; drawn only when enabled and wider than 0.
struct Stroke {
    bool enabled = false;
    RGBA color{0, 0, 0, 1};
    double width = 4;

    bool operator==(const Stroke &) const = default;
    void hashInto(Hasher &h) const { h.addAll(enabled, color, width); }
};

} // namespace quorvel
