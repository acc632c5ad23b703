// bench_e2e: the camera extension, the headless pipeline and the camera
// reader run together for a measured window (10 s unless given in seconds as
// the first argument). Prints the application frames the reader got, their
// latency from the pipeline's enqueue to the reader, and the CPU time each
// program used per second.

#include "platform/Clock.h"
#include "platform/vcam/Registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace quorvel;

namespace {

const QString deviceID = QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F001");

struct Program {
    explicit Program(QString programName) : name(std::move(programName)) {}
    QString name;
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray output;

    void start(const QString &path, const QStringList &arguments)
    {
        process->setProgram(path);
        process->setArguments(arguments);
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
    ~Program()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

int fail(const char *what)
{
    std::fprintf(stderr, "bench_e2e: %s\n", what);
    return 1;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double rank = p * double(values.size() - 1);
    const std::size_t low = std::size_t(std::floor(rank));
    const std::size_t high = std::min(values.size() - 1, low + 1);
    return values[low] + (values[high] - values[low]) * (rank - double(low));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double windowSeconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    QTemporaryDir runtime(QStringLiteral("/tmp/qvb-XXXXXX"));
    if (!runtime.isValid())
        return fail("no temporary folder");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");

    Program extension(QStringLiteral("extension"));
    extension.start(QStringLiteral(QUORVEL_EXTENSION_BIN), {});
    QDeadlineTimer published(30000);
    while (!vcam::Registry::find(deviceID, QString()) && !published.hasExpired())
        QThread::msleep(20);
    if (!vcam::Registry::find(deviceID, QString()))
        return fail("the extension did not publish the camera");

    Program pipeline(QStringLiteral("pipeline"));
    pipeline.start(QStringLiteral(QUORVEL_PIPELINE_BIN), {});
    if (!pipeline.waitFor("connected ", 30000))
        return fail("the pipeline did not connect");

    Program reader(QStringLiteral("reader"));
    const double readerSeconds = windowSeconds + 4;
    reader.start(QStringLiteral(QUORVEL_READER_BIN),
                 {QStringLiteral("--frames"), QStringLiteral("0"), QStringLiteral("--seconds"),
                  QString::number(readerSeconds), QStringLiteral("--print"), QStringLiteral("--timing")});
    if (!reader.waitFor(" app ", 30000) || !pipeline.waitFor("output on", 10000))
        return fail("no application frames reached the reader");
    // Let the first frames settle the caches.
    QDeadlineTimer warmUp(1000);
    while (!warmUp.hasExpired()) {
        reader.drain();
        QThread::msleep(20);
    }

    Program *programs[] = {&extension, &pipeline, &reader};
    double cpuStart[3];
    for (int i = 0; i < 3; ++i)
        cpuStart[i] = programs[i]->cpuSeconds();
    const std::uint64_t start = hostTimeNanos();
    const std::uint64_t end = start + std::uint64_t(windowSeconds * 1e9);
    while (hostTimeNanos() < end) {
        for (Program *program : programs)
            program->drain();
        QThread::msleep(20);
    }
    double cpuUsed[3];
    for (int i = 0; i < 3; ++i)
        cpuUsed[i] = programs[i]->cpuSeconds() - cpuStart[i];

    reader.process->waitForFinished(int(readerSeconds * 1000) + 10000);
    reader.drain();

    // "frame <n> <kind> <sequence> <pts> <extension time> <arrival>"
    int delivered = 0;
    std::vector<double> latencies;
    for (const QByteArray &line : reader.output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 7 || parts[0] != "frame" || parts[2] != "app")
            continue;
        const std::uint64_t pts = parts[4].toULongLong();
        const std::uint64_t arrived = parts[6].toULongLong();
        if (arrived < start || arrived >= end)
            continue;
        ++delivered;
        latencies.push_back(double(arrived - pts) / 1e6);
    }
    const int expected = int(std::lround(windowSeconds * 30));
    std::printf("window: %.1f s\n", windowSeconds);
    std::printf("frames delivered to the reader: %d of %d\n", delivered, expected);
    std::printf("latency enqueue -> reader: median %.2f ms, 95th percentile %.2f ms, max %.2f ms\n",
                percentile(latencies, 0.5), percentile(latencies, 0.95), percentile(latencies, 1.0));
    for (int i = 0; i < 3; ++i)
        std::printf("CPU %-9s %.3f s per second (%.1f %% of one core)\n", qPrintable(programs[i]->name + u':'),
                    cpuUsed[i] / windowSeconds, 100 * cpuUsed[i] / windowSeconds);
    return 0;
}
