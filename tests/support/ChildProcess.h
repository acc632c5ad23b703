#pragma once

#include <QDeadlineTimer>
#include <QProcess>

#include <csignal>
#include <sys/types.h>

namespace quorvel::testing {

// A program run by a cross-process test, killed when the test is done with it.
class ChildProcess {
public:
    ChildProcess(const QString &program, const QStringList &arguments)
    {
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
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
    void kill() // SIGKILL: no chance to say goodbye
    {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(10000);
    }
    QProcess process;
    QByteArray output;
};

} // namespace quorvel::testing
