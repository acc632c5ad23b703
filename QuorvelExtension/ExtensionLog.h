#pragma once

#include <QString>

namespace quorvel {

// The extension's own log: lines on stderr (the journal when run as a
// service) under the extension's subsystem and category. Debug lines are off
// unless switched on, like a system log's debug level.
class ExtensionLog {
public:
    static constexpr const char *prefix = "Quorvel.Extension[camera]: ";
    static void info(const QString &message);
    static void debug(const QString &message);
    static void setDebugEnabled(bool enabled);
};

} // namespace quorvel
