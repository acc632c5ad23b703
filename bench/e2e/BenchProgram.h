#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unistd.h>
#include <vector>

namespace quorvel {

// A program a benchmark runs beside itself: its output collected, its CPU
// time read, and killed when the benchmark is done with it.
struct BenchProgram {
    explicit BenchProgram(QString programName) : name(std::move(programName)) { }
    QString name;
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray output;

    // Its errors are dropped unless kept (then read them from `process`).
    void start(const QString &path, const QStringList &arguments, bool keepErrors = false)
    {
        process->setProgram(path);
        process->setArguments(arguments);
        if (!keepErrors)
            process->setStandardErrorFile(QProcess::nullDevice());
        process->start();
    }
    void drain()
    {
        process->waitForReadyRead(0);
        output += process->readAllStandardOutput();
    }
    bool waitFor(const QByteArray &text, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            drain();
            if (output.contains(text))
                return true;
            if (process->state() == QProcess::NotRunning)
                return false;
            process->waitForReadyRead(50);
        }
        return false;
    }
    // User and system CPU seconds so far.
    double cpuSeconds() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process->processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = stat.readAll();
        // Fields after the command name, which ends with the last ')'.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return 0;
        return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    ~BenchProgram()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

// The value at `p` (0 to 1) of the sorted values, between neighbours.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double rank = p * double(values.size() - 1);
    const std::size_t low = std::size_t(std::floor(rank));
    const std::size_t high = std::min(values.size() - 1, low + 1);
    return values[low] + (values[high] - values[low]) * (rank - double(low));
}

} // namespace quorvel
