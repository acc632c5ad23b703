#pragma once

#include "Quorvel/model/DocumentEnums.h"
#include "Quorvel/model/Stroke.h"

namespace quorvel {

// The live camera picture as a movable window.
struct CameraContent {
    ImageFit fit = ImageFit::fill;
    ShapeType shape = ShapeType::roundedRectangle;
    double cornerRadius = 28;
    Stroke border{false, RGBA{1, 1, 1, 1}, 6};

    bool operator==(const CameraContent &) const = default;
    void hashInto(Hasher &h) const { h.addAll(fit, shape, cornerRadius, border); }
};

} // namespace quorvel
