#include "QuorvelExtension/ExtensionLog.h"

#include "platform/Logger.h"

#include <atomic>

namespace quorvel {

namespace {
std::atomic<bool> debugEnabled{false};
}

void ExtensionLog::info(const QString &message)
{
    Logger::logWithPrefix(QString::fromLatin1(prefix), message);
}

void ExtensionLog::debug(const QString &message)
{
    if (debugEnabled)
        Logger::logWithPrefix(QString::fromLatin1(prefix), message);
}

void ExtensionLog::setDebugEnabled(bool enabled)
{
    debugEnabled = enabled;
}

} // namespace quorvel
