#pragma once

#include "Quorvel/model/Fill.h"
#include "Quorvel/model/Stroke.h"

namespace quorvel {

// The box drawn behind text.
struct BoxStyle {
    Fill fill = Fill::none();
    double cornerRadius = 0;
    Stroke stroke;

    bool operator==(const BoxStyle &) const = default;
    void hashInto(Hasher &h) const { h.addAll(fill, cornerRadius, stroke); }
};

} // namespace quorvel
