#include "Quorvel/model/RGBA.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
float finiteOrZero(double v)
{
    return std::isfinite(v) ? float(v) : 0.0f;
}
} // namespace

QColor RGBA::qColor() const
{
    const float red = finiteOrZero(r), green = finiteOrZero(g), blue = finiteOrZero(b);
    const float alpha = std::clamp(finiteOrZero(a), 0.0f, 1.0f);
    const auto inRange = [](float v) { return v >= 0.0f && v <= 1.0f; };
    if (inRange(red) && inRange(green) && inRange(blue))
        return QColor::fromRgbF(red, green, blue, alpha);
    return QColor::fromRgbF(red, green, blue, alpha).toExtendedRgb();
}

} // namespace quorvel
