#include "platform/ProcessLiveness.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <limits>

namespace quorvel {

namespace {

// The state letter of /proc/<pid>/stat: "pid (name) S ...", where the name
// may itself hold spaces and parentheses, so the last ')' ends it.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '\0';
    const QByteArray line = stat.read(1024);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return '\0';
    return line.at(close + 2);
}

} // namespace

bool isProcessRunning(qint64 pid)
{
    if (pid <= 0 || pid > qint64(std::numeric_limits<pid_t>::max()))
        return false;
    if (kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // Without /proc (an unknown state) the signal's answer stands.
    const char state = processState(pid);
    return state != 'Z' && state != 'X';
}

} // namespace quorvel
