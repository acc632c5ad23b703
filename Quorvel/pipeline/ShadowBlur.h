#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

#include <array>
#include <optional>

namespace quorvel {

// Soft shadows from the alpha plane of a drawn layer. Three box passes per
// axis approximate a Gaussian; outside the image counts as transparent, so a
// layer with opaque edges still gets a soft shadow.
class ShadowBlur {
public:
    struct Result {
        QImage image; // Format_ARGB32_Premultiplied, uniform colour
        QPoint origin; // where image's top-left lies in the source image
    };

    // The silhouette of `source` (alpha × the colour's alpha, in `color`),
    // blurred with standard deviation `sigma` pixels; no blur at sigma ≤ 0.5.
    // Nothing when the source has no visible pixel.
    static std::optional<Result> shadow(const QImage &source, const QColor &color, double sigma);

    // Box widths (odd) whose three passes approximate a Gaussian of `sigma`.
    static std::array<int, 3> boxWidths(double sigma);
};

} // namespace quorvel
