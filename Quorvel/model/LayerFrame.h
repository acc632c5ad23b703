#pragma once

#include "Quorvel/model/Hashing.h"

namespace quorvel {

// A rectangle on the 1920 × 1080 design canvas, origin top-left, y down.
struct LayerFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const LayerFrame &) const = default;
    void hashInto(Hasher &h) const { h.addAll(x, y, width, height); }
};

} // namespace quorvel
