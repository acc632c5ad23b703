/*
 * Converts stored colours to QColor for painting and picked colours back.
 */
#include "Quorvel/model/RGBA.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
// Infinities become 0 too, not only NaN.
float finiteOrZero(double v)
{
    return std::isfinite(v) ? float(v) : 0.0f;
}
} // namespace

QColor RGBA::qColor() const
{
    const float red = finiteOrZero(r), green = finiteOrZero(g), blue = finiteOrZero(b);
    // Made finite before clamping, because std::clamp would let a NaN through.
    const float alpha = std::clamp(finiteOrZero(a), 0.0f, 1.0f);
    const auto inRange = [](float v) { return v >= 0.0f && v <= 1.0f; };
    if (inRange(red) && inRange(green) && inRange(blue))
        return QColor::fromRgbF(red, green, blue, alpha);
    // A red of 1.2, for example, lands here and keeps its value instead of being cut to 1.
    return QColor::fromRgbF(red, green, blue, alpha).toExtendedRgb();
}

RGBA RGBA::fromColor(const QColor &color)
{
    // Checked first, since an invalid QColor has no components to convert.
    if (!color.isValid())
        return RGBA{1, 1, 1, 1};
    // Extended-range colours are sRGB already and keep components beyond 0…1.
    const QColor srgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    float r = 0, g = 0, b = 0, a = 0;
    srgb.getRgbF(&r, &g, &b, &a);
    return RGBA{double(r), double(g), double(b), double(a)};
}

} // namespace quorvel
