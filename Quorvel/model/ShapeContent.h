#pragma once

#include "Quorvel/model/Fill.h"
#include "Quorvel/model/Stroke.h"

namespace quorvel {

struct ShapeContent {
    ShapeType shape = ShapeType::roundedRectangle;
    double cornerRadius = 24;
    Fill fill = defaultFill();
    Stroke stroke;

    bool operator==(const ShapeContent &) const = default;
    void hashInto(Hasher &h) const { h.addAll(shape, cornerRadius, fill, stroke); }

    // Blue to violet, left to right; new stop ids each time.
    static Fill defaultFill();
};

} // namespace quorvel
