#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Programs that outlive the application: started in a session of their own,
// found again by pid and program, stopped with SIGTERM and then SIGKILL.
// Children started by this process are reaped here, so a dead one never
// lingers as a zombie that still looks alive to others.
class DetachedProcess {
public:
    // Starts the program with no arguments, stdin from /dev/null and
    // stdout/stderr appended to the log file, in "/", with this process's
    // environment and the given "NAME=value" entries in place of their
    // names. Returns its pid.
    static std::optional<qint64> start(const QString &program, const QString &logPath,
                                       const QStringList &environment = {}, QString *error = nullptr);
    // Whether `pid` is alive and runs that program file.
    static bool isRunning(qint64 pid, const QString &program);
    // SIGTERM, waiting up to `termSeconds`, then SIGKILL, waiting up to
    // `killSeconds`. False when the process outlives SIGKILL.
    static bool stop(qint64 pid, const QString &program, double termSeconds = 5.0, double killSeconds = 2.0);
};

} // namespace quorvel
