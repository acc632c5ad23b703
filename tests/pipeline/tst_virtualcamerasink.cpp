/*
 * Exercises the sink that sends frames to a virtual camera by publishing devices within the test
 * process and looking at what reaches them. A test builds a device description, publishes it
 * through a provider, lets the sink find it and connect, enqueues images and takes them back out
 * on the device's side. The sink stream queues a single frame, so a test that wants a second one
 * through must take the first and report it as output. That news, like ended streams and count
 * changes, arrives asynchronously, so the tests poll with deadlines. The pipeline tests drive
 * rendering by hand on a virtual clock.
 */
#include "Quorvel/pipeline/OutputPipeline.h"
#include "Quorvel/pipeline/TemplateRenderer.h"
#include "Quorvel/pipeline/VirtualCameraSink.h"

#include "platform/Clock.h"
#include "platform/VirtualScheduler.h"
#include "platform/camera/SyntheticCameraBackend.h"
#include "platform/vcam/Provider.h"
#include "platform/vcam/Registry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingSource.h"
#include "tests/support/RuntimeFolder.h"

#include <QtTest>

#include <atomic>
#include <mutex>

using namespace quorvel;
using namespace quorvel::vcam;
using quorvel::testing::RecordingSource;

namespace {

// What the tests vary about a stream; device() fills in the rest.
struct StreamRow {
    QString name;
    Direction direction;
};

// The order of the rows becomes the order of the streams, and the tests address streams by that
// index.
DeviceDescription device(const QString &uid, const QString &name, const QList<StreamRow> &streams,
                         QSize size = QSize(64, 36))
{
    DeviceDescription description;
    description.uid = uid;
    description.name = name;
    description.model = QStringLiteral("Model");
    description.manufacturer = QStringLiteral("Maker");
    description.transport = QStringLiteral("virt");
    for (const StreamRow &row : streams) {
        StreamEntry stream;
        stream.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        stream.name = row.name;
        stream.direction = row.direction;
        stream.properties = {QStringLiteral("cocn")};
        // With room for one frame, a sink is full after a single enqueue, which the dropping tests
        // below rely on.
        stream.queueSize = row.direction == Direction::sink ? 1 : 0;
        description.streams.append(stream);
    }
    description.format.width = std::uint32_t(size.width());
    description.format.height = std::uint32_t(size.height());
    description.format.fourcc = fourccBGRA;
    return description;
}

// The usual two streams of the virtual camera.
DeviceDescription camera(QSize size = QSize(64, 36))
{
    // Index 0 is the source that readers watch and index 1 the sink that takes frames; the bare 0
    // and 1 in the tests below mean these.
    return device(
        virtualCameraDeviceIDText(), virtualCameraName,
        {{QStringLiteral("Quorvel.Video"), Direction::source}, {QStringLiteral("Quorvel.Sink"), Direction::sink}},
        size);
}

// A published device whose every stream records what it is asked.
struct Device {
    // Attaches the recording sources but does not publish, so a test can still set count texts
    // before the device becomes visible.
    explicit Device(const DeviceDescription &description) : provider(description)
    {
        for (int i = 0; i < description.streams.size(); ++i) {
            streams.push_back(std::make_unique<RecordingSource>());
            provider.setStreamSource(i, streams.back().get());
        }
    }
    bool publish() { return provider.publish(); }
    RecordingSource &stream(int index) { return *streams[std::size_t(index)]; }

    // Takes the next queued sink frame; none when nothing came in time.
    std::optional<SinkFrame> take(int sinkIndex)
    {
        // Both locals are written from the callback while this thread sleeps and polls. The frame
        // is stored before the atomic flag is set, so whoever sees done as true also sees the
        // frame.
        std::optional<SinkFrame> taken;
        std::atomic<bool> done{false};
        // The frame is asked for in the name of the client that started the stream last, so after
        // a reconnection this follows the new connection.
        provider.consume(sinkIndex, stream(sinkIndex).lastStarted(),
                         [&](std::optional<SinkFrame> frame, const QString &) {
                             taken = std::move(frame);
                             done = true;
                         });
        QDeadlineTimer deadline(10000);
        while (!done && !deadline.hasExpired())
            QThread::msleep(2);
        // The callback refers to locals of this call, so work already on the client queue is
        // waited for before they go out of scope.
        provider.clientQueue().sync([] {});
        return taken;
    }

    // Declared before the provider on purpose: members are destroyed in reverse order, so the
    // provider, which holds plain pointers to these sources, goes first.
    std::vector<std::unique_ptr<RecordingSource>> streams;
    Provider provider;
};

// Differs from pixel to pixel and from seed to seed, so a shifted row or a wrong frame shows in a
// comparison. With seed 7, the pixel at x = 10, y = 2 has red 37, green 17 and blue 7. Alpha is
// 255, so straight and premultiplied values are the same.
QImage pattern(QSize size, int seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba((x * 3 + seed) & 0xff, (y * 5 + seed) & 0xff, seed & 0xff, 255));
    return image;
}

QImage pixelsOf(const SinkFrame &frame)
{
    // The inner QImage only points into the slot's memory. The copy keeps the pixels after the
    // frame is released and the slot is drawn in again.
    return QImage(frame.ring->pixels(frame.slot), int(frame.ring->width()), int(frame.ring->height()),
                  int(frame.ring->stride()), QImage::Format_ARGB32_Premultiplied)
        .copy();
}

// Paints nothing: the frame stays the black base.
class BlankRenderer final : public TemplateRenderer {
public:
    std::optional<QImage> background(const TemplateBackground &, const QUuid &, double, const QRect &) override
    {
        return std::nullopt;
    }
    void render(QPainter &, const Template &, const QImage *, std::optional<double>, bool, double, double,
                const QDateTime &) override
    { }
    void purge(double) override { }
    void reset() override { }
};

// Paints every frame in a colour of its own that tells its number: red the
// low byte, green the high one.
class NumberingRenderer final : public TemplateRenderer {
public:
    std::optional<QImage> background(const TemplateBackground &, const QUuid &, double, const QRect &) override
    {
        return std::nullopt;
    }
    void render(QPainter &painter, const Template &, const QImage *, std::optional<double>, bool, double, double,
                const QDateTime &) override
    {
        // Counting comes before painting, so the first frame is number 1 and differs from the
        // black base.
        ++frames;
        painter.fillRect(QRect(0, 0, OutputPipeline::outputWidth, OutputPipeline::outputHeight),
                         QColor(frames & 0xff, (frames >> 8) & 0xff, 0));
    }
    // The inverse of the colour painted above: frame 300 is red 44 and green 1, and 44 + 256 × 1
    // gives 300 again. Numbers stay distinct up to 65535.
    static int number(QRgb colour) { return qRed(colour) + 256 * qGreen(colour); }
    void purge(double) override { }
    void reset() override { }
    int frames = 0;
};

} // namespace

// Every test runs within a RuntimeFolder of its own, and the devices it publishes are locals of
// the test function.
class TestVirtualCameraSink : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row, not just each function. The folder is
    // therefore there before a row's devices are published and goes after they are destroyed.
    void init() { m_runtime = std::make_unique<testing::RuntimeFolder>(); }
    void cleanup() { m_runtime.reset(); }

    void findsTheFirstDeviceMatchingByIdOrName_data();
    void findsTheFirstDeviceMatchingByIdOrName();
    void streamRoles_data();
    void streamRoles();
    void refusedStartIsLoggedAndLeavesTheSinkDisconnected();
    void unreachableSocketIsLoggedByName();
    void framesReachTheDeviceStampedWithTheHostClock();
    void fullQueueDropsFrames();
    void clientCountText_data();
    void clientCountText();
    void clientCountParsingLimits_data();
    void clientCountParsingLimits();
    void listenerFollowsConnections();
    void listenerHoldsTheSinkWeakly();
    void replacedDeviceIsNoticedAndReconnected();
    void sinkEndedByTheDeviceConnectsAgain();
    void pipelineTicksOnWhileTheQueueIsFull();
    void framesDrawnInSlotsGoOutWithoutACopy();
    void slotsHeldByReadersAreNotDrawnInto();

private:
    std::unique_ptr<testing::RuntimeFolder> m_runtime;
};

void TestVirtualCameraSink::findsTheFirstDeviceMatchingByIdOrName_data()
{
    QTest::addColumn<QString>("firstUID");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("secondUID");
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<int>("expected"); // index of the device found, -1 for none

    // The rows count on this id sorting between the two made-up ones, which start with 0A and FA;
    // that puts each of the two devices first in turn.
    const QString ours = virtualCameraDeviceIDText();
    // Devices are walked in the order of their uids.
    const QString before = QStringLiteral("0A000000-0000-4000-8000-000000000001");
    const QString after = QStringLiteral("FA000000-0000-4000-8000-000000000001");
    // An id match has no precedence over a name match: whichever device is walked first wins, even
    // when the other carries our id.
    QTest::newRow("name match walked before the id match") << before << "Quorvel" << ours << "Other" << 0;
    QTest::newRow("id match walked before the name match") << ours << "Other" << after << "Quorvel" << 0;
    QTest::newRow("id only") << before << "Other" << ours << "Another" << 1;
    QTest::newRow("name only") << before << "Other" << after << "Quorvel" << 1;
    // Neither a longer name that begins the same way nor one in other case is accepted.
    QTest::newRow("name must match exactly") << before << "Quorvel Camera" << after << "quorvel" << -1;
}

void TestVirtualCameraSink::findsTheFirstDeviceMatchingByIdOrName()
{
    QFETCH(QString, firstUID);
    QFETCH(QString, firstName);
    QFETCH(QString, secondUID);
    QFETCH(QString, secondName);
    QFETCH(int, expected);
    // Also checks that no device is there yet, without which the results below would mean little.
    QCOMPARE(VirtualCameraSink::findDevice(), std::nullopt);
    // The stream names are deliberately not ours, because finding a device goes by its id and name
    // alone.
    const QList<StreamRow> streams{{QStringLiteral("A.Video"), Direction::source},
                                   {QStringLiteral("A.Sink"), Direction::sink}};
    Device first(device(firstUID, firstName, streams));
    Device second(device(secondUID, secondName, streams));
    QVERIFY(first.publish());
    QVERIFY(second.publish());
    const auto found = VirtualCameraSink::findDevice();
    if (expected < 0) {
        QCOMPARE(found, std::nullopt);
        return;
    }
    QCOMPARE(found, (expected == 0 ? first : second).provider.deviceObjectID());
}

void TestVirtualCameraSink::streamRoles_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("sinkDirections"); // indexes of sink-direction streams
    QTest::addColumn<int>("sink"); // -1: no connection
    QTest::addColumn<int>("source");

    // Names end in .Video or .Sink, and these endings decide the roles whatever the position, as
    // the next row shows with the order turned round.
    QTest::newRow("by suffix") << QStringList{"Quorvel.Video", "Quorvel.Sink"} << QList<int>{1} << 1 << 0;
    QTest::newRow("by suffix, other order") << QStringList{"Quorvel.Sink", "Quorvel.Video"} << QList<int>{0} << 0 << 1;
    QTest::newRow("unnamed: first source, second sink") << QStringList{"", ""} << QList<int>{1} << 1 << 0;
    // Streams 0 and 2 both end in .Sink, and the later one is used, so the sink is 2.
    QTest::newRow("later matches replace earlier ones")
        << QStringList{"a.Sink", "b.Video", "c.Sink"} << QList<int>{0, 2} << 2 << 1;
    QTest::newRow("a single stream") << QStringList{"Quorvel.Sink"} << QList<int>{0} << -1 << -1;
    // The fallbacks would give one stream both roles.
    QTest::newRow("sink named, source falls back onto it") << QStringList{"x.Sink", "y"} << QList<int>{0} << -1 << -1;
    // The later .Video makes stream 1 the source, and without a .Sink the sink falls back to the
    // second stream, which is 1 as well.
    QTest::newRow("two sources, sink falls back onto one")
        << QStringList{"a.Video", "b.Video"} << QList<int>{1} << -1 << -1;
}

void TestVirtualCameraSink::streamRoles()
{
    QFETCH(QStringList, names);
    QFETCH(QList<int>, sinkDirections);
    QFETCH(int, sink);
    QFETCH(int, source);
    QList<StreamRow> rows;
    for (int i = 0; i < names.size(); ++i)
        rows.append({names[i], sinkDirections.contains(i) ? Direction::sink : Direction::source});
    Device dev(device(virtualCameraDeviceIDText(), virtualCameraName, rows));
    // Each stream reports a count that tells its index, 10 for the first, 11 for the second, so
    // the count read later shows which stream it came from.
    for (int i = 0; i < names.size(); ++i)
        dev.stream(i).setCountText(QByteArray::number(10 + i));
    QVERIFY(dev.publish());

    VirtualCameraSink camera;
    // Without two separate streams for the two roles the connection is refused as a whole, and no
    // stream is started on the way.
    if (sink < 0) {
        QVERIFY(!camera.connect());
        QVERIFY(!camera.isConnected());
        QCOMPARE(camera.connectedDeviceID(), 0u);
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(dev.stream(i).startCount(), 0u);
        return;
    }
    QVERIFY(camera.connect());
    QVERIFY(camera.isConnected());
    QCOMPARE(camera.connectedDeviceID(), dev.provider.deviceObjectID());
    // Connecting starts the sink stream alone; the source is only asked for its count.
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(dev.stream(i).startCount(), i == sink ? 1u : 0u);
    // The count is read from the source stream.
    QCOMPARE(camera.clientCount(), std::optional<qint64>(10 + source));

    QVERIFY(camera.connect()); // already connected: nothing more
    QCOMPARE(dev.stream(sink).startCount(), 1u);
    camera.disconnect();
    // The stop travels to the device, so it has to be waited for, whereas the sink's own state
    // below must have changed already.
    QTRY_COMPARE_WITH_TIMEOUT(dev.stream(sink).stopCount(), 1u, 5000);
    QVERIFY(!camera.isConnected());
    QCOMPARE(camera.connectedDeviceID(), 0u);
    QCOMPARE(camera.clientCount(), std::nullopt);
    camera.disconnect(); // disconnected already: nothing changes
    QCOMPARE(dev.stream(sink).stopCount(), 1u);
}

void TestVirtualCameraSink::refusedStartIsLoggedAndLeavesTheSinkDisconnected()
{
    Device dev(camera());
    QVERIFY(dev.publish());
    // The entry promises a frame size the device does not take, so it
    // refuses the sink start.
    DeviceEntry entry = dev.provider.entry();
    // Only the published entry changes. The provider still works with its own width of 64, so the
    // mismatch comes to light when the sink asks to start.
    entry.format.width = 32;
    QVERIFY(Registry::write(entry));

    // Capturing begins after the device is set up, so the lines compared below come from the
    // connection attempt.
    testing::LogCapture log;
    VirtualCameraSink sink;
    QVERIFY(!sink.connect());
    QVERIFY(!sink.isConnected());
    QCOMPARE(sink.connectedDeviceID(), 0u);
    QCOMPARE(sink.clientCount(), std::nullopt);
    // The socket and the device's answer, not the other platform's call names.
    QCOMPARE(log.lines(),
             QStringList{QStringLiteral("Quorvel: The virtual camera at %1 did not start its sink "
                                        "stream: device refused the sink start (status 4)")
                             .arg(Registry::socketPath(entry.uid))});
    // The image has the size that the altered entry promises, so it is the missing connection that
    // drops it and not its size.
    sink.enqueue(pattern(QSize(32, 36), 1)); // dropped quietly
    // The device turned the request down before its stream source heard of it.
    QCOMPARE(dev.stream(1).startCount(), 0u);
}

void TestVirtualCameraSink::unreachableSocketIsLoggedByName()
{
    // An entry of a live process whose socket nobody listens on.
    Device dev(camera());
    QVERIFY(dev.publish());
    // Taken while the device is still published and written back after it is gone, which leaves an
    // entry that leads nowhere.
    const DeviceEntry entry = dev.provider.entry();
    dev.provider.unpublish();
    QVERIFY(Registry::write(entry));
    // A plain file stands at the socket's path. On Linux, connecting to it is refused, whereas a
    // missing path would give a "no such file" error and another log line.
    QFile socket(Registry::socketPath(entry.uid));
    QVERIFY(socket.open(QIODevice::WriteOnly));
    socket.close();

    testing::LogCapture log;
    VirtualCameraSink sink;
    QVERIFY(!sink.connect());
    QCOMPARE(log.lines(),
             QStringList{QStringLiteral("Quorvel: Cannot connect to the virtual camera at %1: "
                                        "Connection refused")
                             .arg(Registry::socketPath(entry.uid))});
}

// Follows one frame through the whole route, from enqueue to the device's reader, and checks its
// time stamp, duration and pixels.
void TestVirtualCameraSink::framesReachTheDeviceStampedWithTheHostClock()
{
    Device dev(camera());
    QVERIFY(dev.publish());
    VirtualCameraSink sink;
    sink.enqueue(pattern(QSize(64, 36), 1)); // not connected: dropped
    QVERIFY(sink.connect());

    const QImage sent = pattern(QSize(64, 36), 7);
    // The clock is read on both sides of the enqueue, so the stamp must lie between the two
    // readings without any guess at how long the call takes.
    const std::uint64_t before = hostTimeNanos();
    sink.enqueue(sent);
    const std::uint64_t after = hostTimeNanos();
    auto frame = dev.take(1);
    QVERIFY(frame);
    QVERIFY(frame->ptsNs >= before && frame->ptsNs <= after);
    // One thirtieth of a second, as a value over a scale.
    QCOMPARE(frame->durationValue, 1);
    QCOMPARE(frame->durationScale, 30);
    QCOMPARE(pixelsOf(*frame), sent);
    // Reports the frame as output, which makes room in the queue again; releasing the frame
    // afterwards gives its slot back.
    dev.provider.notifyScheduledOutput(1, dev.stream(1).lastStarted(), frame->sequence, hostTimeNanos());
    frame.reset();

    // A frame of another size is dropped; straight alpha arrives premultiplied.
    QImage wrongSize(48, 36, QImage::Format_ARGB32_Premultiplied);
    wrongSize.fill(Qt::white);
    QImage straight(64, 36, QImage::Format_ARGB32);
    // Half transparent, so the conversion is visible: red 200, green 100 and blue 50 become 100,
    // 50 and 25.
    straight.fill(qRgba(200, 100, 50, 128));
    std::optional<SinkFrame> next;
    QDeadlineTimer deadline(10000);
    // The sink learns of the free place a little later and drops what it is given until then, so
    // both images are offered again each round. The one of the wrong size goes first: if it were
    // accepted, it would fill the queue and fail the comparison.
    while (!next && !deadline.hasExpired()) {
        sink.enqueue(wrongSize);
        sink.enqueue(straight);
        next = dev.take(1);
    }
    QVERIFY(next);
    QCOMPARE(pixelsOf(*next), straight.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestVirtualCameraSink::fullQueueDropsFrames()
{
    Device dev(camera());
    QVERIFY(dev.publish());
    VirtualCameraSink sink;
    QVERIFY(sink.connect());
    // Nothing consumes: the first frame fills the queue of one, the rest are
    // dropped at once.
    for (int i = 0; i < 5; ++i)
        sink.enqueue(pattern(QSize(64, 36), 10 + i));
    auto first = dev.take(1);
    QVERIFY(first);
    // The frame that stays is the oldest one, seed 10; a full queue turns new frames away and does
    // not replace the waiting one.
    QCOMPARE(pixelsOf(*first), pattern(QSize(64, 36), 10));
    QVERIFY(!dev.take(1)); // nothing else was queued

    // Once the device has taken it, the next frame goes through.
    dev.provider.notifyScheduledOutput(1, dev.stream(1).lastStarted(), first->sequence, hostTimeNanos());
    first.reset();
    std::optional<SinkFrame> next;
    QDeadlineTimer deadline(10000);
    // Enqueueing is repeated because the news of the free place may not have reached the sink at
    // the first try. Each round sends the same picture, so it does not matter which one gets
    // through.
    while (!next && !deadline.hasExpired()) {
        sink.enqueue(pattern(QSize(64, 36), 99));
        next = dev.take(1);
    }
    QVERIFY(next);
    QCOMPARE(pixelsOf(*next), pattern(QSize(64, 36), 99));
}

void TestVirtualCameraSink::clientCountText_data()
{
    QTest::addColumn<QByteArray>("text");
    // An empty optional stands for text that is not a whole number from end to end.
    QTest::addColumn<std::optional<qint64>>("expected");
    QTest::newRow("0") << QByteArray("0") << std::optional<qint64>(0);
    QTest::newRow("2") << QByteArray("2") << std::optional<qint64>(2);
    // A leading plus is accepted, while blanks on either side are not, so the text is not trimmed
    // first.
    QTest::newRow("+3") << QByteArray("+3") << std::optional<qint64>(3);
    QTest::newRow("empty") << QByteArray("") << std::optional<qint64>();
    QTest::newRow("1a") << QByteArray("1a") << std::optional<qint64>();
    QTest::newRow("sign alone") << QByteArray("-") << std::optional<qint64>();
    QTest::newRow("blank before") << QByteArray(" 1") << std::optional<qint64>();
    QTest::newRow("blank after") << QByteArray("1 ") << std::optional<qint64>();
}

void TestVirtualCameraSink::clientCountText()
{
    QFETCH(QByteArray, text);
    QFETCH(std::optional<qint64>, expected);
    Device dev(camera());
    // The text goes to stream 0, the source, since that is where the sink reads the count.
    dev.stream(0).setCountText(text);
    QVERIFY(dev.publish());
    VirtualCameraSink sink;
    QCOMPARE(sink.clientCount(), std::nullopt); // not connected
    QVERIFY(sink.connect());
    QCOMPARE(sink.clientCount(), expected);
}

// Goes to the parser directly, without a device, to check both ends of the 64-bit range and the
// first value beyond each. Overflow must give no value, not a wrapped or clamped one.
void TestVirtualCameraSink::clientCountParsingLimits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<qint64>>("expected");
    QTest::newRow("negative") << QByteArray("-4") << std::optional<qint64>(-4);
    QTest::newRow("largest") << QByteArray("9223372036854775807")
                             << std::optional<qint64>(std::numeric_limits<qint64>::max());
    QTest::newRow("past the largest") << QByteArray("9223372036854775808") << std::optional<qint64>();
    QTest::newRow("smallest") << QByteArray("-9223372036854775808")
                              << std::optional<qint64>(std::numeric_limits<qint64>::min());
    QTest::newRow("past the smallest") << QByteArray("-9223372036854775809") << std::optional<qint64>();
    // Far more digits than 64 bits can hold, so the parser has to notice the overflow however many
    // digits follow.
    QTest::newRow("far too long") << QByteArray(40, '9') << std::optional<qint64>();
    QTest::newRow("two signs") << QByteArray("+-1") << std::optional<qint64>();
    QTest::newRow("leading zeros") << QByteArray("007") << std::optional<qint64>(7);
}

void TestVirtualCameraSink::clientCountParsingLimits()
{
    QFETCH(QByteArray, text);
    QFETCH(std::optional<qint64>, expected);
    QCOMPARE(VirtualCameraSink::parseClientCount(text), expected);
}

void TestVirtualCameraSink::listenerFollowsConnections()
{
    Device dev(camera());
    QVERIFY(dev.publish());
    VirtualCameraSink sink;
    int calls = 0;
    bool onMainThread = true;
    // The counter needs no lock as long as the callback runs on the main thread, which is what the
    // flag checks. Once false it stays false, so a single call from another thread is not
    // forgotten.
    sink.onClientCountChange = [&] {
        ++calls;
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    };
    auto change = [&](const QByteArray &value) { dev.provider.notifyPropertyChanged(0, selectorClientCount, value); };

    QVERIFY(sink.connect());
    change("1");
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
    QVERIFY(onMainThread);

    // Connected, disconnected and connected again: still exactly one listener.
    sink.disconnect();
    change("0");
    // Waiting with the event loop running gives a wrong delivery the time to show; checking at
    // once would pass even with the listener still in place.
    QTest::qWait(300);
    QCOMPARE(calls, 1);
    QVERIFY(sink.connect());
    change("1");
    QTRY_COMPARE_WITH_TIMEOUT(calls, 2, 5000);
    // A listener left over from the first connection would raise the count to 3, perhaps just
    // after it reached 2, hence the second wait.
    QTest::qWait(300);
    QCOMPARE(calls, 2);

    // A change already on its way when the sink disconnects is not delivered.
    change("2");
    // Sleeping does not run the event loop, so the change stays queued for the main thread. Using
    // qWait here would deliver it before the disconnect and miss the case.
    QThread::msleep(300); // arrived, waiting for the main thread
    sink.disconnect();
    // Now the queued change gets its turn and must find that the sink has disconnected.
    QCoreApplication::processEvents();
    QCOMPARE(calls, 2);
}

void TestVirtualCameraSink::listenerHoldsTheSinkWeakly()
{
    Device dev(camera());
    QVERIFY(dev.publish());
    int calls = 0;
    {
        // The sink lives on the heap so that it can be destroyed while a change is still waiting,
        // and the counter outlives it because the callback refers to it.
        auto sink = std::make_unique<VirtualCameraSink>();
        sink->onClientCountChange = [&] { ++calls; };
        QVERIFY(sink->connect());
        dev.provider.notifyPropertyChanged(0, selectorClientCount, "1");
        QThread::msleep(300); // the change waits for the main thread
        sink.reset();
    }
    // Runs the delivery that was queued for the destroyed sink. It has to notice that the sink is
    // gone, not call into freed memory.
    QCoreApplication::processEvents();
    QTest::qWait(50);
    QCOMPARE(calls, 0);
}

void TestVirtualCameraSink::replacedDeviceIsNoticedAndReconnected()
{
    // Held by pointer so that the device can vanish in the middle of the test while the sink
    // stays.
    auto first = std::make_unique<Device>(camera());
    QVERIFY(first->publish());
    VirtualCameraSink sink;
    QVERIFY(sink.connect());
    const std::uint32_t firstID = sink.connectedDeviceID();
    QCOMPARE(VirtualCameraSink::findDevice(), firstID);

    first.reset(); // the extension goes away
    QCOMPARE(VirtualCameraSink::findDevice(), std::nullopt);
    sink.enqueue(pattern(QSize(64, 36), 3)); // into a closed queue: dropped quietly
    QCOMPARE(sink.clientCount(), std::nullopt);

    Device second(camera());
    QVERIFY(second.publish());
    const auto found = VirtualCameraSink::findDevice();
    // The new device has the same uid and name as the old one, so only the object ID tells that it
    // was replaced.
    QVERIFY(found && *found != firstID);
    QCOMPARE(sink.connectedDeviceID(), firstID); // until the owner notices
    // The sink does not move over by itself. Its owner compares the two IDs, then disconnects and
    // connects, in that order.
    sink.disconnect();
    QVERIFY(sink.connect());
    QCOMPARE(sink.connectedDeviceID(), *found);
    sink.enqueue(pattern(QSize(64, 36), 4));
    auto frame = second.take(1);
    QVERIFY(frame);
    QCOMPARE(pixelsOf(*frame), pattern(QSize(64, 36), 4));
}

void TestVirtualCameraSink::sinkEndedByTheDeviceConnectsAgain()
{
    Device dev(camera());
    QVERIFY(dev.publish());
    VirtualCameraSink sink;
    QVERIFY(sink.connect());
    const std::uint32_t deviceID = sink.connectedDeviceID();
    // Kept to end exactly this client's stream, and to show later that the new connection is a
    // different client.
    const ClientID first = dev.stream(1).lastStarted();

    // Another producer took the sink over and has stopped: the device ends
    // this one's stream. The sink no longer counts as connected, while the
    // device is still the same, so the owner's poll simply connects again.
    dev.provider.endStream(1, first);
    // The end is announced by the device, so the sink hears of it with a delay.
    QTRY_VERIFY_WITH_TIMEOUT(!sink.isConnected(), 5000);
    // Here the ID outlasts the connection, unlike after disconnect(), which sets it to 0. That
    // lets an owner tell an ended stream from a replaced device.
    QCOMPARE(sink.connectedDeviceID(), deviceID);
    sink.enqueue(pattern(QSize(64, 36), 5)); // into the ended queue: dropped quietly
    // No disconnect() is needed first, because the sink already counts as unconnected.
    QVERIFY(sink.connect());
    QVERIFY(sink.isConnected());
    QCOMPARE(dev.stream(1).startCount(), 2u);
    QVERIFY(dev.stream(1).lastStarted() != first);
    sink.enqueue(pattern(QSize(64, 36), 6));
    auto frame = dev.take(1);
    QVERIFY(frame);
    QCOMPARE(pixelsOf(*frame), pattern(QSize(64, 36), 6));
    // One client-count listener, on the new connection.
    dev.stream(0).setCount(3);
    QCOMPARE(sink.clientCount(), std::optional<qint64>(3));
}

void TestVirtualCameraSink::pipelineTicksOnWhileTheQueueIsFull()
{
    // The device takes the pipeline's full output size, since frames of another size would be
    // dropped for that reason and not for a full queue.
    Device dev(camera(QSize(OutputPipeline::outputWidth, OutputPipeline::outputHeight)));
    QVERIFY(dev.publish());
    VirtualCameraSink sink;
    QVERIFY(sink.connect());
    // Time stands still except where the test advances it, so the ticks do not depend on how fast
    // the machine is.
    VirtualScheduler clock(100.0);
    BlankRenderer renderer;
    OutputPipeline pipeline(renderer, sink, std::make_shared<SyntheticCameraBackend>(), clock);
    SerialQueue &queue = pipeline.camera().videoQueue();

    // Nobody takes frames: the first fills the queue, every later tick drops
    // its frame and goes on.
    for (int i = 0; i < 12; ++i) {
        // Rendering is run on the pipeline's video queue, and sync waits for it, so the ticks
        // follow one another strictly.
        queue.sync([&] { pipeline.renderFrame(); });
        clock.advance(1.0 / 30);
    }
    // All twelve ticks count, including the eleven whose frames had no place in the queue.
    QCOMPARE(pipeline.frameCount(), 12);
    auto frame = dev.take(1);
    QVERIFY(frame);
    // The renderer paints nothing, so an opaque black pixel shows that the pipeline's base was
    // sent.
    QCOMPARE(pixelsOf(*frame).pixel(100, 100), qRgb(0, 0, 0));
    QVERIFY(!dev.take(1));
}

// Goes through the life of a slot: handed out as an image, returned by dropping the image, or sent
// by enqueueing it and free again once the device is done.
void TestVirtualCameraSink::framesDrawnInSlotsGoOutWithoutACopy()
{
    Device dev(camera());
    QVERIFY(dev.publish());
    VirtualCameraSink sink;
    QVERIFY(sink.acquireFrame(QSize(64, 36)).isNull()); // not connected
    QVERIFY(sink.connect());
    QVERIFY(sink.acquireFrame(QSize(32, 36)).isNull()); // a size the device does not take

    // Slots come out distinct; one dropped unsent is free again.
    QImage frame = sink.acquireFrame(QSize(64, 36));
    QVERIFY(!frame.isNull());
    {
        QList<QImage> others;
        // Starts at 1 because the frame above already holds a slot. Together they use up all of
        // them.
        for (int i = 1; i < int(VirtualCameraSink::slotCount); ++i) {
            others << sink.acquireFrame(QSize(64, 36));
            QVERIFY(!others.last().isNull());
            QVERIFY(others.last().constBits() != frame.constBits());
        }
        QVERIFY(sink.acquireFrame(QSize(64, 36)).isNull()); // every slot is out
    }
    // Leaving the block destroyed the other images and so returned their slots; this temporary
    // gives its own back at once.
    QVERIFY(!sink.acquireFrame(QSize(64, 36)).isNull());

    const QImage drawn = pattern(QSize(64, 36), 21);
    // Nothing else shares this image, so QPainter draws straight into the slot. A second QImage on
    // the same data would make it detach and paint into a copy.
    QPainter(&frame).drawImage(0, 0, drawn);
    sink.enqueue(frame);
    // The queue of one is full now: no slot is handed out to draw in.
    QVERIFY(sink.acquireFrame(QSize(64, 36)).isNull());
    std::optional<SinkFrame> taken;
    QDeadlineTimer deadline(10000);
    while (!taken && !deadline.hasExpired())
        taken = dev.take(1);
    QVERIFY(taken);
    QCOMPARE(pixelsOf(*taken), drawn);
    dev.provider.notifyScheduledOutput(1, dev.stream(1).lastStarted(), taken->sequence, hostTimeNanos());
    // The device's report makes room in the queue, and the question is repeated until it has
    // arrived. The test still holds the sent frame and the taken one, so another slot is what
    // comes back here.
    QTRY_VERIFY_WITH_TIMEOUT(!sink.acquireFrame(QSize(64, 36)).isNull(), 5000);
}

// Separates the two limits on sending: room in the queue, which returns when the device reports a
// frame as output, and free slots, which return only when readers let go of them.
void TestVirtualCameraSink::slotsHeldByReadersAreNotDrawnInto()
{
    Device dev(camera(QSize(OutputPipeline::outputWidth, OutputPipeline::outputHeight)));
    QVERIFY(dev.publish());
    VirtualCameraSink sink;
    QVERIFY(sink.connect());
    VirtualScheduler clock(100.0);
    NumberingRenderer renderer;
    OutputPipeline pipeline(renderer, sink, std::make_shared<SyntheticCameraBackend>(), clock);
    Template numbered(QStringLiteral("numbered"));
    numbered.transitionDuration = 0;
    pipeline.setTemplate(numbered);
    SerialQueue &queue = pipeline.camera().videoQueue();
    // One tick renders on the video queue, waits for it and moves the clock on by a thirtieth of a
    // second.
    const auto tick = [&] {
        queue.sync([&] { pipeline.renderFrame(); });
        clock.advance(1.0 / 30);
    };

    // A reader keeps every frame it gets while the device takes each one, so
    // the queue has room again but the slots stay out.
    struct Held {
        // Keeping the SinkFrame is what keeps the slot out; the colour is noted on arrival, to be
        // compared after later frames have been drawn.
        SinkFrame frame;
        QRgb colour;
    };
    std::vector<Held> held;
    // One limit of 20 seconds covers both this loop and the last one.
    QDeadlineTimer deadline(20000);
    while (held.size() < VirtualCameraSink::slotCount && !deadline.hasExpired()) {
        tick();
        // A tick may bring nothing while the news of the free place is still under way, so the
        // loop counts frames held and not ticks.
        if (auto frame = dev.take(1)) {
            held.push_back({*frame, pixelsOf(*frame).pixel(7, 7)});
            // Frees the queue but not the slot, because the copy in held still refers to it.
            dev.provider.notifyScheduledOutput(1, dev.stream(1).lastStarted(), frame->sequence, hostTimeNanos());
        }
    }
    // Fails here if the time ran out first, since the checks below only mean something with every
    // slot taken.
    QCOMPARE(int(held.size()), int(VirtualCameraSink::slotCount));
    // With every slot held the output goes on, and nothing reaches the device.
    for (int i = 0; i < 4; ++i) {
        tick();
        QVERIFY(!dev.take(1));
    }
    // No held slot was drawn into again.
    for (std::size_t i = 0; i < held.size(); ++i) {
        // The numbers must rise but may have gaps, because frames of ticks that found no room were
        // painted and dropped.
        if (i > 0)
            QVERIFY(NumberingRenderer::number(held[i].colour) > NumberingRenderer::number(held[i - 1].colour));
        // The slot still carries the generation that the frame was taken with, so it has not been
        // handed out anew since.
        QCOMPARE(held[i].frame.ring->generation(held[i].frame.slot), held[i].frame.generation);
        // Looks at a place far from the one noted on arrival. Each frame is filled with one
        // colour, so a slot that had been partly drawn over would differ.
        QCOMPARE(pixelsOf(held[i].frame).pixel(2000, 1000), held[i].colour);
    }

    // Once the reader lets them go, the output reaches it again.
    const int lastHeld = NumberingRenderer::number(held.back().colour);
    held.clear();
    std::optional<SinkFrame> next;
    while (!next && !deadline.hasExpired()) {
        tick();
        next = dev.take(1);
    }
    QVERIFY(next);
    // A higher number proves that this picture was painted after the last held one and is not an
    // old slot sent again.
    QVERIFY(NumberingRenderer::number(pixelsOf(*next).pixel(7, 7)) > lastHeld);
}

// A QCoreApplication is enough here, and its event loop carries the count changes to the main
// thread.
QTEST_GUILESS_MAIN(TestVirtualCameraSink)
#include "tst_virtualcamerasink.moc"
