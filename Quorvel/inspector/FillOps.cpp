/*
 * Changes fills in place and converts stop locations for display, without keeping any state
 * between calls. Adding a stop, reversing and the presets all create stops through newStop(), so
 * each gets a fresh id, and the fill editor makes new rows when it sees ids it doesn't know. The
 * presets take their colour from baseColour() before they replace the stops it is read from.
 */
#include "Quorvel/inspector/FillOps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quorvel {

namespace {

// Replaces the opacity instead of scaling it: 0.5 with 0.7 gives 0.7.
RGBA withOpacity(RGBA colour, double opacity)
{
    colour.a = opacity;
    return colour;
}

GradientStop newStop(const RGBA &colour, double location)
{
    return GradientStop{QUuid::createUuid(), colour, location};
}

} // namespace

RGBA FillOps::baseColour(const Fill &fill)
{
    // Full opacity matters after a vignette, whose first stop is transparent: a fade applied next
    // would otherwise run from clear to clear.
    return withOpacity(fill.stops.isEmpty() ? fill.color : fill.stops.first().color, 1);
}

void FillOps::addStop(Fill &fill)
{
    // Only this copy is sorted; the new stop is appended to the stored list. With stops at 0, 0.2
    // and 1 the gaps are 0.2 and 0.8, so the new stop lands at 0.6 in the colour of the one at
    // 0.2.
    const QList<GradientStop> sorted = GradientStop::sortByLocation(fill.stops);
    double location = 0.5;
    RGBA colour = baseColour(fill);
    // Below any real gap, so two stops at the same place still count as a gap of 0 and supply the
    // location and colour.
    double bestGap = -1;
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
        const GradientStop &a = sorted[i];
        const GradientStop &b = sorted[i + 1];
        const double gap = b.location - a.location;
        if (gap > bestGap) {
            bestGap = gap;
            location = (a.location + b.location) / 2;
            colour = a.color;
        }
    }
    fill.stops.append(newStop(colour, location));
}

void FillOps::removeStop(Fill &fill, const QUuid &id)
{
    fill.stops.removeIf([&id](const GradientStop &stop) { return stop.id == id; });
}

bool FillOps::canRemoveStop(const Fill &fill)
{
    return fill.stops.size() >= 3;
}

void FillOps::reverseStops(Fill &fill)
{
    for (GradientStop &stop : fill.stops)
        stop = newStop(stop.color, 1 - stop.location);
}

void FillOps::applyFade(Fill &fill, FillKind kind, double angle)
{
    const RGBA base = baseColour(fill);
    fill.kind = kind;
    fill.angle = angle;
    // A radial fade holds the full colour from the centre out to 0.35 before it starts to fade; a
    // linear one fades from its start.
    fill.stops = {newStop(base, kind == FillKind::radial ? 0.35 : 0.0), newStop(withOpacity(base, 0), 1)};
}

void FillOps::applyVignette(Fill &fill)
{
    const RGBA base = baseColour(fill);
    fill.kind = FillKind::radial;
    // Clear from the centre to 0.55, then rising to 0.7 opacity at the edge. The angle isn't
    // touched.
    fill.stops = {newStop(withOpacity(base, 0), 0.55), newStop(withOpacity(base, 0.7), 1)};
}

const QList<FillOps::FadePreset> &FillOps::fadePresets()
{
    // FillEditor::applyPreset() finds a preset by its index here. The list is built once and lives
    // on, so the returned reference stays valid.
    static const QList<FadePreset> presets{
        {QStringLiteral("Fade out to the right →"), FillKind::linear, 0.0},
        {QStringLiteral("Fade out to the left ←"), FillKind::linear, 180.0},
        {QStringLiteral("Fade out downwards ↓"), FillKind::linear, 90.0},
        {QStringLiteral("Fade out upwards ↑"), FillKind::linear, 270.0},
        {QStringLiteral("Soft edges (radial)"), FillKind::radial, 0.0, true},
        {QStringLiteral("Vignette (radial, clear centre)"), FillKind::radial, std::nullopt},
    };
    return presets;
}

void FillOps::apply(Fill &fill, const FadePreset &preset)
{
    // The missing angle marks the vignette; the kind can't, as the soft edges are radial too.
    if (preset.angle)
        applyFade(fill, preset.kind, *preset.angle);
    else
        applyVignette(fill);
}

QString FillOps::stopLabel(double location)
{
    // Stored files may hold anything; keep the cast defined.
    if (!std::isfinite(location))
        return QStringLiteral("0%");
    // Well inside the range of long long, and still finite when multiplied by 1e9 below. It also
    // catches a product that overflowed to infinity.
    constexpr double limit = 1e15;
    const double percent = std::clamp(location * 100, -limit, limit);
    // Rounds to nine decimals only, so a real fraction is still cut off: 0.999 gives 99.9 and
    // shows as 99%.
    const double cleaned = std::round(percent * 1e9) / 1e9;
    return QString::number(static_cast<long long>(std::trunc(cleaned))) + QLatin1Char('%');
}

std::pair<QPointF, QPointF> FillOps::linearEndPoints(double angleDegrees)
{
    // At 180° dx is -0.5, so the line starts at the right edge and ends at the left.
    const double theta = angleDegrees * std::numbers::pi / 180;
    const double dx = std::cos(theta) / 2;
    const double dy = std::sin(theta) / 2;
    return {QPointF(0.5 - dx, 0.5 - dy), QPointF(0.5 + dx, 0.5 + dy)};
}

int FillOps::sliderPosition(double location)
{
    // std::clamp lets NaN through and rounding it gives no defined number. Infinities go to 0 as
    // well, not to an end of the range.
    if (!std::isfinite(location))
        return 0;
    return int(std::lround(std::clamp(location, 0.0, 1.0) * locationResolution));
}

double FillOps::locationAt(int sliderPosition)
{
    // Divides as double, so 2900 gives 0.29 where integer division would give 0.
    return double(std::clamp(sliderPosition, 0, locationResolution)) / locationResolution;
}

} // namespace quorvel
