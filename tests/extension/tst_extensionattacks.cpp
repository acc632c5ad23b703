// The camera extension against local programs that break the rules. Each
// attack runs against the real extension program while an application feeds
// the camera and a call application reads it; afterwards the device must
// answer a new client, keep the reader fed, go idle, give back what the
// attacker held, stay within its memory bound and stop when asked.

#include "tests/support/CameraExtension.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileClient.h"
#include "tests/support/PollFor.h"
#include "tests/support/RuntimeFolder.h"

#include "platform/Clock.h"
#include "platform/vcam/Connection.h"
#include "platform/vcam/Registry.h"

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <sys/resource.h>
#include <thread>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QString deviceID = QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F001");

// What the extension may grow by under any attack, over what it holds while
// serving one application and one reader.
constexpr qint64 memoryBoundBytes = 32 * 1024 * 1024;
// Above this share of one core the device is busy on the attacker's behalf.
constexpr double idleCpuShare = 0.5;

enum class Attack { connectionStorm, requestFlood, malformedMessages, takeover };
enum class Application { feeder, pipeline };

struct ReaderFrame {
    QByteArray kind;
    std::uint64_t receivedNs = 0;
};

// The reader's "frame <n> <kind> <sequence> <ptsNs> <hostNs> <receivedNs>" lines.
QList<ReaderFrame> readerFrames(const QByteArray &output)
{
    QList<ReaderFrame> frames;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 7 && parts[0] == "frame")
            frames.append({parts[2], parts[6].toULongLong()});
    }
    return frames;
}

struct Window {
    std::vector<double> appGapsMs;
    int cards = 0;
};

// The gaps between application frames received in [from, to), and the cards.
Window window(const QList<ReaderFrame> &frames, std::uint64_t from, std::uint64_t to)
{
    Window result;
    std::uint64_t last = 0;
    for (const ReaderFrame &frame : frames) {
        if (frame.receivedNs < from || frame.receivedNs >= to)
            continue;
        if (frame.kind != "app") {
            ++result.cards;
            continue;
        }
        if (last)
            result.appGapsMs.push_back(double(frame.receivedNs - last) / 1e6);
        last = frame.receivedNs;
    }
    return result;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

std::uint32_t streamNamed(const vcam::DeviceEntry &entry, const QString &suffix)
{
    for (const auto &stream : entry.streams)
        if (stream.name.endsWith(suffix))
            return stream.objectID;
    return 0;
}

// The share of one core the process used over the next `ms`.
double cpuShareOver(const ChildProcess &process, int ms)
{
    const double before = process.cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QThread::msleep(unsigned(ms));
    return (process.cpuSeconds() - before) / (double(wall.nsecsElapsed()) / 1e9);
}

// Raises this process's own descriptor limit so that it can hold `wanted`
// connections; returns how many it may hold.
int allowDescriptors(int wanted)
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t needed = rlim_t(wanted) + 256;
    if (limit.rlim_cur < needed) {
        limit.rlim_cur = std::min(needed, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return int(std::min<rlim_t>(rlim_t(wanted), limit.rlim_cur > 256 ? limit.rlim_cur - 256 : 0));
}

} // namespace

Q_DECLARE_METATYPE(Attack)
Q_DECLARE_METATYPE(Application)

class TestExtensionAttacks : public QObject {
    Q_OBJECT
private slots:
    void init() { m_runtime = std::make_unique<RuntimeFolder>(); }
    void cleanup()
    {
        m_intruder.reset();
        m_extension.reset();
        m_runtime.reset();
    }

    void deviceHoldsUpUnderAttack_data();
    void deviceHoldsUpUnderAttack();

private:
    void stormConnections(int count, const std::function<void()> &sample);
    void floodRequests(const std::function<void()> &sample);
    void sendMalformedMessages();
    void takeOverThenStop(ChildProcess &reader);

    std::unique_ptr<RuntimeFolder> m_runtime;
    std::unique_ptr<ChildProcess> m_extension;
    std::optional<vcam::DeviceEntry> m_entry;
    std::unique_ptr<HostileClient> m_intruder;
};

void TestExtensionAttacks::deviceHoldsUpUnderAttack_data()
{
    QTest::addColumn<Attack>("attack");
    QTest::addColumn<int>("descriptorLimit"); // from the start; 0: the usual limit
    QTest::addColumn<int>("spareDescriptors"); // once serving, the limit is lowered to leave these; 0: not
    QTest::addColumn<int>("connections");
    QTest::addColumn<Application>("application");
    QTest::addColumn<QByteArray>("logLine"); // the device says so once

    const QByteArray refusing = "Refusing clients";
    // The device knows its limit and refuses clients beyond what it can hold.
    QTest::newRow("descriptor exhaustion")
        << Attack::connectionStorm << 64 << 0 << 120 << Application::feeder << refusing;
    // The limit drops under a running device: accepting fails for want of
    // descriptors, with the clients still connected.
    QTest::newRow("descriptors run out") << Attack::connectionStorm << 0 << 4 << 120 << Application::feeder
                                         << QByteArray("Cannot accept a client");
    QTest::newRow("thousands of connections")
        << Attack::connectionStorm << 0 << 0 << 2000 << Application::feeder << refusing;
    QTest::newRow("never-reading request flood")
        << Attack::requestFlood << 0 << 0 << 0 << Application::feeder << QByteArray();
    QTest::newRow("malformed messages and bad rings")
        << Attack::malformedMessages << 0 << 0 << 0 << Application::feeder << QByteArray();
    // The real application's sink, with its once-a-second poll.
    QTest::newRow("takeover then stop") << Attack::takeover << 0 << 0 << 0 << Application::pipeline << QByteArray();
}

void TestExtensionAttacks::deviceHoldsUpUnderAttack()
{
    QFETCH(Attack, attack);
    QFETCH(int, descriptorLimit);
    QFETCH(int, spareDescriptors);
    QFETCH(int, connections);
    QFETCH(Application, application);
    QFETCH(QByteArray, logLine);

    std::function<void()> limit;
    if (descriptorLimit > 0)
        limit = [descriptorLimit] {
            const rlimit low{rlim_t(descriptorLimit), rlim_t(descriptorLimit)};
            setrlimit(RLIMIT_NOFILE, &low);
        };
    m_extension = startCameraExtension(QStringLiteral(QUORVEL_EXTENSION_BIN), deviceID, limit);
    QVERIFY(m_extension);
    m_entry = vcam::Registry::find(deviceID, QString());
    QVERIFY(m_entry);
    const std::uint32_t video = streamNamed(*m_entry, QStringLiteral(".Video"));

    ChildProcess reader(QStringLiteral(QUORVEL_READER_BIN),
                        {QStringLiteral("--frames"), QStringLiteral("0"), QStringLiteral("--seconds"),
                         QStringLiteral("600"), QStringLiteral("--print"), QStringLiteral("--timing"),
                         QStringLiteral("--wait"), QStringLiteral("60000")});
    QVERIFY(reader.waitForLine("started"));
    ChildProcess app(application == Application::feeder ? QStringLiteral(QUORVEL_FEEDER_BIN)
                                                        : QStringLiteral(QUORVEL_PIPELINE_BIN),
                     application == Application::feeder ? QStringList{QStringLiteral("77")} : QStringList{});
    QVERIFY2(reader.waitForLine(" app ", 60000), "the application's frames never reached the reader");
    if (spareDescriptors > 0) {
        const rlim_t low = rlim_t(m_extension->openDescriptors() + spareDescriptors);
        const rlimit limit{low, low};
        QCOMPARE(prlimit(pid_t(m_extension->process.processId()), RLIMIT_NOFILE, &limit, nullptr), 0);
    }

    // What the device holds and does while it serves the two of them.
    const std::uint64_t baselineStart = hostTimeNanos();
    const double baselineCpu = cpuShareOver(*m_extension, 1500);
    const std::uint64_t attackStart = hostTimeNanos();
    const qint64 baselineRss = m_extension->residentBytes();
    const int baselineFds = m_extension->openDescriptors();
    qint64 peakRss = baselineRss;
    auto sample = [&] {
        peakRss = std::max(peakRss, m_extension->residentBytes());
        reader.poll(); // a reader whose output is not taken would stall
    };

    switch (attack) {
    case Attack::connectionStorm:
        stormConnections(allowDescriptors(connections), sample);
        break;
    case Attack::requestFlood:
        floodRequests(sample);
        break;
    case Attack::malformedMessages:
        sendMalformedMessages();
        break;
    case Attack::takeover:
        takeOverThenStop(reader);
        break;
    }
    if (QTest::currentTestFailed())
        return;
    sample();
    const std::uint64_t attackEnd = hostTimeNanos();
    QVERIFY2(m_extension->running(), "the extension did not survive");

    // A new client is answered.
    QElapsedTimer sinceEnd;
    sinceEnd.start();
    std::optional<QByteArray> count;
    QDeadlineTimer answerDeadline(20000);
    while (!count && !answerDeadline.hasExpired()) {
        if (auto fresh = vcam::Connection::open(*m_entry, nullptr, 1000))
            count = fresh->property(video, vcam::selectorClientCount, 1000);
        if (!count)
            QThread::msleep(50);
    }
    const qint64 answeredAfterMs = sinceEnd.elapsed();
    QVERIFY2(count, "no new client was answered after the attack");
    QCOMPARE(*count, QByteArray("1")); // the reader, and only the reader

    // The application's frames reach the reader again without restarting
    // anything.
    std::optional<std::uint64_t> resumedNs;
    QDeadlineTimer resumeDeadline(30000);
    while (!resumedNs && !resumeDeadline.hasExpired()) {
        reader.poll();
        for (const ReaderFrame &frame : readerFrames(reader.output))
            if (frame.kind == "app" && frame.receivedNs > attackEnd) {
                resumedNs = frame.receivedNs;
                break;
            }
        if (!resumedNs)
            QThread::msleep(20);
    }
    QVERIFY2(resumedNs, "the application's frames did not come back");
    QVERIFY2(app.running(), "the application ended");
    const double resumedAfterMs = double(*resumedNs - attackEnd) / 1e6;
    m_intruder.reset();

    // Everything the attacker held is given back, and the device is idle.
    const int fds = pollUntil([&] { return m_extension->openDescriptors(); },
                              [&](int value) { return value <= baselineFds; }, 20000);
    QVERIFY2(fds <= baselineFds,
             qPrintable(QStringLiteral("%1 descriptors open, %2 before").arg(fds).arg(baselineFds)));
    const double cpuAfter = cpuShareOver(*m_extension, 2000);
    QVERIFY2(cpuAfter < idleCpuShare, qPrintable(QStringLiteral("%1 of a core after the attack").arg(cpuAfter)));
    const qint64 growth = peakRss - baselineRss;
    QVERIFY2(growth < memoryBoundBytes, qPrintable(QStringLiteral("grew by %1 MB").arg(double(growth) / 1048576)));

    reader.poll();
    const Window before = window(readerFrames(reader.output), baselineStart, attackStart);
    const Window during = window(readerFrames(reader.output), attackStart, attackEnd);
    qInfo("%s: new client answered after %lld ms, application frames %.0f ms after the attack; memory +%.1f MB "
          "(at most %.1f MB); CPU %.2f before, %.2f after; app-frame gaps before p50 %.0f / p95 %.0f / max %.0f ms, "
          "during p50 %.0f / p95 %.0f / max %.0f ms, %d cards during",
          QTest::currentDataTag(), answeredAfterMs, resumedAfterMs, double(growth) / 1048576,
          double(memoryBoundBytes) / 1048576, baselineCpu, cpuAfter, percentile(before.appGapsMs, 0.5),
          percentile(before.appGapsMs, 0.95), percentile(before.appGapsMs, 1.0), percentile(during.appGapsMs, 0.5),
          percentile(during.appGapsMs, 0.95), percentile(during.appGapsMs, 1.0), during.cards);
    if (attack != Attack::takeover) {
        // The attacker never comes between the application and the reader:
        // no card (the device's sign that no frame came for 0.5 s), and gaps
        // no wider than a busy machine makes them without any attack.
        QCOMPARE(during.cards, 0);
        const double bound = std::max(100.0, 2 * percentile(before.appGapsMs, 0.95));
        QVERIFY2(percentile(during.appGapsMs, 0.95) < bound,
                 qPrintable(QStringLiteral("p95 gap %1 ms").arg(percentile(during.appGapsMs, 0.95))));
    }

    // A stop request ends it, in order.
    const QString stopped = m_extension->stop();
    QVERIFY2(stopped.isEmpty(), qPrintable(stopped));
    if (!logLine.isEmpty()) {
        const QByteArray log = m_extension->process.readAllStandardError();
        QVERIFY2(log.count(logLine) == 1, log.constData());
    }
}

void TestExtensionAttacks::stormConnections(int count, const std::function<void()> &sample)
{
    // As many connections as get through: what the device refuses it closes,
    // what it cannot accept for want of descriptors waits in its backlog.
    std::vector<std::unique_ptr<HostileClient>> attackers;
    QDeadlineTimer deadline(3000);
    while (int(attackers.size()) < count && !deadline.hasExpired()) {
        if (auto attacker = HostileClient::connect(m_entry->socketPath))
            attackers.push_back(std::move(attacker));
        else
            QThread::msleep(2); // the backlog is full
        if (attackers.size() % 64 == 0)
            sample();
    }
    QVERIFY(!attackers.empty());
    // Held open and silent, they must not keep the device busy.
    const double cpuHeld = cpuShareOver(*m_extension, 1500);
    sample();
    int closedByDevice = 0;
    for (const auto &attacker : attackers)
        closedByDevice += attacker->closedByDevice() ? 1 : 0;
    qInfo("%zu of %d connections made, %d closed by the device, %.2f of a core while held", attackers.size(), count,
          closedByDevice, cpuHeld);
    QVERIFY2(cpuHeld < idleCpuShare, qPrintable(QStringLiteral("%1 of a core while held").arg(cpuHeld)));
}

void TestExtensionAttacks::floodRequests(const std::function<void()> &sample)
{
    const std::uint32_t video = streamNamed(*m_entry, QStringLiteral(".Video"));
    auto flooder = HostileClient::connect(m_entry->socketPath);
    QVERIFY(flooder);
    auto asker = vcam::Connection::open(*m_entry);
    QVERIFY(asker);
    std::atomic<bool> flooding{true};
    std::size_t sent = 0;
    std::thread flood([&] {
        sent = flooder->floodProperties(video, vcam::selectorClientCount, QDeadlineTimer(5000));
        flooding = false;
    });
    auto joinFlood = qScopeGuard([&] { flood.join(); });
    // Another client keeps asking meanwhile and is answered every time.
    int asked = 0;
    int answered = 0;
    qint64 slowestMs = 0;
    while (flooding) {
        QElapsedTimer timer;
        timer.start();
        ++asked;
        if (asker->property(video, vcam::selectorClientCount, 2000))
            ++answered;
        slowestMs = std::max(slowestMs, timer.elapsed());
        sample();
        QThread::msleep(50);
    }
    joinFlood.dismiss();
    flood.join();
    qInfo("the flooder got %zu requests out; the other client was answered %d of %d times, slowest %lld ms", sent,
          answered, asked, slowestMs);
    QCOMPARE(answered, asked);
}

void TestExtensionAttacks::sendMalformedMessages()
{
    using namespace quorvel::vcam;
    const std::uint32_t video = streamNamed(*m_entry, QStringLiteral(".Video"));
    const std::uint32_t sink = streamNamed(*m_entry, QStringLiteral(".Sink"));
    const std::uint32_t width = m_entry->format.width;
    const std::uint32_t height = m_entry->format.height;
    auto attacker = HostileClient::connect(m_entry->socketPath);
    QVERIFY(attacker);

    // Packets that are no message are ignored: nothing answers them, and the
    // next request is answered as usual.
    QByteArray garbage(600, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char(i * 37 + 11);
    QVERIFY(attacker->sendPacket(garbage.constData(), std::size_t(garbage.size())));
    QVERIFY(attacker->sendPacket(garbage.constData(), 7)); // shorter than a header
    Message<HelloBody> lying(MessageType::Hello, 900);
    lying.header.size = 999; // disagrees with the packet
    QVERIFY(attacker->sendPacket(&lying, sizeof(lying)));
    const QByteArray huge(70000, 'x'); // larger than any message
    QVERIFY(attacker->sendPacket(huge.constData(), std::size_t(huge.size())));
    QCOMPARE(attacker->hello(5000), std::int32_t(Status::ok));

    // Requests of the wrong size for their type, of unknown types or of types
    // only the device sends are bad requests.
    auto status = [&](MessageType type, std::size_t size, const std::vector<int> &fds = {}) {
        QByteArray bytes(int(size), '\0');
        MessageHeader header;
        header.type = std::uint16_t(type);
        header.size = std::uint16_t(size);
        header.requestID = attacker->nextRequest();
        std::memcpy(bytes.data(), &header, std::min(size, sizeof(header)));
        if (!attacker->sendPacket(bytes.constData(), size, fds))
            return -1;
        const auto reply = attacker->awaitReply(header.requestID, 5000);
        return reply ? reply->status : -1;
    };
    const int bad = int(Status::badRequest);
    QCOMPARE(status(MessageType::GetProperty, 40), bad);
    QCOMPARE(status(MessageType::Hello, sizeof(Message<HelloBody>) + 8), bad);
    QCOMPARE(status(MessageType(99), 16), bad);
    QCOMPARE(status(MessageType::Reply, sizeof(Message<ReplyBody>)), bad);
    QCOMPARE(status(MessageType::StreamStopped, sizeof(Message<StreamBody>)), bad);

    // Descriptors where none belong are closed; many at once as well.
    int pipes[2];
    QCOMPARE(pipe2(pipes, O_CLOEXEC), 0);
    std::uint32_t id = attacker->nextRequest();
    QVERIFY(attacker->sendMessage(MessageType::Hello, HelloBody{}, id, {pipes[0], pipes[1], pipes[0]}));
    QCOMPARE(attacker->awaitReply(id, 5000).value_or(ReplyBody{}).status, int(Status::ok));
    SinkFrameBody enqueue;
    enqueue.slot = 70;
    QVERIFY(attacker->sendMessage(MessageType::SinkEnqueue, enqueue, 0, {pipes[0]}));
    FrameBody release;
    release.frameID = 12345;
    QVERIFY(attacker->sendMessage(MessageType::FrameRelease, release));

    // Rings the device cannot trust are refused.
    const int refused = int(Status::refused);
    const std::size_t slotBytes = FrameRing::slotBytes(width * 4, height);
    const int unsealed = unsealedMemory(slotBytes * 2);
    const int small = sealedMemory(slotBytes);
    auto startSink = [&](std::uint32_t slotCount, std::uint32_t w, std::uint32_t h, const std::vector<int> &fds) {
        StreamBody body;
        body.object = sink;
        body.slotCount = slotCount;
        body.width = w;
        body.height = h;
        body.stride = w * 4;
        const std::uint32_t id = attacker->nextRequest();
        if (!attacker->sendMessage(MessageType::StartStream, body, id, fds))
            return -1;
        const auto reply = attacker->awaitReply(id, 5000);
        return reply ? reply->status : -1;
    };
    QCOMPARE(startSink(2, width, height, {unsealed}), refused);
    QCOMPARE(startSink(2, width, height, {small}), refused);
    QCOMPARE(startSink(2, width, height, {pipes[0]}), refused);
    QCOMPARE(startSink(2, width, height, {}), refused);
    QCOMPARE(startSink(2, width / 2, height, {unsealed}), refused);
    QCOMPARE(startSink(65, width, height, {small}), refused);
    ::close(unsealed);
    ::close(small);
    ::close(pipes[0]);
    ::close(pipes[1]);

    // Unknown objects and stops of streams never started.
    StreamBody stop;
    stop.object = 7;
    id = attacker->nextRequest();
    QVERIFY(attacker->sendMessage(MessageType::StopStream, stop, id));
    QCOMPARE(attacker->awaitReply(id, 5000).value_or(ReplyBody{}).status, int(Status::unknownObject));
    stop.object = video;
    id = attacker->nextRequest();
    QVERIFY(attacker->sendMessage(MessageType::StopStream, stop, id));
    QCOMPARE(attacker->awaitReply(id, 5000).value_or(ReplyBody{}).status, int(Status::ok));
}

void TestExtensionAttacks::takeOverThenStop(ChildProcess &reader)
{
    const std::uint32_t sink = streamNamed(*m_entry, QStringLiteral(".Sink"));
    auto intruder = HostileClient::connect(m_entry->socketPath);
    QVERIFY(intruder);
    QCOMPARE(intruder->hello(5000), 0);
    const qsizetype before = reader.poll().size();
    // The last producer to start wins: the intruder sends nothing, so the
    // reader is told the camera is starting.
    QCOMPARE(intruder->startSink(sink, m_entry->format.width, m_entry->format.height, 5000), 0);
    QVERIFY2(reader.waitForLine(" starting ", 30000, before), "the takeover did not show");
    QCOMPARE(intruder->stopStream(sink, 5000), 0);
    // The intruder stays connected: its stop alone must hand the camera back.
    m_intruder = std::move(intruder);
}

QTEST_GUILESS_MAIN(TestExtensionAttacks)
#include "tst_extensionattacks.moc"
