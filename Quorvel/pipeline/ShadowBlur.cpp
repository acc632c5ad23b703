/*
 * Builds a soft, single-colour shadow from an image's alpha channel. The alpha inside the bounds
 * of the visible pixels, widened by the blur's reach and clipped to the image, goes into a plane
 * of floats. Three box blurs, each run along rows into a scratch plane and along columns back,
 * approximate a Gaussian whose widths come from the requested sigma. The plane is then coloured
 * into a premultiplied image, returned with its position in the source.
 */
#include "Quorvel/pipeline/ShadowBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel {

// Picks three odd widths, so that each box centres on a pixel, whose combined variance comes near
// sigma squared. For sigma 2 the ideal is √17 ≈ 4.12, so the candidates are 3 and 5; m is 1.5,
// rounded to 2, giving 3, 3, 5.
std::array<int, 3> ShadowBlur::boxWidths(double sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    // Solves for how many narrower boxes make the variances, (w² − 1) / 12 each, add up to sigma².
    // Rounding can miss the exact sum, and the clamp keeps the count within the passes.
    const double m
        = (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) / (-4.0 * lower - 4.0);
    const int lowerCount = std::clamp(int(std::lround(m)), 0, passes);
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i)
        widths[std::size_t(i)] = i < lowerCount ? lower : upper;
    return widths;
}

namespace {

// One box pass along a line of `count` values `stride` apart; values beyond
// the ends are 0.
void boxLine(const float *in, float *out, int count, int stride, int radius)
{
    // Divides by the full box width even where the box overhangs an end, so values fade there as
    // if zeros followed.
    const float norm = 1.0f / float(2 * radius + 1);
    // A running sum makes the cost independent of the radius; double precision limits the drift
    // from repeated adding and subtracting. `in` and `out` must not overlap, because values
    // leaving the box are read after their positions in `out` have been written.
    double sum = 0;
    for (int i = 0; i <= std::min(radius, count - 1); ++i)
        sum += in[std::ptrdiff_t(i) * stride];
    for (int i = 0; i < count; ++i) {
        out[std::ptrdiff_t(i) * stride] = float(sum) * norm;
        const int enter = i + radius + 1;
        const int leave = i - radius;
        if (enter < count)
            sum += in[std::ptrdiff_t(enter) * stride];
        if (leave >= 0)
            sum -= in[std::ptrdiff_t(leave) * stride];
    }
}

} // namespace

std::optional<ShadowBlur::Result> ShadowBlur::shadow(const QImage &sourceImage, const QColor &color, double sigma)
{
    if (sourceImage.isNull())
        return std::nullopt;
    const QImage source = sourceImage.format() == QImage::Format_ARGB32_Premultiplied
        ? sourceImage
        : sourceImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    // Only the visible pixels and the reach of the blur need work.
    int minX = source.width(), minY = source.height(), maxX = -1, maxY = -1;
    // The bounds start inverted, so maxX stays −1 when no pixel has any alpha.
    for (int y = 0; y < source.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            if (qAlpha(row[x]) != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0)
        return std::nullopt;

    // A sigma that is NaN, infinite or at most 0.5 gives a hard-edged shadow: widths of 1 add no
    // reach.
    const bool blurs = std::isfinite(sigma) && sigma > 0.5;
    const std::array<int, 3> widths = blurs ? boxWidths(sigma) : std::array<int, 3>{1, 1, 1};
    int reach = 0;
    for (int w : widths)
        reach += (w - 1) / 2;
    // The three radii add up, so sigma 2 reaches 1 + 1 + 2 = 4 pixels. Clipping to the source cuts
    // off any blur that would spread beyond the image.
    const QRect region = QRect(QPoint(minX, minY), QPoint(maxX, maxY))
                             .adjusted(-reach, -reach, reach, reach)
                             .intersected(source.rect());
    const int width = region.width();
    const int height = region.height();

    std::vector<float> plane(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(region.top() + y));
        for (int x = 0; x < width; ++x)
            plane[std::size_t(y) * std::size_t(width) + std::size_t(x)]
                = float(qAlpha(row[region.left() + x])) / 255.0f;
    }
    if (blurs) {
        std::vector<float> scratch(plane.size());
        for (int w : widths) {
            const int radius = (w - 1) / 2;
            for (int y = 0; y < height; ++y)
                boxLine(plane.data() + std::size_t(y) * std::size_t(width),
                        scratch.data() + std::size_t(y) * std::size_t(width), width, 1, radius);
            // Columns step by `width` and write back into `plane`, so each pass ends with its
            // result where the next one reads.
            for (int x = 0; x < width; ++x)
                boxLine(scratch.data() + x, plane.data() + x, height, width, radius);
        }
    }

    const float colourAlpha = float(std::clamp(color.alphaF(), 0.0f, 1.0f));
    const float red = std::clamp(color.redF(), 0.0f, 1.0f);
    const float green = std::clamp(color.greenF(), 0.0f, 1.0f);
    const float blue = std::clamp(color.blueF(), 0.0f, 1.0f);
    QImage image(region.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float a
                = std::clamp(plane[std::size_t(y) * std::size_t(width) + std::size_t(x)], 0.0f, 1.0f) * colourAlpha;
            // Scaling by `a` premultiplies the colour. Red 0.5 at alpha 0.5 gives 63.75, stored as
            // 64, beside an alpha of 128; as no colour exceeds 1, no channel exceeds the alpha.
            const auto channel = [a](float c) { return int(std::lround(c * a * 255.0f)); };
            row[x] = qRgba(channel(red), channel(green), channel(blue), int(std::lround(a * 255.0f)));
        }
    }
    return Result{std::move(image), region.topLeft()};
}

} // namespace quorvel
