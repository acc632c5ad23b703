#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/types.h>
#include <unistd.h>

namespace quorvel::testing {

// A program run by a cross-process test, killed when the test is done with it.
class ChildProcess {
public:
    // `childSetup` runs in the child before the program starts (limits, say).
    ChildProcess(const QString &program, const QStringList &arguments, std::function<void()> childSetup = {})
    {
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        if (childSetup)
            process.setChildProcessModifier(childSetup);
        process.start();
    }
    ~ChildProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // Waits until `line` appears in the output at or after byte `from`.
    bool waitForLine(const QByteArray &line, int timeoutMs = 20000, qsizetype from = 0)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (output.indexOf(line, from) >= 0)
                return true;
            process.waitForReadyRead(100);
            output += process.readAllStandardOutput();
            if (process.state() == QProcess::NotRunning) {
                output += process.readAllStandardOutput();
                return output.indexOf(line, from) >= 0;
            }
        }
        return false;
    }
    // Collects what has been written so far without waiting.
    const QByteArray &poll()
    {
        process.waitForReadyRead(0);
        output += process.readAllStandardOutput();
        return output;
    }
    QByteArray finish(int timeoutMs = 60000)
    {
        process.waitForFinished(timeoutMs);
        output += process.readAllStandardOutput();
        return output;
    }
    // Sends SIGTERM and waits for the program to end. Empty when it ended
    // with status 0; otherwise how it ended, with what it wrote to stderr, so
    // that a failure on a machine nobody can look at still says why.
    QString stop(int timeoutMs = 20000)
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        const bool ended = process.waitForFinished(timeoutMs);
        QString why;
        if (!ended)
            why = QStringLiteral("still running %1 s after SIGTERM").arg(timeoutMs / 1000);
        else if (process.exitStatus() == QProcess::CrashExit)
            why = QStringLiteral("ended by signal %1 (%2)")
                      .arg(process.exitCode())
                      .arg(QString::fromLocal8Bit(strsignal(process.exitCode())));
        else if (process.exitCode() != 0)
            why = QStringLiteral("exited with status %1").arg(process.exitCode());
        if (!why.isEmpty())
            why += QStringLiteral("; its stderr:\n")
                + QString::fromLocal8Bit(process.readAllStandardError().right(16384));
        return why;
    }
    void kill() // SIGKILL: no chance to say goodbye
    {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(10000);
    }

    // Whether the program still runs (its end is noticed here as well).
    bool running() { return process.state() != QProcess::NotRunning && !process.waitForFinished(0); }

    // What the running program uses, from /proc; -1 when it is gone.
    double cpuSeconds() const
    {
        // After the command's closing parenthesis, utime and stime are the
        // 12th and 13th fields.
        const QByteArray stat = procFile("stat");
        const qsizetype end = stat.lastIndexOf(')');
        if (end < 0)
            return -1;
        const QList<QByteArray> rest = stat.mid(end + 2).split(' ');
        if (rest.size() < 13)
            return -1;
        return double(rest[11].toLongLong() + rest[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    qint64 residentBytes() const
    {
        for (const QByteArray &line : procFile("status").split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        return -1;
    }
    int openDescriptors() const
    {
        QDir dir(QStringLiteral("/proc/%1/fd").arg(process.processId()));
        return dir.exists() ? int(dir.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size()) : -1;
    }
    QProcess process;
    QByteArray output;

private:
    QByteArray procFile(const char *name) const
    {
        QFile file(QStringLiteral("/proc/%1/%2").arg(process.processId()).arg(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace quorvel::testing
