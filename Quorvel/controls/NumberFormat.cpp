/*
 * Rounds, prints and parses numbers without touching a widget. format and parse both hold the
 * digit count to 0 to 15 and round through roundTo, so shown and typed numbers are rounded alike.
 * snap stands apart and works by step and range.
 */
#include "Quorvel/controls/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

double NumberFormat::snap(double value, double lower, double upper, double step)
{
    double v = value;
    if (step > 0)
        v = std::round(v / step) * step; // std::round: halves away from zero
    // The range has the last word over the step: with step 4 and upper 10, 11 rounds to 12 and
    // ends at 10.
    v = std::max(v, lower);
    v = std::min(v, upper);
    return v;
}

double NumberFormat::roundTo(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0)
        return value;
    const double scale = std::pow(10.0, std::min(decimals, 15));
    const double scaled = value * scale;
    // Values this large have no fraction digits left to round.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e15)
        return value;
    return std::round(scaled) / scale;
}

QString NumberFormat::format(double value, int maxDecimals, const QLocale &locale)
{
    if (!std::isfinite(value))
        return QString();
    const int decimals = std::clamp(maxDecimals, 0, 15);
    double v = roundTo(value, decimals);
    if (v == 0)
        v = 0; // no "-0"
    QString text = locale.toString(v, 'f', decimals);
    if (decimals > 0) {
        const QString point = locale.decimalPoint();
        const qsizetype at = text.lastIndexOf(point);
        if (at >= 0) {
            qsizetype end = text.size();
            const QString zero = locale.zeroDigit();
            // With two digits, "1.50" is cut to "1.5"; "2.00" loses both zeros and then the point.
            while (end > at + point.size() && text.mid(end - zero.size(), zero.size()) == zero)
                end -= zero.size();
            if (end == at + point.size())
                end = at;
            text.truncate(end);
        }
    }
    return text;
}

std::optional<double> NumberFormat::parse(const QString &text, int maxDecimals, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = roundTo(value, std::clamp(maxDecimals, 0, 15));
    // At one digit, -0.04 rounds to -0, which is returned as plain 0.
    return rounded == 0 ? 0.0 : rounded;
}

} // namespace quorvel
