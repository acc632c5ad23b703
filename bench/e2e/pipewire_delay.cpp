// bench_pipewire_delay: how late PipeWire consumers get the camera's frames.
// A private PipeWire daemon and the camera extension run as programs; this
// process feeds the camera 30 frames a second, each with its number drawn in
// (FrameStamp), reads it directly as a call application would, and runs the
// PipeWire consumer of the tests, which reads the numbers back. Frames are
// matched by number: for each format it prints the frames the consumer got,
// the camera frames it never got, and how long after the direct reader it got
// the others. "--load N" keeps N threads busy meanwhile; "--extension PATH"
// measures another build of the extension.
//
//   bench_pipewire_delay [seconds] [--load N] [--extension PATH] [FORMAT SIZE]...

#include "bench/e2e/BenchProgram.h"
#include "platform/Clock.h"
#include "platform/vcam/Connection.h"
#include "platform/vcam/Registry.h"
#include "platform/vcam/SinkQueue.h"
#include "platform/vcam/SourceReader.h"
#include "tests/extension/ExtensionTestSupport.h"
#include "tests/extension/FrameStamp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace quorvel;

namespace {

// Used twice: to find the extension's camera in the registry, and to open the direct reader on it.
const QString deviceID = QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F001");

// Arrival times by frame number, from one reader.
struct Arrivals {
    // Taken in seen() only. runOnce reads `at` without it, which is sound for the direct reader's
    // arrivals because that thread has been joined by then.
    std::mutex mutex;
    std::map<long, std::uint64_t> at;
    void seen(long number, std::uint64_t ns)
    {
        std::lock_guard lock(mutex);
        // emplace leaves an existing entry alone, so a frame seen twice keeps its first arrival.
        at.emplace(number, ns);
    }
};

// Feeds numbered frames 30 times a second until stopped.
void feed(vcam::SinkQueue &sink, std::atomic<bool> &stop, std::atomic<long> &sent)
{
    // Due times advance by a fixed step from here instead of from the end of each sleep, so sleep
    // errors do not add up. After a delay the loop runs without sleeping until it has caught up.
    double next = mediaTime();
    long number = 0;
    while (!stop && sink.isOpen()) {
        // With a full queue this tick sends nothing and the number stays as it is.
        if (sink.count() < sink.capacity())
            if (auto slot = sink.acquire()) {
                // The background has to be painted first, as it would wipe out the number.
                testing::fillColourBars(slot->pixels, slot->width, slot->height, slot->stride);
                FrameStamp::draw(slot->pixels, int(slot->width), int(slot->height), slot->stride,
                                 std::uint32_t(number));
                // The number rises only after a successful enqueue; a failed one is used again for
                // the next frame. The sent numbers therefore have no gaps, and one missing at a
                // reader was lost on the way.
                if (sink.enqueue(*slot, hostTimeNanos()))
                    sent = ++number;
            }
        next += 1.0 / 30;
        const double wait = next - mediaTime();
        // A negative wait must not reach the conversion to unsigned.
        if (wait > 0)
            QThread::usleep(unsigned(wait * 1e6));
    }
}

void readDirectly(vcam::SourceReader &reader, std::atomic<bool> &stop, Arrivals &arrivals)
{
    while (!stop && reader.isOpen()) {
        const auto frame = reader.next(100);
        if (!frame)
            continue;
        // Taken before the number is decoded, so that the decoding does not count as delay.
        const std::uint64_t now = hostTimeNanos();
        if (frame->kind == vcam::FrameKind::app) {
            const std::uint8_t *pixels = frame->pixels();
            const std::size_t stride = frame->stride();
            // The callback hands over the second byte of a four-byte pixel. With a stride of 5120,
            // x = 10 and y = 2 it reads byte 10240 + 40 + 1 = 10281.
            const long number = FrameStamp::read(int(frame->width()), int(frame->height()), [&](int x, int y) {
                return int(pixels[std::size_t(y) * stride + std::size_t(x) * 4 + 1]);
            });
            // intact() is asked after the pixels were read, so that its answer covers the reading
            // too. A negative number means that none was found.
            if (number >= 0 && frame->intact())
                arrivals.seen(number, now);
        }
        // Every frame obtained is given back, whether it was recorded or not.
        reader.release(*frame);
    }
}

struct Run {
    QString format;
    QString size;
    int load = 0;
};

// Returns false when the camera cannot be reached or the consumer gets no frame, and main then
// stops. A consumer that misses frames is a result, not a failure.
bool runOnce(const Run &run, double windowSeconds, const QString &extensionPath)
{
    QTemporaryDir runtime(QStringLiteral("/tmp/qvd-XXXXXX"));
    // Set before any program starts, as they inherit it; the daemon's socket awaited below appears
    // in this folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qunsetenv("PIPEWIRE_REMOTE");
    qunsetenv("PIPEWIRE_RUNTIME_DIR");
    BenchProgram daemon(QStringLiteral("pipewire"));
    daemon.start(QStandardPaths::findExecutable(QStringLiteral("pipewire")),
                 {QStringLiteral("-c"), QStringLiteral(QUORVEL_PIPEWIRE_CONFIG)});
    QDeadlineTimer listening(10000);
    while (!QFile::exists(runtime.path() + QStringLiteral("/pipewire-0")) && !listening.hasExpired())
        QThread::msleep(20);
    BenchProgram extension(QStringLiteral("extension"));
    // Errors are kept here, unlike for the other programs, because the extension's closing message
    // is read from them at the end.
    extension.start(extensionPath, {QStringLiteral("--loopback"), QStringLiteral("off")}, true);
    QDeadlineTimer published(30000);
    std::optional<vcam::DeviceEntry> device;
    // Each pass stores what it found, so after the loop `device` alone tells whether the camera
    // came up in time.
    while (!(device = vcam::Registry::find(deviceID, QString())) && !published.hasExpired())
        QThread::msleep(20);
    if (!device) {
        std::fprintf(stderr, "bench_pipewire_delay: the extension did not publish the camera\n");
        return false;
    }
    auto producer = vcam::Connection::open(*device);
    std::uint32_t sinkStream = 0;
    // The stream to feed is recognised by the end of its name; if several matched, the last would
    // be used.
    for (const auto &stream : device->streams)
        if (stream.name.endsWith(QStringLiteral(".Sink")))
            sinkStream = stream.objectID;
    auto sink = producer ? producer->startSink(sinkStream, 4) : nullptr;
    auto reader = vcam::SourceReader::open(deviceID, QString(), QStringLiteral(".Video"));
    if (!sink || !reader) {
        std::fprintf(stderr, "bench_pipewire_delay: cannot feed or read the camera\n");
        return false;
    }
    // One flag ends the feeder, the direct reader and the load threads. It is declared ahead of
    // them because they hold references to it.
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    Arrivals direct;
    std::thread feeder([&] { feed(*sink, stop, sent); });
    std::thread directReader([&] { readDirectly(*reader, stop, direct); });
    std::vector<std::thread> load;
    for (int i = 0; i < run.load; ++i)
        load.emplace_back([&stop] {
            // volatile makes each turn a real load and store, so the thread does keep a core busy.
            volatile std::uint64_t spin = 0;
            while (!stop)
                spin = spin + 1;
        });

    BenchProgram consumer(QStringLiteral("consumer"));
    const double consumerSeconds = windowSeconds + 4;
    consumer.start(QStringLiteral(QUORVEL_CONSUMER_BIN),
                   {QStringLiteral("--format"), run.format, QStringLiteral("--size"), run.size,
                    QStringLiteral("--seconds"), QString::number(consumerSeconds), QStringLiteral("--stamps")});
    // Only remembered for now: returning here would destroy threads that are still joinable, which
    // ends the process. It is checked after the joins.
    const bool consuming = consumer.waitFor("stamp ", 30000);
    // Settle, then the window.
    QThread::msleep(1500);
    const std::uint64_t start = hostTimeNanos();
    const std::uint64_t end = start + std::uint64_t(windowSeconds * 1e9);
    while (hostTimeNanos() < end) {
        consumer.drain();
        QThread::msleep(20);
    }
    // The feeder is still running during this wait, so the consumer has frames until it leaves by
    // itself.
    consumer.process->waitForFinished(int(consumerSeconds * 1000) + 10000);
    consumer.drain();
    // Must come before the joins, since the load threads have no other way out of their loops.
    stop = true;
    for (auto &thread : load)
        thread.join();
    feeder.join();
    directReader.join();
    if (!consuming) {
        std::fprintf(stderr, "bench_pipewire_delay: the PipeWire consumer got no frame\n");
        return false;
    }

    Arrivals piped;
    // Expects "stamp <number> <nanoseconds>". Lines of another shape and negative numbers are
    // passed over.
    for (const QByteArray &line : consumer.output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3 && parts[0] == "stamp" && parts[1].toLong() >= 0)
            piped.seen(parts[1].toLong(), parts[2].toULongLong());
    }
    int directFrames = 0;
    int pipedFrames = 0;
    int skipped = 0;
    std::vector<double> delays;
    // The window applies to the direct arrival only. A frame read directly just before the end and
    // piped just after it is still matched, not counted as skipped. `pipedFrames` goes by the
    // consumer's own arrival times, so it need not equal the direct frames less the skipped ones.
    for (const auto &[number, at] : direct.at) {
        if (at < start || at >= end)
            continue;
        ++directFrames;
        const auto found = piped.at.find(number);
        if (found == piped.at.end()) {
            ++skipped;
            continue;
        }
        // Converted before subtracting, so a frame that reached the consumer first gives a
        // negative delay instead of wrapping round. 2,005,000,000 against 2,000,000,000 is 5.0 ms.
        delays.push_back((double(found->second) - double(at)) / 1e6);
    }
    for (const auto &[number, at] : piped.at)
        if (at >= start && at < end)
            ++pipedFrames;
    std::printf("== PipeWire %s %s%s\n", qPrintable(run.format), qPrintable(run.size),
                run.load > 0 ? qPrintable(QStringLiteral(", %1 busy threads").arg(run.load)) : "");
    std::printf("frames in %.1f s: direct reader %d (%.1f fps), PipeWire consumer %d (%.1f fps)\n", windowSeconds,
                directFrames, directFrames / windowSeconds, pipedFrames, pipedFrames / windowSeconds);
    std::printf("camera frames the consumer never got: %d\n", skipped);
    std::printf("delay after the direct reader: median %.1f ms, 95th percentile %.1f ms, max %.1f ms\n",
                percentile(delays, 0.5), percentile(delays, 0.95), percentile(delays, 1.0));
    // The extension's own count of what it passed by, said once the consumer left.
    QDeadlineTimer said(3000);
    QByteArray log;
    // The message may come in pieces, so the text is gathered until it holds the words or three
    // seconds pass. Without them nothing is printed and the run still succeeds.
    while (!said.hasExpired() && !log.contains("consumers gone")) {
        extension.process->waitForReadyRead(100);
        log += extension.process->readAllStandardError();
    }
    for (const QByteArray &line : log.split('\n'))
        if (line.contains("consumers gone"))
            std::printf("extension: %s\n", line.mid(line.indexOf("PipeWire")).constData());
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    double windowSeconds = 10;
    int load = 0;
    QString extension = QStringLiteral(QUORVEL_EXTENSION_BIN);
    std::vector<Run> runs;
    const QStringList arguments = app.arguments().mid(1);
    // A format opens a run and a following size completes it: "YUY2 1280x720 NV12 5" gives YUY2 at
    // 1280x720, NV12 with its size still open, and a window of 5 s.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--load") && i + 1 < arguments.size())
            load = arguments[++i].toInt();
        else if (argument == QLatin1String("--extension") && i + 1 < arguments.size())
            extension = arguments[++i];
        else if (argument.contains(u'x') && !runs.empty() && runs.back().size.isEmpty())
            runs.back().size = argument;
        else if (argument == QLatin1String("YUY2") || argument == QLatin1String("NV12")
                 || argument == QLatin1String("BGRx"))
            runs.push_back({argument, QString(), 0});
        else
            windowSeconds = std::max(1.0, argument.toDouble());
    }
    if (runs.empty())
        runs = {{QStringLiteral("YUY2"), QStringLiteral("1920x1080"), 0},
                {QStringLiteral("NV12"), QStringLiteral("2560x1440"), 0}};
    // By reference, because load and size are filled in here. "--load" thus holds for all runs
    // wherever it stood, and an open size becomes 1920x1080.
    for (Run &run : runs) {
        run.load = load;
        if (run.size.isEmpty())
            run.size = QStringLiteral("1920x1080");
        if (!runOnce(run, windowSeconds, extension))
            return 1;
    }
    return 0;
}
