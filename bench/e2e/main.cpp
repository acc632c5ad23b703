// bench_e2e: the camera extension, the headless pipeline and the camera
// reader run together for a measured window (10 s unless given in seconds as
// the first argument). Prints the application frames the reader got, their
// latency from the pipeline's enqueue to the reader, and the CPU time each
// program used per second. Then the same again with each bridge and consumer
// format: the loopback writer on a file standing in for the node (YUYV and
// NV12 at 1280 × 720 and 1920 × 1080), and PipeWire with one consumer under a
// private daemon (YUY2 and NV12 at 1280 × 720 and 1920 × 1080, BGRx at
// 2560 × 1440); the extension's CPU with and without each is printed last.
//
//   bench_e2e [seconds] [--no-bridges] [--only TEXT]... [--extension PATH]
//             [--against PATH] [--rounds N]
//
// "--no-bridges" runs the first configuration only, "--only" those whose name
// holds one of the texts (and the first). "--extension" measures another
// build's extension; "--against" measures another build's beside this one's,
// in paired rounds (each configuration with one, then the other, the order
// turned every round; 3 rounds unless "--rounds" says), and prints the
// medians of both and of their differences.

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

// The camera the extension is expected to publish. runOnce takes its appearance in the registry as
// the sign that the extension is up.
const QString deviceID = QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F001");

// Returns 1 so that main can pass it straight on as the exit status; runOnce ignores it and
// returns its Result with `ok` still false.
int fail(const char *what)
{
    std::fprintf(stderr, "bench_e2e: %s\n", what);
    return 1;
}

// An empty `consumerFormat` means that runOnce starts neither a PipeWire daemon nor a consumer,
// and then `consumerSize` is not read.
struct Run {
    QString name;
    QStringList extensionArguments;
    QString consumerFormat; // a PipeWire consumer of this format and size, when set
    QString consumerSize;
};

// `ok` becomes true only at the very end of runOnce, so every early return reports a failure.
// `extensionCpu` is CPU seconds per second of the window, not a total, which keeps runs
// comparable.
struct Result {
    bool ok = false;
    double extensionCpu = 0;
    int delivered = 0;
    int consumerFrames = 0;
};

// One configuration end to end; prints its figures.
Result runOnce(const Run &run, double windowSeconds, const QString &extensionPath)
{
    // The order of the locals below matters: they are destroyed in reverse on every return, so
    // consumer, reader, pipeline and extension are gone before the daemon they may be connected
    // to, and the runtime folder is removed last.
    Result result;
    QTemporaryDir runtime(QStringLiteral("/tmp/qvb-XXXXXX"));
    if (!runtime.isValid()) {
        fail("no temporary folder");
        return result;
    }
    // Child programs inherit this environment, so it has to be set before the first start.
    // PipeWire puts its socket in this folder; the two variables cleared next would otherwise
    // steer daemon or clients elsewhere. A new folder for each run also means that the socket test
    // below cannot find one left by the run before.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qunsetenv("PIPEWIRE_REMOTE");
    qunsetenv("PIPEWIRE_RUNTIME_DIR");

    std::unique_ptr<BenchProgram> daemon;
    if (!run.consumerFormat.isEmpty()) {
        daemon = std::make_unique<BenchProgram>(QStringLiteral("pipewire"));
        daemon->start(QStandardPaths::findExecutable(QStringLiteral("pipewire")),
                      {QStringLiteral("-c"), QStringLiteral(QUORVEL_PIPEWIRE_CONFIG)});
        // The socket file is the sign that the daemon listens. It is tested once more after the
        // loop, which also ends when the ten seconds are up.
        QDeadlineTimer listening(10000);
        while (!QFile::exists(runtime.path() + QStringLiteral("/pipewire-0")) && !listening.hasExpired())
            QThread::msleep(20);
        if (!QFile::exists(runtime.path() + QStringLiteral("/pipewire-0"))) {
            fail("the PipeWire daemon did not start");
            return result;
        }
    }

    BenchProgram extension(QStringLiteral("extension"));
    extension.start(extensionPath, run.extensionArguments);
    // The pipeline and the reader need the camera to exist, so neither starts before the registry
    // lists it. As above, the second lookup tells success from an expired deadline.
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
    // The reader starts before the one-second warm-up and must still run when the window closes,
    // or the last frames would be missing. The four extra seconds cover both: a 10 s window gives
    // a 14 s reader.
    const double readerSeconds = windowSeconds + 4;
    reader.start(QStringLiteral(QUORVEL_READER_BIN),
                 {QStringLiteral("--frames"), QStringLiteral("0"), QStringLiteral("--seconds"),
                  QString::number(readerSeconds), QStringLiteral("--print"), QStringLiteral("--timing")});
    // " app " is the kind column of the reader's frame lines, parsed further down. The pipeline
    // may have printed "output on" long before it is asked here: waitFor searches everything
    // collected so far, so nothing is missed.
    if (!reader.waitFor(" app ", 30000) || !pipeline.waitFor("output on", 10000)) {
        fail("no application frames reached the reader");
        return result;
    }
    std::unique_ptr<BenchProgram> consumer;
    if (!run.consumerFormat.isEmpty()) {
        consumer = std::make_unique<BenchProgram>(QStringLiteral("consumer"));
        consumer->start(QStringLiteral(QUORVEL_CONSUMER_BIN),
                        {QStringLiteral("--format"), run.consumerFormat, QStringLiteral("--size"), run.consumerSize,
                         QStringLiteral("--seconds"), QString::number(readerSeconds), QStringLiteral("--quiet")});
        if (!consumer->waitFor("format ", 30000)) {
            fail("the PipeWire consumer got no format");
            return result;
        }
    }
    // Let the first frames settle the caches.
    QDeadlineTimer warmUp(1000);
    // No event loop runs here, so output is only taken from a program when it is drained. The
    // frames collected now are sorted out later by their arrival time.
    while (!warmUp.hasExpired()) {
        reader.drain();
        QThread::msleep(20);
    }

    // The extension has to stay first: its CPU figure is taken as `cpuUsed[0]` at the end.
    std::vector<BenchProgram *> programs{&extension, &pipeline, &reader};
    if (consumer)
        programs.push_back(consumer.get());
    // cpuSeconds counts from the start of each program, so a reading before and one after the
    // window are subtracted, which leaves out start-up and warm-up. With 1.20 s before and 1.70 s
    // after a 10 s window, the program used 0.050 s per second, or 5.0 % of one core.
    std::vector<double> cpuStart;
    for (BenchProgram *program : programs)
        cpuStart.push_back(program->cpuSeconds());
    const std::uint64_t start = hostTimeNanos();
    const std::uint64_t end = start + std::uint64_t(windowSeconds * 1e9);
    // All programs are drained, not just the reader, because one whose output pipe filled up would
    // block in its write and distort the figures.
    while (hostTimeNanos() < end) {
        for (BenchProgram *program : programs)
            program->drain();
        QThread::msleep(20);
    }
    // Has to come before the wait for the reader's end: cpuSeconds reads /proc and gives 0 for a
    // process that is gone, which would make the difference negative.
    std::vector<double> cpuUsed;
    for (std::size_t i = 0; i < programs.size(); ++i)
        cpuUsed.push_back(programs[i]->cpuSeconds() - cpuStart[i]);

    // The reader ends by itself once its seconds are over; the limit is its whole running time
    // plus ten seconds, 24 s for a 14 s reader. The drain afterwards picks up its last lines.
    reader.process->waitForFinished(int(readerSeconds * 1000) + 10000);
    reader.drain();
    if (consumer) {
        consumer->process->waitForFinished(10000);
        consumer->drain();
        // Five is the length of "done ". The rest of the output must be the number alone, apart
        // from white space, for toInt to read it; otherwise the count stays 0.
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
        // Arrival decides, not the enqueue time, so a frame enqueued just before the window but
        // read inside it counts. The end itself is excluded.
        if (arrived < start || arrived >= end)
            continue;
        ++result.delivered;
        // Both times are in nanoseconds: 5,000,000,000 enqueued and 5,012,500,000 arrived give
        // 12.5 ms.
        latencies.push_back(double(arrived - pts) / 1e6);
    }
    // Reckoned at 30 frames a second, so 300 for 10 s. It is only printed; falling short of it
    // does not fail the run.
    const int expected = int(std::lround(windowSeconds * 30));
    std::printf("== %s\n", qPrintable(run.name));
    if (extensionPath != QLatin1String(QUORVEL_EXTENSION_BIN))
        std::printf("extension: %s\n", qPrintable(extensionPath));
    std::printf("window: %.1f s\n", windowSeconds);
    std::printf("frames delivered to the reader: %d of %d\n", result.delivered, expected);
    std::printf("latency enqueue -> reader: median %.2f ms, 95th percentile %.2f ms, max %.2f ms\n",
                percentile(latencies, 0.5), percentile(latencies, 0.95), percentile(latencies, 1.0));
    // This count covers the consumer's whole running time, not the window, and is therefore
    // printed with `readerSeconds`.
    if (consumer)
        std::printf("frames the PipeWire consumer got: %d in %.1f s\n", result.consumerFrames, readerSeconds);
    for (std::size_t i = 0; i < programs.size(); ++i)
        std::printf("CPU %-9s %.3f s per second (%.1f %% of one core)\n", qPrintable(programs[i]->name + u':'),
                    cpuUsed[i] / windowSeconds, 100 * cpuUsed[i] / windowSeconds);
    // Standard output is block buffered when redirected; the flush makes each run's figures appear
    // as soon as it is done.
    std::fflush(stdout);
    result.extensionCpu = cpuUsed[0] / windowSeconds;
    result.ok = true;
    return result;
}

// With an even count this is the mean of the middle two: 1, 2, 3, 4 has rank 1.5 and gives 2.5.
double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // This process has no GUI; the setting is for the Qt programs it starts, which inherit it and
    // then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    double windowSeconds = 10;
    bool bridges = true;
    QStringList only;
    QString extension = QStringLiteral(QUORVEL_EXTENSION_BIN);
    QString against;
    int rounds = 3;
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // An option that lacks its value matches none of the branches below and ends in the error.
        const bool valued = i + 1 < arguments.size();
        if (argument == QLatin1String("--no-bridges"))
            bridges = false;
        else if (argument == QLatin1String("--only") && valued)
            only << arguments[++i];
        else if (argument == QLatin1String("--extension") && valued)
            extension = arguments[++i];
        else if (argument == QLatin1String("--against") && valued)
            against = arguments[++i];
        else if (argument == QLatin1String("--rounds") && valued)
            rounds = std::max(1, arguments[++i].toInt());
        else if (i == 0 && argument.toDouble() > 0)
            windowSeconds = std::max(1.0, argument.toDouble());
        else
            return fail("unknown argument; see the comment at the top of bench/e2e/main.cpp");
    }
    // Lives until main returns, because all loopback runs write to the same path in it, unlike the
    // runtime folder that each run makes anew.
    QTemporaryDir files(QStringLiteral("/tmp/qvb-XXXXXX"));
    const QString loopbackFile = files.filePath(QStringLiteral("loopback"));
    const QStringList noBridges{QStringLiteral("--no-pipewire"), QStringLiteral("--loopback"), QStringLiteral("off")};
    // The name keeps the format in capitals while the argument is lowered. "--only" is compared
    // with the name and with case, so "YUYV" selects these runs and "yuyv" does not.
    const auto loopback = [&](const QString &format, const QString &size) {
        return Run{QStringLiteral("loopback writer, %1 %2").arg(size, format),
                   {QStringLiteral("--no-pipewire"), QStringLiteral("--loopback"), QStringLiteral("always"),
                    QStringLiteral("--loopback-file"), loopbackFile, QStringLiteral("--loopback-format"),
                    format.toLower(), QStringLiteral("--loopback-size"), size},
                   QString(),
                   QString()};
    };
    const auto pipeWire = [](const QString &format, const QString &size) {
        return Run{QStringLiteral("PipeWire, one consumer, %1 %2").arg(size, format),
                   {QStringLiteral("--loopback"), QStringLiteral("off")},
                   format,
                   size};
    };
    const QString hd = QStringLiteral("1280x720");
    const QString fullHd = QStringLiteral("1920x1080");
    // The run without bridges must stay first, since the loop below skips index 0 and the summary
    // subtracts `cpu[b][0]`.
    const std::vector<Run> all{
        {QStringLiteral("no bridge"), noBridges, QString(), QString()},
        loopback(QStringLiteral("YUYV"), hd),
        loopback(QStringLiteral("YUYV"), fullHd),
        loopback(QStringLiteral("NV12"), hd),
        loopback(QStringLiteral("NV12"), fullHd),
        pipeWire(QStringLiteral("YUY2"), hd),
        pipeWire(QStringLiteral("YUY2"), fullHd),
        pipeWire(QStringLiteral("NV12"), hd),
        pipeWire(QStringLiteral("NV12"), fullHd),
        pipeWire(QStringLiteral("BGRx"), QStringLiteral("2560x1440")),
    };
    // The first, without bridges, is what the others are set against.
    std::vector<Run> runs{all.front()};
    for (std::size_t r = 1; bridges && r < all.size(); ++r)
        if (only.isEmpty()
            || std::any_of(only.begin(), only.end(), [&](const QString &text) { return all[r].name.contains(text); }))
            runs.push_back(all[r]);

    // Index 0 is this build and index 1 the one it is compared with. Without a second build there
    // is one round, whatever "--rounds" said.
    std::vector<QString> builds{extension};
    if (!against.isEmpty())
        builds.push_back(against);
    else
        rounds = 1;
    // Extension CPU per second: [build][run][round].
    std::vector<std::vector<std::vector<double>>> cpu(builds.size(), std::vector<std::vector<double>>(runs.size()));
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t r = 0; r < runs.size(); ++r) {
            // Both builds run back to back on the same configuration, so slow changes in the
            // machine's load touch both alike. With two builds the order is 0, 1 in even rounds
            // and 1, 0 in odd ones.
            for (std::size_t k = 0; k < builds.size(); ++k) {
                // Turned every round, so that neither build always runs first.
                const std::size_t b = round % 2 == 0 ? k : builds.size() - 1 - k;
                const Result result = runOnce(runs[r], windowSeconds, builds[b]);
                if (!result.ok)
                    return 1;
                // Filed under `b`, not `k`, so the place in the turned order does not matter, and
                // each list holds its values in round order, which the differences at the end rely
                // on.
                cpu[b][r].push_back(result.extensionCpu);
            }
        }
    }
    if (runs.size() == 1 && builds.size() == 1)
        return 0;
    std::printf("== extension CPU per second, with and without each bridge%s\n",
                rounds > 1 ? qPrintable(QStringLiteral(" (medians of %1 rounds)").arg(rounds)) : "");
    for (std::size_t b = 0; b < builds.size(); ++b) {
        if (builds.size() > 1)
            std::printf("-- %s\n", qPrintable(builds[b]));
        for (std::size_t r = 0; r < runs.size(); ++r)
            std::printf("%-44s %.3f s  (bridge adds %+.3f s)\n", qPrintable(runs[r].name + u':'), median(cpu[b][r]),
                        median(cpu[b][r]) - median(cpu[b][0]));
    }
    if (builds.size() > 1) {
        std::printf("-- difference, this build less the other (median of the rounds' differences)\n");
        for (std::size_t r = 0; r < runs.size(); ++r) {
            // Subtracting within each round first keeps the pairing. With 0.10, 0.20, 0.15 against
            // 0.09, 0.16, 0.15 the differences are 0.01, 0.04 and 0.00, median 0.01, while the
            // medians themselves are both 0.15.
            std::vector<double> differences;
            for (int round = 0; round < rounds; ++round)
                differences.push_back(cpu[0][r][round] - cpu[1][r][round]);
            std::printf("%-44s %+.3f s\n", qPrintable(runs[r].name + u':'), median(differences));
        }
    }
    return 0;
}
