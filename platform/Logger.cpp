/*
 * A line goes to the sink if one is set, otherwise to stderr, flushed at once. One mutex guards
 * both the sink and the output, so lines from several threads don't mix.
 */
#include "platform/Logger.h"

#include <QByteArray>

#include <cstdio>
#include <mutex>

namespace quorvel {

namespace {
std::mutex &sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}
Logger::Sink &sinkSlot()
{
    static Logger::Sink sink;
    return sink;
}
} // namespace

void Logger::log(const QString &message)
{
    logWithPrefix(QString::fromLatin1(prefix), message);
}

void Logger::logWithPrefix(const QString &linePrefix, const QString &message)
{
    const QString line = linePrefix + message;
    std::lock_guard lock(sinkMutex());
    // The sink runs with the mutex held, so it must not log or call setSink() itself.
    if (sinkSlot()) {
        sinkSlot()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void Logger::setSink(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    sinkSlot() = std::move(sink);
}

} // namespace quorvel
