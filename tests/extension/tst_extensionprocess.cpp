/*
 * Runs the camera extension, the reader program and the frame feeder as separate processes and
 * checks what passes between them. A started extension publishes an entry in the registry, which
 * the tests look up by device id to open a connection, or a source reader, inside the test
 * process. Reader programs are judged by their exit code and printed lines, which are parsed here
 * as text. Most steps wait for a printed line or a value with a timeout, since the processes run
 * at their own pace. A new runtime folder before each test keeps entries left by one test out of
 * the next.
 */
#include "tests/extension/ExtensionTestSupport.h"
#include "tests/support/CameraExtension.h"
#include "tests/support/ChildProcess.h"

#include "platform/Clock.h"
#include "platform/vcam/Registry.h"
#include "platform/vcam/SourceReader.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The extension is started with this id, and the registry lookups and in-process readers below use
// the same one. Reader programs are not passed it on their command line.
const QString deviceID = QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F001");

using Child = ChildProcess;

// The result can be null when the start fails, so callers check it before they go on.
std::unique_ptr<Child> startExtension()
{
    return startCameraExtension(QStringLiteral(QUORVEL_EXTENSION_BIN), deviceID);
}

// Does not wait for the reader to be ready. Callers use waitForLine() or finish() to get in step
// with it.
std::unique_ptr<Child> startReader(const QStringList &arguments)
{
    return std::make_unique<Child>(QStringLiteral(QUORVEL_READER_BIN), arguments);
}

// The reader's summary line as numbers.
QMap<QString, double> summary(const QByteArray &output)
{
    // With no summary line the map stays empty and value() gives 0 for a key, so lower bounds such
    // as cards >= 30 then fail.
    QMap<QString, double> values;
    for (const QByteArray &line : output.split('\n')) {
        if (!line.startsWith("frames:"))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        // Words are taken in pairs, and the key loses its trailing colon: "frames: 90 seconds: 3"
        // becomes frames = 90 and seconds = 3. The i + 1 bound drops a last word that has no
        // partner.
        for (int i = 0; i + 1 < parts.size(); i += 2)
            values.insert(QString::fromLatin1(parts[i].chopped(1)), parts[i + 1].toDouble());
    }
    return values;
}

// Gives the id of the first stream whose name ends in the suffix, or 0 if there is none.
std::uint32_t streamNamed(const vcam::DeviceEntry &entry, const QString &suffix)
{
    for (const auto &stream : entry.streams)
        if (stream.name.endsWith(suffix))
            return stream.objectID;
    return 0;
}

} // namespace

class TestExtensionProcess : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readerSeesCardsAtThirtyFramesASecond();
    void producerFramesReachTheReaderUnchanged();
    void clientCountFollowsReadersIncludingKilledOnes();
    void killedProducerGivesCardsAgain();
    void slowReaderNeverStallsTheProducer();
    void staleRegistrationIsIgnored();
    void readerReadsForTheSecondsGivenAlone();
    void readerWaitsForTheCameraAndReadsOnAcrossARestart();
    void programsAnswerHelpAndVersionWithoutStarting_data();
    void programsAnswerHelpAndVersionWithoutStarting();

private:
    std::unique_ptr<RuntimeFolder> m_runtime;
};

void TestExtensionProcess::init()
{
    // QtTest calls this before each test function and each data row, so every run begins with an
    // empty registry.
    m_runtime = std::make_unique<RuntimeFolder>();
}

void TestExtensionProcess::cleanup()
{
    // The child processes are locals of the test functions and are destroyed before this runs, so
    // the folder goes last.
    m_runtime.reset();
}

void TestExtensionProcess::readerSeesCardsAtThirtyFramesASecond()
{
    auto extension = startExtension();
    QVERIFY(extension);
    const QString png = m_runtime->path() + QStringLiteral("/card.png");
    // With the frame count at 0 the three seconds end the run, so the number of cards measures the
    // rate.
    auto reader = startReader({QStringLiteral("--frames"), QStringLiteral("0"), QStringLiteral("--seconds"),
                               QStringLiteral("3"), QStringLiteral("--png"), png});
    const QByteArray output = reader->finish();
    QCOMPARE(reader->process.exitCode(), 0);
    const auto values = summary(output);
    QCOMPARE(values.value(QStringLiteral("app")), 0.0);
    QCOMPARE(values.value(QStringLiteral("starting")), 0.0);
    // 30 a second over about 3 s. A reader on a busy machine (sanitizers,
    // parallel tests) is passed by now and then, so only the upper bound is
    // tight: more than 30 a second would be a fault.
    const double cards = values.value(QStringLiteral("placeholder"));
    // Three seconds at 30 a second make 90 cards. The upper bound leaves 10 for start and end,
    // while the lower one accepts a third of the full rate.
    QVERIFY2(cards >= 30 && cards <= 100, output.constData());
    QImage image(png);
    QCOMPARE(image.size(), QSize(2560, 1440));
    QVERIFY(qRed(image.pixel(1240, 600)) > 200); // the camera glyph
}

void TestExtensionProcess::producerFramesReachTheReaderUnchanged()
{
    auto extension = startExtension();
    QVERIFY(extension);
    const QString png = m_runtime->path() + QStringLiteral("/frame.png");
    auto reader = startReader({QStringLiteral("--frames"), QStringLiteral("0"), QStringLiteral("--seconds"),
                               QStringLiteral("60"), QStringLiteral("--print"), QStringLiteral("--png"), png,
                               QStringLiteral("--wait"), QStringLiteral("1500")});
    // Feeding starts after the reader is running. Otherwise the first frames could pass before
    // anyone was there to print them.
    QVERIFY(reader->waitForLine("started"));

    const auto entry = vcam::Registry::find(deviceID, QString());
    auto app = vcam::Connection::open(*entry);
    QVERIFY(app);
    auto sink = app->startSink(streamNamed(*entry, QStringLiteral(".Sink")), 4);
    QVERIFY(sink);
    std::vector<std::uint64_t> sent;
    // 45 frames with 33 ms between them take about 1.5 s.
    for (int i = 0; i < 45; ++i) {
        // The timestamp doubles as the frame's identity: it rises from frame to frame, so a
        // received value can be matched to exactly one that was sent.
        const std::uint64_t pts = hostTimeNanos();
        QVERIFY(feed(*sink, 0x5C, pts));
        sent.push_back(pts);
        QThread::msleep(33);
    }
    app.reset(); // the producer leaves: cards again
    extension->process.terminate(); // the reader ends when the device goes
    const QByteArray output = reader->finish();

    std::vector<std::uint64_t> received;
    std::uint64_t lastHost = 0;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // A frame line has six words, of which [2] is the kind, [4] the producer's timestamp and
        // [5] the host time. Other output, such as "started", is skipped.
        if (parts.size() != 6 || parts[0] != "frame")
            continue;
        const std::uint64_t host = parts[5].toULongLong();
        // Host times must not go back across the whole run, cards included, so the change from
        // card to producer and back is covered too.
        QVERIFY(host >= lastHost);
        lastHost = host;
        if (parts[2] == "app")
            received.push_back(parts[4].toULongLong());
    }
    // A slow reader is passed by (frames are never queued for it), so a busy
    // machine may drop some; what arrives is unchanged and in order.
    QVERIFY2(received.size() >= 15, output.constData());
    // Each timestamp must be one that was sent, and strictly rising values rule out a repeated or
    // reordered frame. Gaps are allowed.
    for (std::size_t i = 0; i < received.size(); ++i) {
        QVERIFY(std::find(sent.begin(), sent.end(), received[i]) != sent.end());
        if (i > 0)
            QVERIFY(received[i] > received[i - 1]);
    }
    QImage image(png);
    QVERIFY(!image.isNull());
}

void TestExtensionProcess::clientCountFollowsReadersIncludingKilledOnes()
{
    auto extension = startExtension();
    QVERIFY(extension);
    const auto entry = vcam::Registry::find(deviceID, QString());
    auto app = vcam::Connection::open(*entry);
    QVERIFY(app);
    const std::uint32_t video = streamNamed(*entry, QStringLiteral(".Video"));
    std::mutex mutex;
    QList<QByteArray> events;
    // The callback and the test can run on different threads, so the list is written and copied
    // under the mutex.
    QVERIFY(app->addListener(video, vcam::selectorClientCount, [&](const QByteArray &value) {
        std::lock_guard lock(mutex);
        events.append(value);
    }));
    auto seen = [&] {
        std::lock_guard lock(mutex);
        return events;
    };
    // Runs far longer than the test needs, so this reader goes away by being killed and not by
    // reaching its end.
    const QStringList longRun{QStringLiteral("--frames"), QStringLiteral("0"), QStringLiteral("--seconds"),
                              QStringLiteral("120")};
    auto first = startReader(longRun);
    QVERIFY(first->waitForLine("started"));
    // The whole history is compared, not just the last value, so a repeated or skipped count fails
    // the test. The app's own connection is not counted: the first event is "1".
    QTRY_COMPARE_WITH_TIMEOUT(seen(), QList<QByteArray>{"1"}, 20000);
    auto second = startReader({QStringLiteral("--frames"), QStringLiteral("20")});
    QVERIFY(second->waitForLine("started"));
    QTRY_COMPARE_WITH_TIMEOUT(seen(), (QList<QByteArray>{"1", "2"}), 20000);
    // Asks for the current value as well, which must agree with the last event delivered.
    QCOMPARE(app->property(video, vcam::selectorClientCount, 2000), std::optional<QByteArray>("2"));
    second->finish(); // stops after its frames
    QCOMPARE(second->process.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(seen(), (QList<QByteArray>{"1", "2", "1"}), 20000);
    // A killed reader cannot sign off, so the extension has to notice the loss by itself for the
    // count to reach 0.
    first->kill();
    QTRY_COMPARE_WITH_TIMEOUT(seen(), (QList<QByteArray>{"1", "2", "1", "0"}), 20000);
    QCOMPARE(app->property(video, vcam::selectorClientCount, 2000), std::optional<QByteArray>("0"));
}

void TestExtensionProcess::killedProducerGivesCardsAgain()
{
    auto extension = startExtension();
    QVERIFY(extension);
    auto reader = vcam::SourceReader::open(deviceID, QString(), QStringLiteral(".Video"));
    QVERIFY(reader);
    Child feeder(QStringLiteral(QUORVEL_FEEDER_BIN), {QStringLiteral("123")});
    QVERIFY(feeder.waitForLine("feeding"));

    // Wait for the producer's frames, then kill it mid-stream.
    int appFrames = 0;
    std::uint64_t lastApp = 0;
    // One deadline covers both loops: collecting the producer's frames and waiting for the card.
    QDeadlineTimer deadline(30000);
    while (appFrames < 15 && !deadline.hasExpired()) {
        auto frame = reader->next(5000);
        QVERIFY(frame);
        if (frame->kind == vcam::FrameKind::app) {
            // The feeder was started with 123, so a frame from it must hold that one value
            // throughout. An empty optional fails the comparison as well.
            QCOMPARE(uniformValue(*frame), std::optional<std::uint8_t>(123));
            lastApp = frame->hostNs;
            ++appFrames;
        }
        reader->release(*frame);
    }
    QCOMPARE(appFrames, 15);
    feeder.kill();

    std::optional<vcam::ReceivedFrame> card;
    // Producer frames already on their way may still arrive after the kill. They move lastApp
    // forward, so the gap is measured from the last one read and not from the kill.
    while (!card && !deadline.hasExpired()) {
        auto frame = reader->next(5000);
        QVERIFY(frame);
        reader->release(*frame);
        if (frame->kind == vcam::FrameKind::app)
            lastApp = frame->hostNs;
        else
            card = frame;
    }
    QVERIFY(card);
    // A dead producer has stopped its sink: the card asking to open the app,
    // half a second after its last frame.
    QCOMPARE(card->kind, vcam::FrameKind::placeholderCard);
    QVERIFY(lastApp > 0);
    // Both stamps are in nanoseconds. If the last producer frame is stamped 1.0 s, the card may
    // not be stamped before 1.5 s.
    QVERIFY(card->hostNs - lastApp >= 500'000'000);
}

void TestExtensionProcess::slowReaderNeverStallsTheProducer()
{
    auto extension = startExtension();
    QVERIFY(extension);
    auto stuck = startReader({QStringLiteral("--frames"), QStringLiteral("0"), QStringLiteral("--seconds"),
                              QStringLiteral("120"), QStringLiteral("--hold")});
    QVERIFY(stuck->waitForLine("started"));
    auto reader = vcam::SourceReader::open(deviceID, QString(), QStringLiteral(".Video"));
    QVERIFY(reader);

    const auto entry = vcam::Registry::find(deviceID, QString());
    auto app = vcam::Connection::open(*entry);
    auto sink = app->startSink(streamNamed(*entry, QStringLiteral(".Sink")), 4);
    QVERIFY(sink);
    // Both are written by the producer thread and read by the test thread, hence atomic.
    std::atomic<bool> done{false};
    std::atomic<int> enqueued{0};
    std::thread producer([&] {
        // A 30-frames-a-second loop that drops a frame rather than wait.
        double next = mediaTime();
        // 90 steps of 1/30 s make a run of about 3 s. The target time advances by a fixed step
        // from the start, so a late turn is followed by shorter waits and delays do not add up.
        for (int i = 0; i < 90; ++i) {
            // When the queue is full the turn passes without a frame, which is why enqueued can
            // end below 90.
            if (sink->count() < sink->capacity())
                if (auto slot = sink->acquire()) {
                    fillFrame(*slot, std::uint8_t(i));
                    if (sink->enqueue(*slot, hostTimeNanos()))
                        ++enqueued;
                }
            next += 1.0 / 30;
            const double wait = next - mediaTime();
            // When the loop is behind, wait is zero or negative and the sleep is skipped. A
            // negative value has no meaning as the unsigned argument.
            if (wait > 0)
                QThread::usleep(unsigned(wait * 1e6));
        }
        done = true;
    });
    // QVERIFY returns from the function when it fails, and destroying a thread that is still
    // joinable ends the program. Declared last, the guard joins before the sink and connection
    // used by the thread are destroyed.
    auto joinProducer = qScopeGuard([&] { producer.join(); });
    int appFrames = 0;
    QDeadlineTimer deadline(120000);
    while (!done && !deadline.hasExpired()) {
        // The short timeout brings the loop back to look at done even when no frame arrives.
        if (auto frame = reader->next(500)) {
            if (frame->kind == vcam::FrameKind::app)
                ++appFrames;
            reader->release(*frame);
        }
    }
    QVERIFY2(done, "the producer did not finish its 90 frames within 120 s");
    // Frames keep flowing past the reader that holds on to its frames.
    QVERIFY2(enqueued >= 45, qPrintable(QString::number(enqueued)));
    // The second reader must get a steady share of the frames while the first one holds on to its
    // own.
    QVERIFY2(appFrames >= 40, qPrintable(QString::number(appFrames)));
}

void TestExtensionProcess::staleRegistrationIsIgnored()
{
    auto extension = startExtension();
    QVERIFY(extension);
    // Taken before the kill, because QProcess reports 0 once the process is no longer running.
    const qint64 deadPid = extension->process.processId();
    extension->kill();
    // The dead extension's entry is still there but found by nobody.
    QVERIFY(QFileInfo::exists(vcam::Registry::entryPath(deviceID)));
    QVERIFY(!vcam::Registry::find(deviceID, QStringLiteral("Quorvel")));
    auto reader = startReader({QStringLiteral("--frames"), QStringLiteral("5")});
    reader->finish();
    // Exit code 2 is how the reader reports that it found no camera, as opposed to 0 after a
    // completed run.
    QCOMPARE(reader->process.exitCode(), 2);

    // A new extension replaces it and works.
    auto fresh = startExtension();
    QVERIFY(fresh);
    // A different process id shows that the entry now belongs to the new extension.
    QVERIFY(vcam::Registry::find(deviceID, QString())->pid != deadPid);
    auto second = startReader({QStringLiteral("--frames"), QStringLiteral("5")});
    second->finish();
    QCOMPARE(second->process.exitCode(), 0);
}

// --seconds alone reads that long; the frame count's default does not cut it short.
void TestExtensionProcess::readerReadsForTheSecondsGivenAlone()
{
    auto extension = startExtension();
    QVERIFY(extension);
    auto reader = startReader({QStringLiteral("--seconds"), QStringLiteral("4")});
    const QByteArray output = reader->finish();
    QCOMPARE(reader->process.exitCode(), 0);
    const auto values = summary(output);
    QVERIFY2(values.value(QStringLiteral("seconds")) >= 3.9, output.constData());
    // Four seconds at 30 a second give about 120 frames, so a count above 90 shows that the
    // default of 90 did not end the run.
    QVERIFY2(values.value(QStringLiteral("frames")) > 90, output.constData());

    Child help(QStringLiteral(QUORVEL_READER_BIN), {QStringLiteral("--help")});
    const QByteArray text = help.finish(30000);
    for (const char *said : {"default 90", "default: no limit", "default 5000", "default 0"})
        QVERIFY2(text.contains(said), text.constData());
}

// A reader started before the camera waits for it, and reads the camera of a
// restarted extension as it read the first.
void TestExtensionProcess::readerWaitsForTheCameraAndReadsOnAcrossARestart()
{
    auto reader = startReader({QStringLiteral("--seconds"), QStringLiteral("60"), QStringLiteral("--wait"),
                               QStringLiteral("20000"), QStringLiteral("--print")});
    // One second without a camera: a reader that gave up at once would have exited by now.
    QTest::qWait(1000);
    QCOMPARE(reader->process.state(), QProcess::Running);
    auto extension = startExtension();
    QVERIFY(extension);
    QVERIFY(reader->waitForLine("started", 20000));
    QVERIFY(reader->waitForLine(" placeholder ", 20000));
    const QString stopped = extension->stop();
    QVERIFY2(stopped.isEmpty(), qPrintable(stopped));
    // Remembers how much output there was after the stop, so the searches below start behind the
    // first camera's lines.
    const qsizetype before = reader->poll().size();
    auto restarted = startExtension();
    QVERIFY(restarted);
    QVERIFY(reader->waitForLine("reopened", 20000, before));
    // Searching from the "reopened" line makes sure that the card comes from the second extension.
    QVERIFY(reader->waitForLine(" placeholder ", 20000, reader->poll().indexOf("reopened", before)));
    ::kill(pid_t(reader->process.processId()), SIGTERM);
}

void TestExtensionProcess::programsAnswerHelpAndVersionWithoutStarting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("expected");
    // Four programs with two options each give eight rows.
    const QList<std::pair<const char *, QString>> programs{
        {"extension", QStringLiteral(QUORVEL_EXTENSION_BIN)},
        {"reader", QStringLiteral(QUORVEL_READER_BIN)},
        {"headless pipeline", QStringLiteral(QUORVEL_PIPELINE_BIN)},
        {"feeder", QStringLiteral(QUORVEL_FEEDER_BIN)},
    };
    for (const auto &[name, path] : programs) {
        QTest::addRow("%s --help", name) << path << QStringLiteral("--help") << QByteArray("Usage:");
        QTest::addRow("%s --version", name) << path << QStringLiteral("--version") << QByteArray(QUORVEL_VERSION);
    }
}

void TestExtensionProcess::programsAnswerHelpAndVersionWithoutStarting()
{
    QFETCH(QString, program);
    QFETCH(QString, option);
    QFETCH(QByteArray, expected);
    Child child(program, {option});
    const QByteArray output = child.finish(30000);
    // Checked first, because an exit code means nothing after a crash.
    QCOMPARE(child.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.process.exitCode(), 0);
    QVERIFY2(output.contains(expected), output.constData());
    // Nothing was published, read or fed.
    QVERIFY(!vcam::Registry::find(deviceID, QStringLiteral("Quorvel")));
    // The runtime folder is new for each row, so a registry folder found here would have been made
    // by the program under test.
    QVERIFY(!QFileInfo::exists(vcam::Registry::folder()));
}

// Needs no display: the application object is a QCoreApplication, and QImage works without a GUI
// one.
QTEST_GUILESS_MAIN(TestExtensionProcess)
#include "tst_extensionprocess.moc"
