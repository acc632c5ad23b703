/*
 * Turns the argument list into options or an error text in one pass from left to right. Options
 * may stand before, between or after the positional arguments, which are counted only once the
 * pass is over. The first error ends the parse, and an option given twice keeps its last value.
 */
#include "tools/screenshot/ScreenshotOptions.h"

#include <cmath>

namespace quorvel {

QString ScreenshotOptions::usage()
{
    return QStringLiteral("usage: quorvel-screenshot <view> <out.png> [--width W] [--scale S] [--fixture F] [--dark]\n"
                          "       quorvel-screenshot --list");
}

ParsedScreenshotOptions ScreenshotOptions::parse(const QStringList &arguments)
{
    ScreenshotOptions options;
    QStringList positional;
    const auto fail = [](const QString &error) { return ParsedScreenshotOptions{std::nullopt, error}; };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--list")) {
            options.list = true;
            continue;
        }
        if (argument == QLatin1String("--dark")) {
            options.dark = true;
            continue;
        }
        if (argument == QLatin1String("--width") || argument == QLatin1String("--scale")
            || argument == QLatin1String("--fixture")) {
            // Whatever follows counts as the value, even another option: "--fixture --dark" asks
            // for a fixture called "--dark" and leaves the dark palette off.
            if (i + 1 >= arguments.size())
                return fail(argument + QStringLiteral(" needs a value"));
            const QString value = arguments[++i];
            if (argument == QLatin1String("--width")) {
                bool ok = false;
                const int width = value.toInt(&ok);
                if (!ok || width <= 0 || width > maximumWidth)
                    return fail(QStringLiteral("--width must be a whole number from 1 to %1").arg(maximumWidth));
                options.width = width;
            } else if (argument == QLatin1String("--scale")) {
                bool ok = false;
                const double scale = value.toDouble(&ok);
                // The text "nan" converts without error and would slip through both comparisons,
                // which are false for it.
                if (!ok || !std::isfinite(scale) || scale <= 0 || scale > maximumScale)
                    return fail(QStringLiteral("--scale must be a number above 0 and at most %1").arg(maximumScale));
                options.scale = scale;
            } else {
                // Empty already means that the view's default applies, so an empty name could not
                // be told apart later.
                if (value.isEmpty())
                    return fail(QStringLiteral("--fixture needs a name"));
                options.fixture = value;
            }
            continue;
        }
        // Only a double dash marks an option; "-x" is taken as a positional argument.
        if (argument.startsWith(QLatin1String("--")))
            return fail(QStringLiteral("unknown option ") + argument);
        positional << argument;
    }
    // Other options may accompany --list; only positional arguments conflict with it.
    if (options.list) {
        if (!positional.isEmpty())
            return fail(QStringLiteral("--list takes no view"));
        return ParsedScreenshotOptions{options, {}};
    }
    if (positional.size() != 2)
        return fail(QStringLiteral("a view and an output file are needed"));
    options.view = positional[0];
    options.output = positional[1];
    return ParsedScreenshotOptions{options, {}};
}

} // namespace quorvel
