/*
 * Exercises the virtual camera end to end inside one test process, from registry files and shared
 * memory up to live streams. A provider publishes a device whose stream 0 gives out video and
 * whose stream 1 takes frames in; a test finds its registry entry, opens a connection and talks to
 * it as a client would. In the frame tests a picture goes from a sink queue slot through
 * Forwarder, which consumes it from stream 1 and sends it on stream 0, to a SourceReader.
 * Callbacks may run on other threads, so what they record is atomic or under a mutex and is polled
 * with QTRY macros. Forwarder must be destroyed before the provider it refers to, which the
 * declaration order in the tests ensures.
 */
#include "platform/Clock.h"
#include "platform/vcam/BridgeState.h"
#include "platform/vcam/Connection.h"
#include "platform/vcam/FrameRing.h"
#include "platform/vcam/Provider.h"
#include "platform/vcam/Registry.h"
#include "platform/vcam/SinkQueue.h"
#include "platform/vcam/SourceReader.h"
#include "tests/platform/VcamTestDevice.h"
#include "tests/support/RecordingSource.h"
#include "tests/support/RuntimeFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::vcam;
using quorvel::test::PublishedCamera;
using quorvel::testing::RecordingSource;

namespace {

// Shared by the tests that publish a device, so a registry entry left behind by one of them would
// be found by the next; the runtime folder is renewed in init() for that reason.
const QString deviceUID = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000F001");

DeviceDescription testDevice(std::uint32_t width = 64, std::uint32_t height = 36)
{
    return test::testCameraDevice(deviceUID, width, height);
}

// Writes a picture whose bytes depend on column, row and seed, wrapping at 256. With seed 13, byte
// 2 of row 1 is 13 + 2 + 7 = 22. The row term makes a shifted or wrongly strided row visible, and
// the seed tells one frame from the next. hasPattern() must use the same formula.
void fillPattern(const SinkQueue::Slot &slot, std::uint8_t seed)
{
    // Rows are addressed through the stride and filled for width * 4 bytes, four per pixel;
    // padding after a row is neither written here nor compared later.
    for (std::uint32_t y = 0; y < slot.height; ++y)
        for (std::uint32_t x = 0; x < slot.width * 4; ++x)
            slot.pixels[y * slot.stride + x] = std::uint8_t(seed + x + y * 7);
}

// Compares each visible byte with what fillPattern() wrote for this seed. The sum is cast to eight
// bits before comparing, since without the cast it would stay an int and differ once it passes
// 255.
bool hasPattern(const ReceivedFrame &frame, std::uint8_t seed)
{
    for (std::uint32_t y = 0; y < frame.height(); ++y)
        for (std::uint32_t x = 0; x < frame.width() * 4; ++x)
            if (frame.pixels()[y * frame.stride() + x] != std::uint8_t(seed + x + y * 7))
                return false;
    return true;
}

// Takes sink frames and passes them to the source stream, like a device does,
// and notes the frames that passed `watched` by.
class Forwarder {
public:
    // `client` is the one feeding the sink, whose frames are consumed. `watched` is a client of
    // the video stream; left at 0 by tests that do not ask passedBy().
    Forwarder(Provider &provider, ClientID client, ClientID watched = 0)
        : m_provider(provider), m_client(client), m_watched(watched)
    { }
    ~Forwarder()
    {
        // Completions run on the frame queue and schedule the next request on
        // the client queue (up to 10 ms later): wait out both before the
        // members go away.
        m_running = false;
        // A request waiting for a frame would otherwise complete after we
        // are gone, when the sink stops.
        m_provider.endStream(1, m_client);
        QTRY_VERIFY_WITH_TIMEOUT(!m_outstanding, 5000);
        // Outlasts the 10 ms delay of a request already scheduled. That request then finds
        // m_running false and returns, and the two empty sync() calls let blocks still running on
        // the queues finish with `this`.
        QTest::qWait(30);
        m_provider.frameQueue().sync([] {});
        m_provider.clientQueue().sync([] {});
    }
    // Sets the flag before the first request, because next() returns at once while it is false.
    // The later requests are scheduled by the completions.
    void start()
    {
        m_running = true;
        next();
    }
    // Frames are known by their time stamp, so a frame fed again needs a new stamp to be told from
    // the one that was passed by.
    bool passedBy(std::uint64_t ptsNs)
    {
        std::lock_guard lock(m_mutex);
        return m_passedBy.count(ptsNs) > 0;
    }
    // Counts frames taken from the sink and sent on, whether or not the watched client received
    // them.
    std::atomic<int> forwarded{0};

private:
    // Issues one consume request, whose completion schedules the following one through the client
    // queue. The chain ends when m_running is false at either point.
    void next()
    {
        if (!m_running)
            return;
        m_outstanding = true;
        m_provider.consume(1, m_client, [this](std::optional<SinkFrame> frame, const QString &) {
            if (frame) {
                // The list returned by sendFrame() names the clients that did not get this frame.
                // The stamp is noted only when the watched client is among them; nextFed() then
                // knows that waiting longer is pointless.
                const auto passed = m_provider.sendFrame(0, *frame, hostTimeNanos());
                if (std::find(passed.begin(), passed.end(), m_watched) != passed.end()) {
                    std::lock_guard lock(m_mutex);
                    m_passedBy.insert(frame->ptsNs);
                }
                // Reports the frame as output even if a reader was passed by. This is what makes
                // room in the producer's queue, which holds one frame in these tests; without it
                // the producer would wait in vain for its next turn.
                m_provider.notifyScheduledOutput(1, m_client, frame->sequence, hostTimeNanos());
                ++forwarded;
            }
            // After a frame the next request follows at once. After an empty or failed answer it
            // waits 10 ms, so that a sink which answers immediately with an error does not cause a
            // busy loop.
            if (m_running)
                m_provider.clientQueue().asyncAfter(frame ? 0.0 : 0.01, [this] { next(); });
            m_outstanding = false;
        });
    }
    Provider &m_provider;
    ClientID m_client;
    ClientID m_watched;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_outstanding{false};
    // Guards m_passedBy, which the completion fills while the test thread looks stamps up.
    std::mutex m_mutex;
    std::set<std::uint64_t> m_passedBy;
};

// Waits until the queue has room and a slot is free.
std::optional<SinkQueue::Slot> waitForSlot(SinkQueue &sink)
{
    // Polls every 2 ms for at most 10 s and gives nullopt at the end, so a stalled device fails
    // the test instead of hanging it.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // Room is checked before a slot is taken: enqueueing into a full queue drops the frame,
        // and a slot acquired too early would have been filled for nothing.
        if (sink.count() < sink.capacity())
            if (auto slot = sink.acquire())
                return slot;
        QThread::msleep(2);
    }
    return std::nullopt;
}

// The next frame the reader gets after a frame stamped `ptsNs` was fed. A
// reader still holding its limit of frames is passed by (its release may be
// read after the next feed); only a frame the provider reports as passed by
// is fed again through `refeed`, which returns the new stamp (0 on failure).
std::optional<ReceivedFrame> nextFed(SourceReader &reader, Forwarder &forwarder, std::uint64_t &ptsNs,
                                     const std::function<std::uint64_t()> &refeed)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // The short wait lets the loop look at passedBy() between attempts. A frame already
        // delivered is returned before any thought of feeding again, so a slow delivery does not
        // lead to a duplicate.
        if (auto frame = reader.next(20))
            return frame;
        if (forwarder.passedBy(ptsNs)) {
            // Written back to the caller, who compares the received stamp with it. If a frame
            // stamped 100 was passed by and fed again at 130, the caller must expect 130.
            ptsNs = refeed();
            if (!ptsNs)
                return std::nullopt;
        }
    }
    return std::nullopt;
}
} // namespace

class TestVcam : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so every one starts with a folder of its
    // own. Tests that count devices or expect none rely on this.
    void init() { m_runtime = std::make_unique<testing::RuntimeFolder>(); }
    void cleanup() { m_runtime.reset(); }

    void fourCharCodes_data();
    void fourCharCodes();
    void ringIsSealedAndDetectsOverwrites();
    void mapRefusesUnsealedOrShortMemory();
    void registryFindsByUidBeforeNameAndSkipsStaleEntries();
    void registryIgnoresMalformedEntries_data();
    void registryIgnoresMalformedEntries();
    void propertiesAnswerAndNotifyListeners();
    void devicePropertiesAnswerAndNotifyListeners();
    void bridgeStateTexts_data();
    void bridgeStateTexts();
    void propertyReadIsBoundedWhenTheDeviceHangs();
    void closingAConnectionStopsItsStreams();
    void sinkFramesReachReadersUnchanged();
    void sinkQueueIsBoundedAndNeverWaits();
    void stoppingTheSinkRejectsQueuedFrames();
    void readerThatKeepsFramesNeverStallsTheProducer();
    void cardsStillReachAReaderAfterManyProducers();
    void unpublishRemovesOnlyItsOwnEntry();

private:
    std::unique_ptr<testing::RuntimeFolder> m_runtime;
};

void TestVcam::fourCharCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("code");
    QTest::newRow("cocn") << QStringLiteral("cocn") << quint32(0x636F636E);
    QTest::newRow("empty") << QString() << quint32(0);
    // Only the first four characters count, so the X is dropped and B, G, R, A give 42 47 52 41.
    QTest::newRow("longer text uses four characters") << QStringLiteral("BGRAX") << quint32(0x42475241);
    // Four characters, but five bytes in UTF-8: C3 A9 61 62 63. Each byte pushes the earlier ones
    // up by eight bits in a 32-bit value, so C3 falls out at the top and A9616263 remains.
    QTest::newRow("wide characters shift the first bytes out") << QStringLiteral("éabc") << quint32(0xA9616263);
}

void TestVcam::fourCharCodes()
{
    QFETCH(QString, text);
    QFETCH(quint32, code);
    QCOMPARE(fourCharCode(text), code);
    QCOMPARE(fourCharCode("cocn"), selectorClientCount);
}

void TestVcam::ringIsSealedAndDetectsOverwrites()
{
    // Two slots of 16 x 8 pixels. At four bytes per pixel a row takes 64 bytes, which is the
    // stride expected below.
    auto ring = FrameRing::create(2, 16, 8);
    QVERIFY(ring);
    QCOMPARE(ring->stride(), 64u);
    QVERIFY(ftruncate(ring->fd(), 4096) != 0); // nobody can shrink it under a reader
    // Growing is refused as well, so the size a reader checked when mapping stays true for as long
    // as it uses the memory.
    QVERIFY(ftruncate(ring->fd(), 1 << 30) != 0);

    // The generation is odd while a slot is being written and even once it is published.
    // endWrite() returns the even value, which a reader keeps with its frame.
    ring->beginWrite(1);
    QCOMPARE(ring->generation(1) & 1, 1u);
    std::memset(ring->pixels(1), 0x5A, 64 * 8);
    const std::uint64_t published = ring->endWrite(1, 1234, 7);
    QCOMPARE(published & 1, 0u);
    QCOMPARE(ring->header(1)->ptsNs, 1234u);

    const int readOnlyFd = ring->reopenReadOnly();
    QVERIFY(readOnlyFd >= 0);
    auto reader = FrameRing::map(readOnlyFd, 2, 16, 8, 64, false);
    // A mapping outlives the descriptor it was made from, so the reads below work after this
    // close.
    close(readOnlyFd);
    QVERIFY(reader);
    QCOMPARE(reader->pixels(1)[100], std::uint8_t(0x5A));
    ReceivedFrame frame;
    frame.ring = reader;
    frame.slot = 1;
    frame.generation = published;
    // The frame is intact while the slot still has the generation it was published with. The next
    // beginWrite() changes that number, so the reader notices the overwrite even before a pixel
    // has changed.
    QVERIFY(frame.intact());
    ring->beginWrite(1); // the producer starts on the slot again
    QVERIFY(!frame.intact());
    QVERIFY(!reader->writable());
}

void TestVcam::mapRefusesUnsealedOrShortMemory()
{
    // MFD_ALLOW_SEALING is needed for the second half of the test: a memfd made without it refuses
    // F_ADD_SEALS. The memory is sized for exactly one slot with a stride of 64 and 8 rows.
    const int fd = memfd_create("unsealed", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    QVERIFY(fd >= 0);
    QCOMPARE(ftruncate(fd, off_t(FrameRing::slotBytes(64, 8))), 0);
    QString error;
    // The geometry fits here, so the missing seals are the sole reason to refuse; the same call
    // succeeds once both seals are set.
    QVERIFY(!FrameRing::map(fd, 1, 16, 8, 64, false, &error));
    QVERIFY(error.contains(QStringLiteral("sealed")));
    QCOMPARE(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW), 0);
    QVERIFY(!FrameRing::map(fd, 2, 16, 8, 64, false, &error)); // geometry larger than the memory
    QVERIFY(FrameRing::map(fd, 1, 16, 8, 64, false, &error));
    // A row of 16 pixels needs 64 bytes. With a stride of 32 the rows would overlap, so the map is
    // refused although the memory is large enough.
    QVERIFY(!FrameRing::map(fd, 1, 16, 8, 32, false, &error)); // stride shorter than a row
    close(fd);
}

void TestVcam::registryFindsByUidBeforeNameAndSkipsStaleEntries()
{
    QVERIFY(Registry::ensureFolder());
    struct stat info { };
    QCOMPARE(stat(QFile::encodeName(Registry::folder()).constData(), &info), 0);
    // The folder is open to its owner alone; group and others have no access at all.
    QCOMPARE(info.st_mode & 0777, 0700u);

    auto makeEntry = [](const QString &uid, const QString &name, qint64 pid) {
        DeviceEntry entry;
        entry.protocol = 1;
        entry.objectID = 100;
        entry.uid = uid;
        entry.name = name;
        entry.pid = pid;
        entry.socketPath = Registry::socketPath(uid);
        // An empty plain file takes the place of the socket. The lookups below succeed with it,
        // which shows that finding a device does not connect to it.
        QFile socket(entry.socketPath);
        socket.open(QIODevice::WriteOnly);
        return entry;
    };
    // Files are walked in name order: "A…" (named like the device) before "B…".
    QVERIFY(Registry::write(
        makeEntry(QStringLiteral("A0000000-0000-0000-0000-000000000001"), QStringLiteral("Quorvel"), getpid())));
    QVERIFY(Registry::write(
        makeEntry(QStringLiteral("B0000000-0000-0000-0000-000000000002"), QStringLiteral("Other"), getpid())));
    // Both entries match here, A by its name and B by its uid, and the result is A. The first file
    // that matches in either way wins; a uid match further on does not take precedence.
    auto found = Registry::find(QStringLiteral("B0000000-0000-0000-0000-000000000002"), QStringLiteral("Quorvel"));
    QVERIFY(found);
    QCOMPARE(found->uid, QStringLiteral("A0000000-0000-0000-0000-000000000001"));
    // With an empty name A no longer matches, so the walk goes on to B and finds it by uid.
    QCOMPARE(Registry::find(QStringLiteral("B0000000-0000-0000-0000-000000000002"), QString())->name,
             QStringLiteral("Other"));
    QVERIFY(!Registry::find(QStringLiteral("C"), QStringLiteral("Nobody")));

    // An entry whose process is gone is stale.
    const pid_t child = fork();
    // _exit() leaves without running the exit handlers and destructors the child inherited from
    // the test process.
    if (child == 0)
        _exit(0);
    // Reaps the child. Until then it would remain as a zombie whose process ID still exists, and
    // the entry would not yet count as stale.
    waitpid(child, nullptr, 0);
    QVERIFY(Registry::write(
        makeEntry(QStringLiteral("0000DEAD-0000-0000-0000-000000000003"), QStringLiteral("Dead"), child)));
    QVERIFY(!Registry::find(QStringLiteral("0000DEAD-0000-0000-0000-000000000003"), QStringLiteral("Dead")));
    QCOMPARE(Registry::devices().size(), 2);
}

void TestVcam::registryIgnoresMalformedEntries_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("not json") << QByteArray("{nope");
    QTest::newRow("wrong protocol") << QByteArray(
        R"({"protocol":9,"uid":"X1","objectID":5,"pid":1,"socket":"X1.sock"})");
    QTest::newRow("socket elsewhere") << QByteArray(
        R"({"protocol":1,"uid":"X1","objectID":5,"pid":1,"socket":"../../x.sock"})");
    QTest::newRow("uid with a path") << QByteArray(
        R"({"protocol":1,"uid":"../X1","objectID":5,"pid":1,"socket":"../X1.sock"})");
    QTest::newRow("zero object") << QByteArray(R"({"protocol":1,"uid":"X1","objectID":0,"pid":1,"socket":"X1.sock"})");
}

void TestVcam::registryIgnoresMalformedEntries()
{
    QFETCH(QByteArray, json);
    // Checks the parser by itself, so the refusal comes from the text alone and not from a missing
    // socket file or a dead process. The second half puts the same text where the registry walk
    // will meet it.
    QVERIFY(!Registry::fromJson(json));
    QVERIFY(Registry::ensureFolder());
    QFile file(Registry::entryPath(QStringLiteral("X1")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
    // Closing flushes QFile's buffer; before that the walk could read an empty file and skip it
    // for the wrong reason.
    file.close();
    QVERIFY(Registry::devices().isEmpty());
}

void TestVcam::propertiesAnswerAndNotifyListeners()
{
    RecordingSource source;
    PublishedCamera camera(deviceUID, &source, nullptr);
    QVERIFY(camera.publish());
    auto device = Registry::find(deviceUID, QString());
    QVERIFY(device);
    QCOMPARE(device->streams.size(), 2);
    QCOMPARE(device->objectID, camera.provider.deviceObjectID());
    auto connection = Connection::open(*device);
    QVERIFY(connection);
    QCOMPARE(connection->deviceObjectID(), camera.provider.deviceObjectID());

    // A connection addresses streams by object ID, while the provider's own calls take the stream
    // index: 0 for video and 1 for the sink.
    const std::uint32_t video = camera.videoStream();
    const std::uint32_t sink = camera.sinkStream();
    QVERIFY(connection->hasProperty(video, selectorClientCount));
    QVERIFY(!connection->hasProperty(sink, selectorClientCount));
    source.setCount(2);
    // Property values travel as text. An unknown selector, a stream without this property and an
    // unknown object all give nullopt rather than an empty value.
    QCOMPARE(connection->property(video, selectorClientCount), std::optional<QByteArray>("2"));
    QCOMPARE(connection->property(video, fourCharCode("xxxx")), std::nullopt);
    QCOMPARE(connection->property(sink, selectorClientCount), std::nullopt);
    QCOMPARE(connection->property(12345, selectorClientCount), std::nullopt);

    std::mutex mutex;
    QList<QByteArray> seen;
    QVERIFY(connection->addListener(video, selectorClientCount, [&](const QByteArray &value) {
        std::lock_guard lock(mutex);
        seen.append(value);
    }));
    QVERIFY(!connection->addListener(sink, selectorClientCount, [](const QByteArray &) {}));
    // The pushed value is delivered as given and is not read from the source, which still answers
    // 2. That lets the test tell a notification from a read.
    camera.provider.notifyPropertyChanged(0, selectorClientCount, "3");
    // The lambda is evaluated again at each poll and copies the list under the lock, since the
    // listener may append to it meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            std::lock_guard lock(mutex);
            return seen;
        }(),
        QList<QByteArray>{"3"}, 5000);
    connection->removeListener(video, selectorClientCount);
    camera.provider.notifyPropertyChanged(0, selectorClientCount, "4");
    // Gives a stray notification the time of a request and its answer to arrive before the list is
    // checked for a 4.
    QCOMPARE(connection->property(video, selectorClientCount), std::optional<QByteArray>("2")); // a round trip
    std::lock_guard lock(mutex);
    QCOMPARE(seen, QList<QByteArray>{"3"});
}

void TestVcam::devicePropertiesAnswerAndNotifyListeners()
{
    DeviceDescription description = testDevice();
    // The list decides which selectors the device answers for. It is set before the Provider is
    // made from the description.
    description.properties = {QStringLiteral("brdg")};
    Provider provider(description);
    std::atomic<int> asked{0};
    provider.setDeviceProperty([&](std::uint32_t selector) -> std::optional<QByteArray> {
        ++asked;
        if (selector != selectorBridges)
            return std::nullopt;
        return QByteArray("{}");
    });
    QVERIFY(provider.publish());
    // The registry entry lists the device's own properties.
    auto device = Registry::find(deviceUID, QString());
    QVERIFY(device);
    QCOMPARE(device->properties, QStringList{QStringLiteral("brdg")});
    auto connection = Connection::open(*device);
    QVERIFY(connection);
    const std::uint32_t object = provider.deviceObjectID();
    QVERIFY(connection->hasProperty(object, selectorBridges));
    QVERIFY(!connection->hasProperty(object, selectorClientCount));
    QCOMPARE(connection->property(object, selectorBridges), std::optional<QByteArray>("{}"));
    // Unlisted selectors never reach the answer.
    QCOMPARE(connection->property(object, selectorClientCount), std::nullopt);
    // One call from four requests: both hasProperty() calls and the read of the unlisted selector
    // were settled without asking the handler.
    QCOMPARE(asked.load(), 1);

    std::mutex mutex;
    QList<QByteArray> seen;
    QVERIFY(connection->addListener(object, selectorBridges, [&](const QByteArray &value) {
        std::lock_guard lock(mutex);
        seen.append(value);
    }));
    provider.notifyDevicePropertyChanged(selectorBridges, "{\"a\":1}");
    // A stream's change of the same selector is another object's.
    provider.notifyPropertyChanged(0, selectorBridges, "stream");
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            std::lock_guard lock(mutex);
            return seen;
        }(),
        QList<QByteArray>{"{\"a\":1}"}, 5000);
    QCOMPARE(connection->property(object, selectorBridges), std::optional<QByteArray>("{}")); // a round trip
    std::lock_guard lock(mutex);
    QCOMPARE(seen, QList<QByteArray>{"{\"a\":1}"});
}

void TestVcam::bridgeStateTexts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<BridgeState>>("state");
    using P = BridgeState::PipeWire;
    using L = BridgeState::Loopback;
    // Rows that carry a state are also compared with toText() byte for byte. Their text must
    // therefore keep this key order and have no spaces, even though other spellings might parse.
    QTest::newRow("both") << QByteArray(R"({"loopback":"writing","loopbackDevice":"/dev/video3","pipewire":"offered"})")
                          << std::optional(BridgeState{P::offered, L::writing, QStringLiteral("/dev/video3")});
    // Without a device path the key is left out, not written as an empty string.
    QTest::newRow("neither") << QByteArray(R"({"loopback":"missing","pipewire":"unavailable"})")
                             << std::optional(BridgeState{P::unavailable, L::missing, QString()});
    QTest::newRow("refused node") << QByteArray(
        R"({"loopback":"refused","loopbackDevice":"/dev/video0","pipewire":"off"})")
                                  << std::optional(BridgeState{P::off, L::refused, QStringLiteral("/dev/video0")});
    // One unknown word voids the whole text, although the loopback part could be read.
    QTest::newRow("unknown word") << QByteArray(R"({"loopback":"writing","pipewire":"maybe"})")
                                  << std::optional<BridgeState>();
    QTest::newRow("missing key") << QByteArray(R"({"pipewire":"offered"})") << std::optional<BridgeState>();
    QTest::newRow("no JSON") << QByteArray("offered") << std::optional<BridgeState>();
}

void TestVcam::bridgeStateTexts()
{
    QFETCH(QByteArray, text);
    QFETCH(std::optional<BridgeState>, state);
    QCOMPARE(BridgeState::fromText(text), state);
    if (state) {
        QCOMPARE(state->toText(), text);
    }
}

void TestVcam::propertyReadIsBoundedWhenTheDeviceHangs()
{
    RecordingSource source;
    PublishedCamera camera(deviceUID, &source, nullptr);
    QVERIFY(camera.publish());
    auto connection = camera.connect();
    QVERIFY(connection);
    source.delaySeconds = 3;
    QElapsedTimer timer;
    timer.start();
    // The source takes 3 s to answer and the caller allows 200 ms. The limit of 2500 ms below
    // leaves slack for a busy machine, yet stays under 3 s, so a read that waited for the answer
    // would fail.
    QCOMPARE(connection->property(camera.videoStream(), selectorClientCount, 200), std::nullopt);
    QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
    source.delaySeconds = 0;
}

void TestVcam::closingAConnectionStopsItsStreams()
{
    RecordingSource source;
    PublishedCamera camera(deviceUID, &source, nullptr);
    QVERIFY(camera.publish());
    const auto device = *Registry::find(QString(), QStringLiteral("Test Camera"));
    auto first = Connection::open(device);
    auto second = Connection::open(device);
    QVERIFY(first && second);
    QVERIFY(first->startSource(camera.videoStream(), [](const ReceivedFrame &) {}));
    QVERIFY(first->startSource(camera.videoStream(), [](const ReceivedFrame &) {})); // once per client
    QVERIFY(second->startSource(camera.videoStream(), [](const ReceivedFrame &) {}));
    // Three calls but two starts: the repeated start of the first client succeeds without reaching
    // the source again.
    QCOMPARE(source.startCount(), 2u);
    QVERIFY(second->stopStream(camera.videoStream()));
    QVERIFY(second->stopStream(camera.videoStream())); // not started any more: no second stop
    QCOMPARE(source.stopCount(), 1u);
    first.reset(); // a peer that goes away stops what it started
    // The provider learns of the closed connection asynchronously, so the count is polled here,
    // while stopStream() could be checked directly after it returned.
    QTRY_COMPARE_WITH_TIMEOUT(source.stopCount(), 2u, 5000);
    // The second client stopped first, so the stop at index 1 belongs to the client that started
    // first.
    QCOMPARE(source.stoppedClients()[1], source.startedClients()[0]);
}

void TestVcam::sinkFramesReachReadersUnchanged()
{
    RecordingSource video;
    RecordingSource sinkSource;
    PublishedCamera camera(deviceUID, &video, &sinkSource);
    QVERIFY(camera.publish());
    const auto device = camera.entry();

    auto reader = SourceReader::open(deviceUID, QString(), QStringLiteral(".Video"));
    QVERIFY(reader);
    auto producer = Connection::open(device);
    QString error;
    // Asks for a pool of four slots. The capacity is a separate limit on queued frames and stays
    // 1, so the other slots are there to be filled or held, not to lengthen the queue.
    auto sink = producer->startSink(camera.sinkStream(), 4, &error);
    QVERIFY2(sink, qPrintable(error));
    QCOMPARE(sink->capacity(), 1);
    QCOMPARE(sinkSource.startCount(), 1u);
    std::mutex mutex;
    std::vector<std::uint64_t> acknowledged;
    sink->setScheduledOutputHandler([&](std::uint64_t sequence, std::uint64_t) {
        std::lock_guard lock(mutex);
        acknowledged.push_back(sequence);
    });
    // Watches the reader, the one client that has started the video stream at this point.
    Forwarder forwarder(camera.provider, sinkSource.startedClients()[0], video.startedClients()[0]);
    forwarder.start();

    int fed = 0;
    auto feed = [&](std::uint8_t seed) -> std::uint64_t {
        auto slot = waitForSlot(*sink);
        if (!slot)
            return 0;
        fillPattern(*slot, seed);
        const std::uint64_t pts = hostTimeNanos();
        if (!sink->enqueue(*slot, pts))
            return 0;
        // Counts accepted frames only, including those fed again. Each is expected to be
        // acknowledged once, so the final comparison uses this number and not the ten loop rounds.
        ++fed;
        return pts;
    };
    std::uint64_t lastPts = 0;
    std::uint64_t lastHost = 0;
    for (int i = 0; i < 10; ++i) {
        // Seeds run 0, 13, 26 up to 117, so a frame left over from an earlier round fails the
        // pattern check.
        const auto seed = std::uint8_t(i * 13);
        std::uint64_t pts = feed(seed);
        QVERIFY2(pts, "no free sink slot within 10 s");
        auto frame = nextFed(*reader, forwarder, pts, [&] { return feed(seed); });
        QVERIFY2(frame, qPrintable(QStringLiteral("frame %1 never reached the reader").arg(i + 1)));
        QCOMPARE(frame->kind, FrameKind::app);
        QCOMPARE(frame->ptsNs, pts);
        QVERIFY(frame->ptsNs > lastPts);
        // The pts is taken before enqueueing and the host time when Forwarder sends the frame on,
        // so the host time cannot be the earlier one.
        QVERIFY(frame->hostNs >= lastHost && frame->hostNs >= pts);
        QCOMPARE(frame->width(), 64u);
        QVERIFY(hasPattern(*frame, std::uint8_t(i * 13)));
        QVERIFY(frame->intact());
        lastPts = frame->ptsNs;
        lastHost = frame->hostNs;
        // Gives the frame back before the next is fed; a reader that holds its limit is passed by.
        reader->release(*frame);
    }
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            std::lock_guard lock(mutex);
            return acknowledged.size();
        }(),
        std::size_t(fed), 5000);
    std::lock_guard lock(mutex);
    // Sequence numbers start at 1 and rise by one per accepted frame, so the acknowledgements read
    // 1, 2, 3 and so on, in order and without gaps.
    for (std::size_t i = 0; i < acknowledged.size(); ++i)
        QCOMPARE(acknowledged[i], i + 1);
}

void TestVcam::sinkQueueIsBoundedAndNeverWaits()
{
    RecordingSource sinkSource;
    PublishedCamera camera(deviceUID, nullptr, &sinkSource);
    QVERIFY(camera.publish());
    auto producer = camera.connect();
    // Three slots, capacity one. The test follows each slot: one gets queued, one is dropped by
    // the full queue and comes back, and the third has not been used yet.
    auto sink = producer->startSink(camera.sinkStream(), 3);
    QVERIFY(sink);
    auto first = sink->acquire();
    auto second = sink->acquire();
    QVERIFY(first && second);
    QVERIFY(sink->enqueue(*first, 1));
    QCOMPARE(sink->count(), 1);
    QVERIFY(!sink->enqueue(*second, 2)); // full: dropped, slot free again
    auto third = sink->acquire();
    auto fourth = sink->acquire();
    QVERIFY(third && fourth);
    QVERIFY(!sink->acquire()); // the queued one is the device's
    sink->recycle(*third);
    sink->recycle(*fourth);

    // Nothing consumes: a consume request ends empty after its bounded wait.
    std::atomic<int> emptyAnswers{0};
    std::optional<SinkFrame> taken;
    std::atomic<bool> done{false};
    camera.provider.consume(1, sinkSource.startedClients()[0], [&](std::optional<SinkFrame> frame, const QString &) {
        // This copy keeps the frame, and with it the slot, on the device's side after the
        // completion has returned.
        taken = frame;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QVERIFY(taken);
    QCOMPARE(taken->ptsNs, 1u);
    done = false;
    camera.provider.consume(1, sinkSource.startedClients()[0],
                            [&](std::optional<SinkFrame> frame, const QString &error) {
                                // An empty answer without an error means that no frame came in
                                // time, which is how it differs from the refusal tested next.
                                if (!frame && error.isEmpty())
                                    ++emptyAnswers;
                                done = true;
                            });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QCOMPARE(emptyAnswers.load(), 1);
    // A client that is not feeding the sink gets an error at once.
    done = false;
    camera.provider.consume(1, 999, [&](std::optional<SinkFrame> frame, const QString &error) {
        // QVERIFY returns from the lambda only. If it fails, done stays false and the wait below
        // fails too.
        QVERIFY(!frame);
        QVERIFY(!error.isEmpty());
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    camera.provider.notifyScheduledOutput(1, sinkSource.startedClients()[0], taken->sequence, 5);
    QTRY_COMPARE_WITH_TIMEOUT(sink->count(), 0, 5000);
    // The queue is empty again, yet two of the three slots can be acquired, because `taken` still
    // holds the third. Reporting the output makes room in the queue; dropping the frame frees the
    // slot.
    QVERIFY(sink->acquire() && sink->acquire());
    QVERIFY(!sink->acquire());
    taken.reset(); // the slot goes back to the producer
    QVERIFY(waitForSlot(*sink));
}

void TestVcam::stoppingTheSinkRejectsQueuedFrames()
{
    RecordingSource sinkSource;
    PublishedCamera camera(deviceUID, nullptr, &sinkSource);
    QVERIFY(camera.publish());
    auto producer = camera.connect();
    auto sink = producer->startSink(camera.sinkStream(), 2);
    QVERIFY(sink);
    auto slot = sink->acquire();
    // Nothing consumes this frame, so it is still queued when the stream stops.
    QVERIFY(sink->enqueue(*slot, 1));
    QVERIFY(producer->stopStream(camera.sinkStream()));
    QCOMPARE(sinkSource.stopCount(), 1u);
    // The old queue object outlives the stream but is closed, so it hands out no slots.
    QVERIFY(!sink->isOpen());
    QVERIFY(!sink->acquire());

    // A new start gets a fresh queue with its whole pool.
    auto again = producer->startSink(camera.sinkStream(), 2);
    QVERIFY(again);
    QCOMPARE(again->count(), 0);
    // Both slots are free, so the frame left in the stopped queue takes nothing from the new pool.
    QVERIFY(again->acquire() && again->acquire());
}

void TestVcam::readerThatKeepsFramesNeverStallsTheProducer()
{
    RecordingSource video;
    RecordingSource sinkSource;
    PublishedCamera camera(deviceUID, &video, &sinkSource);
    QVERIFY(camera.publish());
    const auto device = camera.entry();

    // This reader takes every frame and never gives one back.
    auto stuck = Connection::open(device);
    std::atomic<int> stuckFrames{0};
    QVERIFY(stuck->startSource(camera.videoStream(), [&](const ReceivedFrame &) { ++stuckFrames; }));
    auto reader = SourceReader::open(deviceUID, QString(), QStringLiteral(".Video"));
    QVERIFY(reader);

    auto producer = Connection::open(device);
    auto sink = producer->startSink(camera.sinkStream(), 3);
    QVERIFY(sink);
    // Index 1 is the reader, because the stuck connection started the video stream first. Changing
    // the order in which they are opened would make this watch the wrong client.
    Forwarder forwarder(camera.provider, sinkSource.startedClients()[0], video.startedClients()[1]);
    forwarder.start();

    auto feed = [&](std::uint8_t seed) -> std::uint64_t {
        // The stuck reader's frames are taken back after a while, so a slot
        // always comes free.
        auto slot = waitForSlot(*sink);
        if (!slot)
            return 0;
        fillPattern(*slot, seed);
        const std::uint64_t pts = hostTimeNanos();
        return sink->enqueue(*slot, pts) ? pts : 0;
    };
    int received = 0;
    for (int i = 0; i < 30; ++i) {
        std::uint64_t pts = feed(std::uint8_t(i));
        QVERIFY2(pts, "no free sink slot within 10 s");
        if (auto frame = nextFed(*reader, forwarder, pts, [&] { return feed(std::uint8_t(i)); })) {
            ++received;
            reader->release(*frame);
        }
    }
    // Each round must deliver to the healthy reader, if need be after feeding again, while the
    // stuck one holds on to its frames.
    QCOMPARE(received, 30);
    QVERIFY(stuckFrames > 0);
    QVERIFY(stuckFrames < 30); // passed by while it held its limit
}

void TestVcam::cardsStillReachAReaderAfterManyProducers()
{
    RecordingSource video;
    RecordingSource sinkSource;
    PublishedCamera camera(deviceUID, &video, &sinkSource);
    QVERIFY(camera.publish());
    const auto device = camera.entry();
    auto reader = SourceReader::open(deviceUID, QString(), QStringLiteral(".Video"));
    QVERIFY(reader);

    // Each producer brings a ring of its own; the card ring stays in use.
    for (int round = 0; round < 6; ++round) {
        // Sent at the start of a round, so the last card comes after five producers have come and
        // gone. It is received and released before the producer feeds, which makes the next frame
        // the producer's.
        camera.provider.sendCard(0, 0, FrameKind::placeholderCard, hostTimeNanos(), hostTimeNanos());
        auto card = reader->next(5000);
        QVERIFY2(card, qPrintable(QStringLiteral("no card after %1 producers").arg(round)));
        QCOMPARE(card->kind, FrameKind::placeholderCard);
        reader->release(*card);

        auto producer = Connection::open(device);
        QVERIFY(producer);
        auto sink = producer->startSink(camera.sinkStream(), 2);
        QVERIFY(sink);
        // Each round adds another client to the same source, so the newest one is asked for
        // instead of a fixed index.
        const ClientID client = sinkSource.lastStarted();
        // Destroyed at the end of the round before the sink and the producer's connection, being
        // declared after them.
        Forwarder forwarder(camera.provider, client);
        forwarder.start();
        auto slot = waitForSlot(*sink);
        QVERIFY2(slot, "no free sink slot within 10 s");
        fillPattern(*slot, std::uint8_t(round));
        QVERIFY(sink->enqueue(*slot, hostTimeNanos()));
        auto frame = reader->next(5000);
        QVERIFY2(frame, qPrintable(QStringLiteral("no frame from producer %1").arg(round + 1)));
        QCOMPARE(frame->kind, FrameKind::app);
        QVERIFY(hasPattern(*frame, std::uint8_t(round)));
        reader->release(*frame);
    }
}

void TestVcam::unpublishRemovesOnlyItsOwnEntry()
{
    {
        Provider provider(testDevice());
        QVERIFY(provider.publish());
        QVERIFY(QFile::exists(Registry::entryPath(deviceUID)));
        QVERIFY(QFile::exists(Registry::socketPath(deviceUID)));
    }
    QVERIFY(!QFile::exists(Registry::entryPath(deviceUID)));
    QVERIFY(!Registry::find(deviceUID, QString()));

    // A second instance took the name over: the first leaves it alone.
    auto older = std::make_unique<Provider>(testDevice());
    QVERIFY(older->publish());
    DeviceEntry taken = older->entry();
    // The parent is a running process other than this one. Nothing but the pid differs from the
    // published entry, and that is enough for the older provider to leave the file in place when
    // it goes.
    taken.pid = getppid();
    QVERIFY(Registry::write(taken));
    older.reset();
    QVERIFY(QFile::exists(Registry::entryPath(deviceUID)));
}

// Provides a QCoreApplication without a GUI, which suits a machine with no display. The moc output
// is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestVcam)
#include "tst_vcam.moc"
