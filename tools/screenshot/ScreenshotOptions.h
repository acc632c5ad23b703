#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

struct ParsedScreenshotOptions;

// The command line of quorvel-screenshot.
struct ScreenshotOptions {
    bool list = false;
    QString view;
    QString output;
    int width = 0; // 0: the view's own
    double scale = 1;
    QString fixture; // empty: the view's default
    bool dark = false; // the house palette's dark form

    static constexpr int maximumWidth = 8192;
    static constexpr double maximumScale = 4;

    // Arguments without the program name.
    static ParsedScreenshotOptions parse(const QStringList &arguments);
    static QString usage();
};

// The options, or an error text for the usage message.
struct ParsedScreenshotOptions {
    std::optional<ScreenshotOptions> options;
    QString error;
};

} // namespace quorvel
