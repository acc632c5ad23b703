#pragma once

#include <QString>

#include <functional>

namespace quorvel {

// One small logger to stderr. Messages are written as literal text, never
// used as a format.
class Logger {
public:
    static constexpr const char *prefix = "Quorvel: ";
    static constexpr const char *cameraErrorPrefix = "Quorvel camera error: ";

    // "Quorvel: " + message
    static void log(const QString &message);
    // prefix + message, for the lines that carry a prefix of their own
    static void logWithPrefix(const QString &linePrefix, const QString &message);

    // Tests capture lines instead of stderr; pass an empty function to restore.
    using Sink = std::function<void(const QString &line)>;
    static void setSink(Sink sink);
};

} // namespace quorvel
