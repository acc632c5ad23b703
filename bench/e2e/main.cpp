// bench_e2e: the camera extension, the headless pipeline and the camera
// reader run together for a measured window (10 s unless given in seconds as
// the first argument). Prints the application frames the reader got, their
// latency from the pipeline's enqueue to the reader, and the CPU time each
// program used per second. Then the same again with each bridge at 1280 × 720
// and 1920 × 1080: the loopback writer on a file standing in for the node, and
// PipeWire with one consumer under a private daemon; the extension's CPU with
// and without each bridge is printed last. "--no-bridges" after the seconds
// runs the first configuration only.

#include "bench/e2e/BenchProgram.h"
#include "platform/Clock.h"
#include "platform/vcam/Registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace quorvel;

namespace {

const QString deviceID = QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F001");

int fail(const char *what)
{
    std::fprintf(stderr, "bench_e2e: %s\n", what);
    return 1;
}

struct Run {
    QString name;
    QStringList extensionArguments;
    QString consumerSize; // a PipeWire consumer at this size, when set
};

struct Result {
    bool ok = false;
    double extensionCpu = 0;
    int delivered = 0;
    int consumerFrames = 0;
};

// One configuration end to end; prints its figures.
Result runOnce(const Run &run, double windowSeconds)
{
    Result result;
    QTemporaryDir runtime(QStringLiteral("/tmp/qvb-XXXXXX"));
    if (!runtime.isValid()) {
        fail("no temporary folder");
        return result;
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qunsetenv("PIPEWIRE_REMOTE");
    qunsetenv("PIPEWIRE_RUNTIME_DIR");

    std::unique_ptr<BenchProgram> daemon;
    if (!run.consumerSize.isEmpty()) {
        daemon = std::make_unique<BenchProgram>(QStringLiteral("pipewire"));
        daemon->start(QStandardPaths::findExecutable(QStringLiteral("pipewire")),
                      {QStringLiteral("-c"), QStringLiteral(QUORVEL_PIPEWIRE_CONFIG)});
        QDeadlineTimer listening(10000);
        while (!QFile::exists(runtime.path() + QStringLiteral("/pipewire-0")) && !listening.hasExpired())
            QThread::msleep(20);
        if (!QFile::exists(runtime.path() + QStringLiteral("/pipewire-0"))) {
            fail("the PipeWire daemon did not start");
            return result;
        }
    }

    BenchProgram extension(QStringLiteral("extension"));
    extension.start(QStringLiteral(QUORVEL_EXTENSION_BIN), run.extensionArguments);
    QDeadlineTimer published(30000);
    while (!vcam::Registry::find(deviceID, QString()) && !published.hasExpired())
        QThread::msleep(20);
    if (!vcam::Registry::find(deviceID, QString())) {
        fail("the extension did not publish the camera");
        return result;
    }

    BenchProgram pipeline(QStringLiteral("pipeline"));
    pipeline.start(QStringLiteral(QUORVEL_PIPELINE_BIN), {});
    if (!pipeline.waitFor("connected ", 30000)) {
        fail("the pipeline did not connect");
        return result;
    }

    BenchProgram reader(QStringLiteral("reader"));
    const double readerSeconds = windowSeconds + 4;
    reader.start(QStringLiteral(QUORVEL_READER_BIN),
                 {QStringLiteral("--frames"), QStringLiteral("0"), QStringLiteral("--seconds"),
                  QString::number(readerSeconds), QStringLiteral("--print"), QStringLiteral("--timing")});
    if (!reader.waitFor(" app ", 30000) || !pipeline.waitFor("output on", 10000)) {
        fail("no application frames reached the reader");
        return result;
    }
    std::unique_ptr<BenchProgram> consumer;
    if (!run.consumerSize.isEmpty()) {
        consumer = std::make_unique<BenchProgram>(QStringLiteral("consumer"));
        consumer->start(QStringLiteral(QUORVEL_CONSUMER_BIN),
                        {QStringLiteral("--size"), run.consumerSize, QStringLiteral("--seconds"),
                         QString::number(readerSeconds), QStringLiteral("--quiet")});
        if (!consumer->waitFor("format ", 30000)) {
            fail("the PipeWire consumer got no format");
            return result;
        }
    }
    // Let the first frames settle the caches.
    QDeadlineTimer warmUp(1000);
    while (!warmUp.hasExpired()) {
        reader.drain();
        QThread::msleep(20);
    }

    std::vector<BenchProgram *> programs{&extension, &pipeline, &reader};
    if (consumer)
        programs.push_back(consumer.get());
    std::vector<double> cpuStart;
    for (BenchProgram *program : programs)
        cpuStart.push_back(program->cpuSeconds());
    const std::uint64_t start = hostTimeNanos();
    const std::uint64_t end = start + std::uint64_t(windowSeconds * 1e9);
    while (hostTimeNanos() < end) {
        for (BenchProgram *program : programs)
            program->drain();
        QThread::msleep(20);
    }
    std::vector<double> cpuUsed;
    for (std::size_t i = 0; i < programs.size(); ++i)
        cpuUsed.push_back(programs[i]->cpuSeconds() - cpuStart[i]);

    reader.process->waitForFinished(int(readerSeconds * 1000) + 10000);
    reader.drain();
    if (consumer) {
        consumer->process->waitForFinished(10000);
        consumer->drain();
        const int done = int(consumer->output.indexOf("done "));
        if (done >= 0)
            result.consumerFrames = consumer->output.mid(done + 5).trimmed().toInt();
    }

    // "frame <n> <kind> <sequence> <pts> <extension time> <arrival>"
    std::vector<double> latencies;
    for (const QByteArray &line : reader.output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 7 || parts[0] != "frame" || parts[2] != "app")
            continue;
        const std::uint64_t pts = parts[4].toULongLong();
        const std::uint64_t arrived = parts[6].toULongLong();
        if (arrived < start || arrived >= end)
            continue;
        ++result.delivered;
        latencies.push_back(double(arrived - pts) / 1e6);
    }
    const int expected = int(std::lround(windowSeconds * 30));
    std::printf("== %s\n", qPrintable(run.name));
    std::printf("window: %.1f s\n", windowSeconds);
    std::printf("frames delivered to the reader: %d of %d\n", result.delivered, expected);
    std::printf("latency enqueue -> reader: median %.2f ms, 95th percentile %.2f ms, max %.2f ms\n",
                percentile(latencies, 0.5), percentile(latencies, 0.95), percentile(latencies, 1.0));
    if (consumer)
        std::printf("frames the PipeWire consumer got: %d in %.1f s\n", result.consumerFrames, readerSeconds);
    for (std::size_t i = 0; i < programs.size(); ++i)
        std::printf("CPU %-9s %.3f s per second (%.1f %% of one core)\n", qPrintable(programs[i]->name + u':'),
                    cpuUsed[i] / windowSeconds, 100 * cpuUsed[i] / windowSeconds);
    std::fflush(stdout);
    result.extensionCpu = cpuUsed[0] / windowSeconds;
    result.ok = true;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double windowSeconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir files(QStringLiteral("/tmp/qvb-XXXXXX"));
    const QString loopbackFile = files.filePath(QStringLiteral("loopback"));
    const QStringList noBridges{QStringLiteral("--no-pipewire"), QStringLiteral("--loopback"), QStringLiteral("off")};
    const auto loopback = [&](const QString &size) {
        return QStringList{QStringLiteral("--no-pipewire"),
                           QStringLiteral("--loopback"),
                           QStringLiteral("always"),
                           QStringLiteral("--loopback-file"),
                           loopbackFile,
                           QStringLiteral("--loopback-size"),
                           size};
    };
    const QStringList pipeWire{QStringLiteral("--loopback"), QStringLiteral("off")};
    const std::vector<Run> runs{
        {QStringLiteral("no bridge"), noBridges, QString()},
        {QStringLiteral("loopback writer, 1280x720 YUYV"), loopback(QStringLiteral("1280x720")), QString()},
        {QStringLiteral("loopback writer, 1920x1080 YUYV"), loopback(QStringLiteral("1920x1080")), QString()},
        {QStringLiteral("PipeWire, one consumer, 1280x720 YUY2"), pipeWire, QStringLiteral("1280x720")},
        {QStringLiteral("PipeWire, one consumer, 1920x1080 YUY2"), pipeWire, QStringLiteral("1920x1080")},
    };
    const bool bridges = !(argc > 2 && std::strcmp(argv[2], "--no-bridges") == 0);
    std::vector<Result> results;
    for (const Run &run : runs) {
        if (!bridges && !results.empty())
            break;
        results.push_back(runOnce(run, windowSeconds));
        if (!results.back().ok)
            return 1;
    }
    if (!bridges)
        return 0;
    std::printf("== extension CPU per second, with and without each bridge\n");
    for (std::size_t i = 0; i < runs.size(); ++i)
        std::printf("%-40s %.3f s  (bridge adds %+.3f s)\n", qPrintable(runs[i].name + u':'), results[i].extensionCpu,
                    results[i].extensionCpu - results[0].extensionCpu);
    return 0;
}
