#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace quorvel {

// The rules of the number fields and sliders, apart from any widget.
class NumberFormat {
public:
    // A slider's write: rounded to a multiple of the step (halves away from
    // zero) when the step is above 0, then held within the range.
    static double snap(double value, double lower, double upper, double step);

    // Rounds to at most the given fraction digits, halves away from zero.
    static double roundTo(double value, int decimals);

    // The value in the locale with 0 to maxDecimals fraction digits: no
    // trailing zeros, the locale's grouping (2 → "2", 1.5 → "1.5",
    // 1920 → "1,920" in English).
    static QString format(double value, int maxDecimals, const QLocale &locale);

    // A typed number in the locale, rounded to maxDecimals. Nothing for text
    // that does not parse or for a value that is not finite.
    static std::optional<double> parse(const QString &text, int maxDecimals, const QLocale &locale);
};

} // namespace quorvel
