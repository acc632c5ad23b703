/*
 * Sorts a copy of the stops, leaving the caller's list untouched; the stable sort is what
 * preserves ties.
 */
#include "Quorvel/model/GradientStop.h"

#include <algorithm>

namespace quorvel {

QList<GradientStop> GradientStop::sortByLocation(const QList<GradientStop> &stops)
{
    QList<GradientStop> sorted = stops;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GradientStop &a, const GradientStop &b) { return a.location < b.location; });
    return sorted;
}

} // namespace quorvel
