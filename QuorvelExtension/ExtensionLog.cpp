/*
 * Sends info lines to the platform logger behind one fixed prefix; debug lines vanish.
 */
#include "QuorvelExtension/ExtensionLog.h"

#include "platform/Logger.h"

namespace quorvel {

void ExtensionLog::info(const QString &message)
{
    Logger::logWithPrefix(QString::fromLatin1(prefix), message);
}

void ExtensionLog::debug(const QString &)
{ }

} // namespace quorvel
