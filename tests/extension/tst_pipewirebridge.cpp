// The camera as PipeWire programs see it: a private PipeWire daemon (no
// session manager), the extension, a producer of one colour, and small
// consumers that link themselves to the camera node.

#include "tests/support/ChildProcess.h"
#include "tests/support/PollFor.h"
#include "tests/support/RuntimeFolder.h"

#include "platform/vcam/BridgeState.h"
#include "platform/vcam/Connection.h"
#include "platform/vcam/Registry.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <mutex>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The extension gets no id on its command line in these tests, so this has to be the one it
// publishes by itself.
const QString deviceID = QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F001");

// One frame as the consumer printed it: the time in nanoseconds and the colour at two points. The
// components are Y, U, V, or blue, green, red when the consumer asked for BGRx.
struct FrameLine {
    std::uint64_t atNs = 0;
    int centre[3] = {};
    int glyph[3] = {};
};

// "frame <n> <ns> <Y U V centre> <Y U V glyph>"
std::vector<FrameLine> frameLines(const QByteArray &output)
{
    std::vector<FrameLine> frames;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // Nine words: "frame", the number, the time and two colours of three parts each. This
        // skips the consumer's other lines, and also the remnant when the text starts in the
        // middle of a line, since its first word is then not "frame".
        if (parts.size() != 9 || parts[0] != "frame")
            continue;
        FrameLine frame;
        frame.atNs = parts[2].toULongLong();
        for (int i = 0; i < 3; ++i) {
            frame.centre[i] = parts[3 + i].toInt();
            frame.glyph[i] = parts[6 + i].toInt();
        }
        frames.push_back(frame);
    }
    return frames;
}

// Each component is compared by itself and the limit is inclusive: with a tolerance of 3, 168
// matches 165 and 169 does not.
bool near(const int got[3], const int want[3], int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > tolerance)
            return false;
    return true;
}

} // namespace

class TestPipeWireBridge : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void consumerGetsTheFedColourThirtyTimesASecond();
    void consumerWithoutProducerGetsTheCard();
    void clientCountFollowsConsumersIncludingKilledOnes();
    void pipeWireStartingLaterAndStoppingIsFollowed();
    void consumerKeepingFixedSizesOpensEachSize_data();
    void consumerKeepingFixedSizesOpensEachSize();
    void stoppedExtensionTakesItsNodeAway();

private:
    bool startDaemon(QString *reason);
    // Returns once the log contains the ready text. The default suits tests where the daemon is
    // already running; the test that starts it later passes the message for a missing daemon.
    std::unique_ptr<ChildProcess> startExtension(const QByteArray &ready = "Camera offered to PipeWire");
    static std::uint32_t videoStream(const vcam::DeviceEntry &entry);
    std::unique_ptr<ChildProcess> startConsumer(double seconds, const QStringList &more = {});

    // The daemon's socket lies in the runtime folder. Declared in this order, the daemon is also
    // destroyed before the folder.
    std::unique_ptr<RuntimeFolder> m_runtime;
    std::unique_ptr<ChildProcess> m_daemon;
};

void TestPipeWireBridge::init()
{
    // A machine without the daemon skips these tests instead of failing them.
    if (QStandardPaths::findExecutable(QStringLiteral("pipewire")).isEmpty())
        QSKIP("the pipewire daemon is not installed (tools/deps.sh installs it)");
    m_runtime = std::make_unique<RuntimeFolder>();
    // Only the private daemon: nothing may reach a desktop session's one.
    qunsetenv("PIPEWIRE_REMOTE");
    // These variables would otherwise be inherited by the daemon, the extension and the consumers
    // started from here.
    qunsetenv("PIPEWIRE_RUNTIME_DIR");
    qunsetenv("PIPEWIRE_CORE");
    // This test needs the extension to come up without a daemon and calls startDaemon() itself.
    if (QByteArray(QTest::currentTestFunction()) == "pipeWireStartingLaterAndStoppingIsFollowed")
        return;
    QString reason;
    if (!startDaemon(&reason)) {
        // No test body follows the skip, so the folder is given up here.
        m_runtime.reset();
        QSKIP(qPrintable(QStringLiteral("the PipeWire daemon cannot start here: ") + reason));
    }
}

// Returns true once the daemon listens. On failure it fills in the reason and leaves m_daemon
// null; on success the reason is untouched.
bool TestPipeWireBridge::startDaemon(QString *reason)
{
    m_daemon = std::make_unique<ChildProcess>(
        QStandardPaths::findExecutable(QStringLiteral("pipewire")),
        QStringList{QStringLiteral("-c"), QStringLiteral(QUORVEL_TEST_DATA "/pipewire-test.conf")});
    m_daemon->process.waitForStarted(10000);
    const QString socket = m_runtime->path() + QStringLiteral("/pipewire-0");
    // The poll ends when the socket appears or the process exits, so a daemon that fails at once
    // does not cost the full 20 s. As either event ends it, the socket is checked once more.
    const bool listening
        = pollFor([&] { return QFileInfo::exists(socket) || m_daemon->process.state() == QProcess::NotRunning; }, true,
                  20000)
        && QFileInfo::exists(socket);
    // A socket alone is not enough: the daemon may have created it and then exited.
    if (listening && m_daemon->process.state() != QProcess::NotRunning)
        return true;
    *reason = QString::fromLocal8Bit(m_daemon->process.readAllStandardError().left(400))
        + QStringLiteral(" (exit status %1)").arg(m_daemon->process.exitCode());
    m_daemon.reset();
    return false;
}

void TestPipeWireBridge::cleanup()
{
    // The daemon goes first, because its socket is inside the folder that the next line gives up.
    m_daemon.reset();
    m_runtime.reset();
}

std::unique_ptr<ChildProcess> TestPipeWireBridge::startExtension(const QByteArray &ready)
{
    // Loopback is switched off, so PipeWire is the one bridge in play; the bridge states compared
    // later expect Loopback::off.
    auto extension = std::make_unique<ChildProcess>(QStringLiteral(QUORVEL_EXTENSION_BIN),
                                                    QStringList{QStringLiteral("--loopback"), QStringLiteral("off")});
    // waitForReadyRead() watches the current read channel, which is standard output by default.
    // Without this line it would not wake for the log.
    extension->process.setReadChannel(QProcess::StandardError);
    // Its log goes to stderr; the node is there once it says so.
    QDeadlineTimer deadline(30000);
    QByteArray log;
    // Ends early if the extension exits, so a failed start is reported without waiting out the 30
    // s.
    while (!deadline.hasExpired() && extension->process.state() != QProcess::NotRunning) {
        extension->process.waitForReadyRead(100);
        log += extension->process.readAllStandardError();
        // Both conditions are needed: the log line tells about PipeWire, the registry entry lets
        // the test connect. The log read so far is dropped on return, so callers see just what is
        // written later.
        if (log.contains(ready) && vcam::Registry::find(deviceID, QString()))
            return extension;
    }
    // The log is printed because the caller gets nothing but a null pointer.
    qWarning("%s", log.constData());
    return nullptr;
}

// The extra options follow the run time, for example --format and --size for a consumer that wants
// one fixed format.
std::unique_ptr<ChildProcess> TestPipeWireBridge::startConsumer(double seconds, const QStringList &more)
{
    return std::make_unique<ChildProcess>(QStringLiteral(QUORVEL_CONSUMER_BIN),
                                          QStringList{QStringLiteral("--seconds"), QString::number(seconds)} + more);
}

void TestPipeWireBridge::consumerGetsTheFedColourThirtyTimesASecond()
{
    auto extension = startExtension();
    QVERIFY(extension);
    // Blue 40, green 180, red 220: Y 165, U 57, V 167 in BT.601 limited range.
    ChildProcess feeder(QStringLiteral(QUORVEL_FEEDER_BIN), {QStringLiteral("40,180,220")});
    QVERIFY(feeder.waitForLine("feeding"));
    // The sums come to about 167.2, 60.6 and 155.5. The tolerance of 3 used below absorbs rounding
    // here and in the conversion under test.
    const int want[3] = {int(std::lround(16 + 0.257 * 220 + 0.504 * 180 + 0.098 * 40)),
                         int(std::lround(128 - 0.148 * 220 - 0.291 * 180 + 0.439 * 40)),
                         int(std::lround(128 + 0.439 * 220 - 0.368 * 180 - 0.071 * 40))};

    auto consumer = startConsumer(60);
    // With no format or size asked for, the consumer is expected to settle on this one.
    QVERIFY(consumer->waitForLine("format 1280 720 YUY2", 30000));
    // Wait for the producer's colour, then count over a window.
    const auto coloured = [&](const FrameLine &frame) { return near(frame.centre, want, 3); };
    // The first frames may still be the card, so this waits until the newest one has the colour.
    // The size check shows that frames arrived at all; the loop below demands the colour of each
    // frame.
    QVERIFY(pollUntil([&] { return frameLines(consumer->poll()); },
                      [&](const std::vector<FrameLine> &frames) { return !frames.empty() && coloured(frames.back()); },
                      30000)
                .size()
            > 0);
    // The rate over windows of 3 s. Other builds share this machine and can
    // stall the sanitized producer for a moment, so the best of a few windows
    // counts; every frame must carry the colour.
    double best = 0;
    // Stops at the first window that reaches 25 a second, so a quiet machine needs one window of 3
    // s and a busy one gets up to six.
    for (int attempt = 0; attempt < 6 && best < 25; ++attempt) {
        // Output up to here belongs to earlier windows and is cut off below.
        const qsizetype from = consumer->poll().size();
        QTest::qWait(3000);
        const auto frames = frameLines(consumer->poll().mid(from));
        // The rate is taken between the first and last frame, so fewer than two would leave no
        // time span to divide by.
        QVERIFY(frames.size() >= 2);
        for (const FrameLine &frame : frames)
            QVERIFY2(coloured(frame),
                     qPrintable(QStringLiteral("Y U V %1 %2 %3, expected %4 %5 %6")
                                    .arg(frame.centre[0])
                                    .arg(frame.centre[1])
                                    .arg(frame.centre[2])
                                    .arg(want[0])
                                    .arg(want[1])
                                    .arg(want[2])));
        const double seconds = double(frames.back().atNs - frames.front().atNs) / 1e9;
        // Intervals are counted, not frames: 91 frames over 3 s have 90 intervals, which gives 30
        // a second.
        const double rate = double(frames.size() - 1) / seconds;
        // The upper limit holds for every window, unlike the lower one, because a busy machine can
        // explain a slow window but not a fast one.
        QVERIFY2(rate <= 33, qPrintable(QStringLiteral("%1 frames a second").arg(rate)));
        best = std::max(best, rate);
    }
    QVERIFY2(best >= 25, qPrintable(QStringLiteral("%1 frames a second").arg(best)));
}

void TestPipeWireBridge::consumerWithoutProducerGetsTheCard()
{
    auto extension = startExtension();
    QVERIFY(extension);
    auto consumer = startConsumer(60);
    QVERIFY(consumer->waitForLine("format 1280 720 YUY2", 30000));
    // Ten frames with no producer show that the card is sent again and again, not once.
    const auto frames = pollUntil([&] { return frameLines(consumer->poll()); },
                                  [](const std::vector<FrameLine> &frames) { return frames.size() >= 10; }, 30000);
    QVERIFY(frames.size() >= 10);
    const FrameLine &card = frames.back();
    // The card: a dark background, the white camera glyph, no colour cast.
    QVERIFY2(card.centre[0] < 60, qPrintable(QString::number(card.centre[0])));
    QVERIFY2(card.glyph[0] > 170, qPrintable(QString::number(card.glyph[0])));
    // 128 is the neutral value for U and V, so values close to it mean grey or white.
    QVERIFY(std::abs(card.glyph[1] - 128) < 8 && std::abs(card.glyph[2] - 128) < 8);
}

void TestPipeWireBridge::clientCountFollowsConsumersIncludingKilledOnes()
{
    auto extension = startExtension();
    QVERIFY(extension);
    const auto entry = vcam::Registry::find(deviceID, QString());
    QVERIFY(entry);
    auto app = vcam::Connection::open(*entry);
    QVERIFY(app);
    const std::uint32_t video = videoStream(*entry);
    std::mutex mutex;
    QList<QByteArray> events;
    QVERIFY(app->addListener(video, vcam::selectorClientCount, [&](const QByteArray &value) {
        // Guards the list against the test reading it while an event is being delivered.
        std::lock_guard lock(mutex);
        events.append(value);
    }));
    const auto seen = [&] {
        std::lock_guard lock(mutex);
        return events;
    };
    // The test's own connection does not count as a client, so the number is 0 before the first
    // consumer.
    QCOMPARE(app->property(video, vcam::selectorClientCount, 2000), std::optional<QByteArray>("0"));

    // The first consumer leaves by itself after a while; the second is killed.
    auto first = startConsumer(20);
    QVERIFY(first->waitForLine("linked", 30000));
    // pollFor() hands back the value it last saw, so when the wait runs out QCOMPARE prints the
    // real history next to the expected one.
    QCOMPARE(pollFor(seen, QList<QByteArray>{"1"}, 20000), QList<QByteArray>{"1"});
    auto second = startConsumer(120);
    QVERIFY(second->waitForLine("linked", 30000));
    QCOMPARE(pollFor(seen, (QList<QByteArray>{"1", "2"}), 20000), (QList<QByteArray>{"1", "2"}));
    QCOMPARE(app->property(video, vcam::selectorClientCount, 2000), std::optional<QByteArray>("2"));
    // The first consumer is still linked, so the count must fall to 1 and not to 0.
    second->kill();
    QCOMPARE(pollFor(seen, (QList<QByteArray>{"1", "2", "1"}), 20000), (QList<QByteArray>{"1", "2", "1"}));
    // The consumer runs for 20 s, so this timeout leaves it room to end on its own with exit code
    // 0.
    first->finish(60000);
    QCOMPARE(first->process.exitCode(), 0);
    QCOMPARE(pollFor(seen, (QList<QByteArray>{"1", "2", "1", "0"}), 20000), (QList<QByteArray>{"1", "2", "1", "0"}));
    QCOMPARE(app->property(video, vcam::selectorClientCount, 2000), std::optional<QByteArray>("0"));
}

// Gives the id of the first stream whose name ends in ".Video", or 0 if the device has none.
std::uint32_t TestPipeWireBridge::videoStream(const vcam::DeviceEntry &entry)
{
    for (const auto &stream : entry.streams)
        if (stream.name.endsWith(QStringLiteral(".Video")))
            return stream.objectID;
    return 0;
}

void TestPipeWireBridge::pipeWireStartingLaterAndStoppingIsFollowed()
{
    // init() started no daemon for this test, so the extension is ready here once it has reported
    // that PipeWire is missing.
    auto extension = startExtension("PipeWire is not available");
    QVERIFY(extension);
    // Quiet retries: one line however long the daemon stays away.
    QTest::qWait(int(1000 * 6));
    QString reason;
    QVERIFY2(startDaemon(&reason), qPrintable(reason));
    QByteArray log;
    // Adds new output to the same log on each call and returns all of it, so a message split over
    // two reads is still found and the counts below cover the whole time.
    const auto collect = [&] {
        extension->process.waitForReadyRead(50);
        log += extension->process.readAllStandardError();
        return log;
    };
    QVERIFY(pollUntil(
                collect, [](const QByteArray &text) { return text.contains("Camera offered to PipeWire"); }, 20000)
                .contains("Camera offered to PipeWire"));
    // startExtension() has already read the first message and dropped it, so any message counted
    // here would be a repeat from the time of waiting.
    QCOMPARE(log.count("PipeWire is not available"), 0); // said once, before the daemon came

    const auto entry = vcam::Registry::find(deviceID, QString());
    QVERIFY(entry);
    auto app = vcam::Connection::open(*entry);
    QVERIFY(app);
    // The device says where it is published: now in PipeWire.
    const auto bridges = [&] {
        const auto text = app->property(entry->objectID, vcam::selectorBridges, 2000);
        return text ? vcam::BridgeState::fromText(*text) : std::nullopt;
    };
    using PipeWire = vcam::BridgeState::PipeWire;
    using Loopback = vcam::BridgeState::Loopback;
    QCOMPARE(pollFor(bridges, std::optional(vcam::BridgeState{PipeWire::offered, Loopback::off, QString()}), 20000),
             std::optional(vcam::BridgeState{PipeWire::offered, Loopback::off, QString()}));
    const std::uint32_t video = videoStream(*entry);
    auto consumer = startConsumer(120);
    QVERIFY(consumer->waitForLine("linked", 30000));
    // Reads the current count on each call instead of listening for events, as just the settled
    // values 1 and 0 matter here.
    const auto count = [&] { return app->property(video, vcam::selectorClientCount, 2000); };
    QCOMPARE(pollFor(count, std::optional<QByteArray>("1"), 20000), std::optional<QByteArray>("1"));
    // The daemon goes away: its consumers with it.
    m_daemon->kill();
    // The connection to the extension does not go through PipeWire, so the count can still be read
    // after the daemon is gone.
    QCOMPARE(pollFor(count, std::optional<QByteArray>("0"), 20000), std::optional<QByteArray>("0"));
    QVERIFY(pollUntil(
                collect, [](const QByteArray &text) { return text.contains("Lost the connection to PipeWire"); }, 20000)
                .contains("Lost the connection to PipeWire"));
    // The loss is to be reported once, in the same way as the missing daemon at the start.
    QCOMPARE(log.count("Lost the connection to PipeWire"), 1);
    // The line is said as the loss is handled, just before the state follows.
    const auto unavailable = std::optional(vcam::BridgeState{PipeWire::unavailable, Loopback::off, QString()});
    QCOMPARE(pollFor(bridges, unavailable, 20000), unavailable);
}

// Three rows use each format once and each size once, instead of running all nine pairs.
void TestPipeWireBridge::consumerKeepingFixedSizesOpensEachSize_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("size");
    QTest::newRow("YUY2 1280x720") << QStringLiteral("YUY2") << QStringLiteral("1280x720");
    QTest::newRow("NV12 1920x1080") << QStringLiteral("NV12") << QStringLiteral("1920x1080");
    QTest::newRow("BGRx 2560x1440") << QStringLiteral("BGRx") << QStringLiteral("2560x1440");
}

// A consumer that reads the node's formats the way WebRTC's PipeWire camera
// does keeps every format at every size, and gets the one it asks for.
void TestPipeWireBridge::consumerKeepingFixedSizesOpensEachSize()
{
    QFETCH(QString, format);
    QFETCH(QString, size);
    auto extension = startExtension();
    QVERIFY(extension);
    ChildProcess feeder(QStringLiteral(QUORVEL_FEEDER_BIN), {QStringLiteral("40,180,220")});
    QVERIFY(feeder.waitForLine("feeding"));
    auto consumer = startConsumer(60, {QStringLiteral("--format"), format, QStringLiteral("--size"), size});
    // Three formats at three sizes make nine offers, and the consumer must have kept all of them.
    QVERIFY(consumer->waitForLine("offers 9 of 9", 30000));
    // Checks the nine offers by name too, so that a repeated one cannot stand in for a missing
    // one.
    for (const char *pixels : {"YUY2", "NV12", "BGRx"})
        for (const char *offered : {"1280x720", "1920x1080", "2560x1440"})
            QVERIFY2(consumer->poll().contains(QByteArray("offer ") + pixels + ' ' + offered),
                     qPrintable(QString::fromLatin1(consumer->poll())));
    // Splits "1920x1080" into "1920" and "1080", so the expected line for NV12 reads "format 1920
    // 1080 NV12".
    const QStringList dimensions = size.split(u'x');
    QVERIFY(consumer->waitForLine(QStringLiteral("format %1 %2 %3").arg(dimensions[0], dimensions[1], format).toUtf8(),
                                  30000));
    // The fed colour in the format asked for: BGR as it is, YUV as BT.601
    // in limited range, which the format declares.
    const bool rgb = format == QLatin1String("BGRx");
    // The feeder's "40,180,220" is already in blue, green, red order and is compared directly for
    // BGRx. For the other two the same colour becomes about 167, 61 and 155.5 as Y, U, V.
    const int want[3] = {rgb ? 40 : int(std::lround(16 + 0.257 * 220 + 0.504 * 180 + 0.098 * 40)),
                         rgb ? 180 : int(std::lround(128 - 0.148 * 220 - 0.291 * 180 + 0.439 * 40)),
                         rgb ? 220 : int(std::lround(128 + 0.439 * 220 - 0.368 * 180 - 0.071 * 40))};
    // Early frames may show the card, so the newest frame decides.
    const auto frames = pollUntil(
        [&] { return frameLines(consumer->poll()); },
        [&](const std::vector<FrameLine> &lines) { return !lines.empty() && near(lines.back().centre, want, 3); },
        30000);
    // Checked again because the poll also returns when its time runs out. The end of the
    // consumer's output is printed to show what came instead.
    QVERIFY2(!frames.empty() && near(frames.back().centre, want, 3),
             qPrintable(QString::fromLatin1(consumer->poll().right(400))));
}

// A stopped extension takes its node with it before it exits, so consumers
// see their camera go instead of a source that falls silent.
void TestPipeWireBridge::stoppedExtensionTakesItsNodeAway()
{
    auto extension = startExtension();
    QVERIFY(extension);
    auto consumer = startConsumer(60);
    QVERIFY(consumer->waitForLine("format 1280 720 YUY2", 30000));
    // Frames must be flowing before the stop, so that the consumer loses a working stream and not
    // one still being set up.
    QVERIFY(pollUntil([&] { return frameLines(consumer->poll()); },
                      [](const std::vector<FrameLine> &frames) { return frames.size() >= 3; }, 30000)
                .size()
            >= 3);
    // stop() returns an empty text when the extension ended as it should, and otherwise the text
    // shown on failure.
    const QString stopped = extension->stop();
    QVERIFY2(stopped.isEmpty(), qPrintable(stopped));
    // The limit of 10 s lies well inside the consumer's run of 60 s, so the message has to come
    // from the node going away and not from the end of the run.
    QVERIFY(consumer->waitForLine("camera gone", 10000));
}

// The test runs without a display, with a QCoreApplication as its application object.
QTEST_GUILESS_MAIN(TestPipeWireBridge)
#include "tst_pipewirebridge.moc"
