#pragma once

#include "Fill.h"
#include "Stroke.h"

namespace quorvel {

struct ShapeContent {
    ShapeType shape = ShapeType::roundedRectangle;
    double cornerRadius = 24;
    Fill fill = Fill::linear({RGBA{0.16, 0.42, 1, 1}, RGBA{0.55, 0.25, 0.95, 1}}, 0);
    Stroke stroke;

    bool operator==(const ShapeContent &) const = default;
    void hashInto(Hasher &h) const { h.addAll(shape, cornerRadius, fill, stroke); }
};

} // namespace quorvel
