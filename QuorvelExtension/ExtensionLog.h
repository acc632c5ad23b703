#pragma once

#include <QString>

namespace quorvel {

// The extension's own log: lines on stderr (the journal when run as a
// service) under the extension's subsystem and category.
class ExtensionLog {
public:
    static constexpr const char *prefix = "Quorvel.Extension[camera]: ";
    static void info(const QString &message);
    // A line at the debug level, which a system log keeps only while someone
    // asks for it; nothing here asks, so it is dropped.
    static void debug(const QString &message);
};

} // namespace quorvel
