// The output path across three programs: the camera extension, the headless
// pipeline (the application's output with its once-a-second poll) and the
// camera reader (a call application).

#include "tests/support/CameraExtension.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RuntimeFolder.h"
#include "tools/headlesspipeline/KnownTemplate.h"

#include "Quorvel/pipeline/VirtualCameraIdentity.h"
#include "platform/Clock.h"
#include "platform/vcam/Registry.h"

#include <QImage>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

std::unique_ptr<ChildProcess> startExtension()
{
    return startCameraExtension(QStringLiteral(QUORVEL_EXTENSION_BIN), virtualCameraDeviceIDText());
}

std::unique_ptr<ChildProcess> startPipeline()
{
    return std::make_unique<ChildProcess>(QStringLiteral(QUORVEL_PIPELINE_BIN), QStringList{});
}

std::unique_ptr<ChildProcess> startReader(const QStringList &arguments)
{
    return std::make_unique<ChildProcess>(QStringLiteral(QUORVEL_READER_BIN), arguments);
}

// One delivered frame as the reader printed it: the word naming its origin, which the tests
// compare with "app" and "placeholder", and its host time in nanoseconds.
struct ReaderFrame {
    QByteArray kind;
    std::uint64_t hostNs = 0;
};

// The reader's "frame …" lines.
QList<ReaderFrame> frames(const QByteArray &output)
{
    QList<ReaderFrame> result;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // Fields are split at single spaces. The third word is the kind and the sixth the host
        // time, so a line with fewer than six words is skipped before parts[5] is touched. A time
        // that is not a number becomes 0.
        if (parts.size() >= 6 && parts[0] == "frame")
            result.append({parts[2], parts[5].toULongLong()});
    }
    return result;
}

// The device ids the pipeline said it connected to, in order.
QList<QByteArray> connections(const QByteArray &output)
{
    QList<QByteArray> ids;
    // Matching at the start of the line keeps "disconnected" lines out. mid(10) then drops the ten
    // characters of "connected " and leaves the id.
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith("connected "))
            ids.append(line.mid(10));
    return ids;
}

bool showsTheKnownLayer(const QImage &image)
{
    // The size is compared first, so a picture that failed to load, whose size is 0 × 0, gives
    // false without a pixel being read outside it.
    return image.size() == QSize(2560, 1440) && image.pixelColor(headless::knownPixel) == headless::knownColor();
}

} // namespace

class TestOutputEndToEnd : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a runtime folder of its own. The child processes are locals of the test
    // functions, so they are destroyed before cleanup() lets the folder go.
    void init() { m_runtime = std::make_unique<testing::RuntimeFolder>(); }
    void cleanup() { m_runtime.reset(); }

    void readerGetsTheTemplateAndTheApplicationSeesItsCount();
    void killedApplicationGivesThePlaceholderAndARestartResumes();
    void restartedExtensionIsDetectedAndTheSinkReconnects();

private:
    std::unique_ptr<testing::RuntimeFolder> m_runtime;
};

void TestOutputEndToEnd::readerGetsTheTemplateAndTheApplicationSeesItsCount()
{
    auto extension = startExtension();
    QVERIFY(extension);
    auto pipeline = startPipeline();
    QVERIFY(pipeline->waitForLine("connected "));
    QVERIFY(pipeline->waitForLine("count 0"));
    QVERIFY(!pipeline->poll().contains("output on")); // nobody reads: no output

    const QString png = m_runtime->path() + QStringLiteral("/frame.png");
    auto reader = startReader({QStringLiteral("--frames"), QStringLiteral("90"), QStringLiteral("--print"),
                               QStringLiteral("--png"), png, QStringLiteral("--wait"), QStringLiteral("10000")});
    // The reader starts only after "count 0" and the missing "output on" were checked, so this
    // count comes from the reader.
    QVERIFY(pipeline->waitForLine("count 1"));
    // The searches below start here. An earlier "count 0" is already in the output from before the
    // reader came, and without the offset the wait for the count to drop would match that old line
    // at once.
    const qsizetype counted = pipeline->output.indexOf("count 1");
    QVERIFY(pipeline->waitForLine("output on", 20000, counted));
    const QByteArray readerOutput = reader->finish();
    QCOMPARE(reader->process.exitCode(), 0);

    // The application's frames arrive once its output runs, and stay.
    const QList<ReaderFrame> seen = frames(readerOutput);
    // Only the last frame has to be the application's: the reader may get placeholders until the
    // output runs.
    QVERIFY2(!seen.isEmpty() && seen.last().kind == "app", readerOutput.constData());
    QImage image(png);
    QVERIFY2(showsTheKnownLayer(image), qPrintable(image.pixelColor(headless::knownPixel).name()));

    // The reader is gone: the count drops back and the output stops.
    QVERIFY(pipeline->waitForLine("count 0", 20000, counted));
    QVERIFY(pipeline->waitForLine("output off", 20000, counted));
    QVERIFY(pipeline->output.contains("notified")); // the listener, not only the poll
}

void TestOutputEndToEnd::killedApplicationGivesThePlaceholderAndARestartResumes()
{
    auto extension = startExtension();
    QVERIFY(extension);
    // The reader is running before any application exists, so the first " app " line shows frames
    // arriving at a camera that was already open.
    auto reader = startReader({QStringLiteral("--frames"), QStringLiteral("0"), QStringLiteral("--seconds"),
                               QStringLiteral("120"), QStringLiteral("--print")});
    QVERIFY(reader->waitForLine("started"));
    auto pipeline = startPipeline();
    QVERIFY(reader->waitForLine(" app ", 30000));

    // Placeholder lines may have been printed before the pipeline started. Searching from this
    // offset accepts only one that came after the kill.
    const qsizetype beforeKill = reader->poll().size();
    const std::uint64_t killedAt = hostTimeNanos();
    pipeline->kill();
    QVERIFY(reader->waitForLine(" placeholder ", 30000, beforeKill));
    std::uint64_t lastApp = 0;
    std::optional<ReaderFrame> card;
    // The card is the first placeholder after an application frame. Those from before the
    // application started are passed over, because lastApp is still 0 then.
    for (const ReaderFrame &frame : frames(reader->output)) {
        if (frame.kind == "app")
            lastApp = frame.hostNs;
        else if (frame.kind == "placeholder" && lastApp && !card)
            card = frame;
    }
    QVERIFY(lastApp > 0 && card);
    // A dead application has stopped its sink: the card asking to open it
    // comes half a second after its last frame (by the extension's clock,
    // which is the host clock of every process).
    QVERIFY2(card->hostNs - lastApp >= 500'000'000, qPrintable(QString::number(card->hostNs - lastApp)));
    // The upper bound counts from just before the kill, which leaves 100 ms beyond the half
    // second. The subtraction is unsigned, so a card stamped before the kill would wrap to a huge
    // number and fail here too.
    QVERIFY2(card->hostNs - killedAt <= 600'000'000, qPrintable(QString::number(card->hostNs - killedAt)));

    // Started again, the application feeds the camera again.
    const qsizetype beforeRestart = reader->poll().size();
    // The new process has an output of its own, so its lines are searched from the start, while
    // the reader's, which kept running, are searched from the offset taken above.
    pipeline = startPipeline();
    QVERIFY(pipeline->waitForLine("output on", 30000));
    QVERIFY(reader->waitForLine(" app ", 30000, beforeRestart));
}

void TestOutputEndToEnd::restartedExtensionIsDetectedAndTheSinkReconnects()
{
    auto extension = startExtension();
    QVERIFY(extension);
    auto pipeline = startPipeline();
    QVERIFY(pipeline->waitForLine("connected "));

    extension->kill(); // its registry entry stays behind, stale
    extension = startExtension();
    QVERIFY(extension);
    // One connection to the first extension plus one to its successor make two. The output is
    // polled anew on each try.
    QTRY_COMPARE_WITH_TIMEOUT(connections(pipeline->poll()).size(), 2, 20000);
    const QList<QByteArray> ids = connections(pipeline->output);
    // Different ids show that the pipeline found the new extension and did not just connect to the
    // stale entry again.
    QVERIFY(ids[0] != ids[1]);
    // indexOf gives -1 for text that is absent, so this demands a "disconnected" line as well as
    // its place after the first connection.
    QVERIFY(pipeline->output.indexOf("disconnected") > pipeline->output.indexOf("connected "));

    const QString png = m_runtime->path() + QStringLiteral("/frame.png");
    // Connecting again is not enough: a reader that starts now must receive the application's
    // frames, with the known layer in the picture, through the second extension.
    auto reader = startReader({QStringLiteral("--frames"), QStringLiteral("90"), QStringLiteral("--print"),
                               QStringLiteral("--png"), png, QStringLiteral("--wait"), QStringLiteral("10000")});
    const QByteArray readerOutput = reader->finish();
    QCOMPARE(reader->process.exitCode(), 0);
    const QList<ReaderFrame> seen = frames(readerOutput);
    QVERIFY2(!seen.isEmpty() && seen.last().kind == "app", readerOutput.constData());
    QVERIFY(showsTheKnownLayer(QImage(png)));
}

// No window system is needed: QImage loads the PNG and reads its pixels under a plain core
// application.
QTEST_GUILESS_MAIN(TestOutputEndToEnd)
#include "tst_outputendtoend.moc"
