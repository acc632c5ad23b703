/*
 * Checks how camera frames leave the device through bridges: the hand-over from the device source,
 * the worker that drops stale pictures, the loopback writer's choice of node, its output and its
 * recovery, and the counting of readers. The writer tests run against a fake that replaces the
 * system calls; a test changes nodes, errors or usage there, and the callbacks the writer
 * registered carry the change onward. Results come back through small recorders and the captured
 * log. These are guarded by mutexes and mostly polled, because work may finish on another thread.
 * The fake and the recorders are declared before the writer, so they outlive it.
 */
#include "tests/extension/BridgeTestFrames.h"
#include "tests/extension/ExtensionTestSupport.h"

#include "QuorvelExtension/ExtensionProvider.h"
#include "QuorvelExtension/QuorvelDeviceSource.h"
#include "QuorvelExtension/bridges/BridgeWorker.h"
#include "QuorvelExtension/bridges/ReaderCounter.h"
#include "QuorvelExtension/bridges/V4l2LoopbackWriter.h"
#include "platform/Clock.h"
#include "platform/loopback/DeviceIo.h"
#include "platform/vcam/Registry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PollFor.h"

#include <QElapsedTimer>
#include <QtTest>

#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// A kernel stand-in: a list of nodes with their driver and card; frames go
// into a pipe that a thread drains, so writes behave like a device's.
class FakeDeviceIo final : public DeviceIo {
public:
    struct Node {
        QString path;
        QString driver;
        QString card;
    };

    explicit FakeDeviceIo(std::vector<Node> nodes) : m_nodes(std::move(nodes))
    {
        // Without the pipe no write could succeed and the drain thread would have nothing to read,
        // so the whole test run is aborted here.
        if (pipe2(m_pipe, O_CLOEXEC) != 0)
            qFatal("no pipe");
        // Started in the constructor's body, when the members the thread uses have all been
        // constructed. It appends whatever each read returns, so m_bytes is one continuous stream
        // in which frame boundaries are not kept.
        m_drain = std::thread([this] {
            char buffer[65536];
            for (;;) {
                const ssize_t got = ::read(m_pipe[0], buffer, sizeof buffer);
                // Zero means the write end was closed and the pipe is empty, which is how the
                // destructor ends this loop. The mutex is taken only after the read, so a blocked
                // read holds up nobody.
                if (got <= 0)
                    return;
                std::lock_guard lock(m_mutex);
                m_bytes.append(buffer, got);
            }
        });
    }
    ~FakeDeviceIo() override
    {
        ::close(m_pipe[1]);
        // Joining works only because the write end is closed first: the thread then reads what is
        // left, sees the end of the pipe and returns. The read end must stay open until the thread
        // has finished with it.
        m_drain.join();
        ::close(m_pipe[0]);
    }

    QStringList videoNodes() override
    {
        std::lock_guard lock(m_mutex);
        QStringList paths;
        for (const Node &node : m_nodes)
            paths << node.path;
        return paths;
    }
    int open(const QString &path) override
    {
        std::lock_guard lock(m_mutex);
        for (const Node &node : m_nodes)
            if (node.path == path) {
                // Descriptors are plain counters starting at 100 and mean nothing to the kernel;
                // they are keys into m_open. The node is stored as a copy, so an open descriptor
                // keeps answering after setNodes() has taken its node off the list.
                const int fd = m_nextFd++;
                m_open[fd] = node;
                return fd;
            }
        return -ENOENT;
    }
    int ioctl(int fd, unsigned long request, void *argument) override
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_open.find(fd);
        if (found == m_open.end())
            return -EBADF;
        switch (request) {
        case VIDIOC_QUERYCAP: {
            auto *caps = static_cast<v4l2_capability *>(argument);
            *caps = {};
            // The structure was zeroed and at most size - 1 characters are copied, so a longer
            // name is cut but still ends in a null byte. Fields other than driver and card stay
            // zero.
            std::strncpy(reinterpret_cast<char *>(caps->driver), qPrintable(found->second.driver),
                         sizeof caps->driver - 1);
            std::strncpy(reinterpret_cast<char *>(caps->card), qPrintable(found->second.card), sizeof caps->card - 1);
            return 0;
        }
        case VIDIOC_S_FMT:
            // The request is stored as it came and nothing is adjusted, so a test sees exactly the
            // format the writer asked for, together with the path it asked on.
            formats.push_back({found->second.path, *static_cast<v4l2_format *>(argument)});
            return 0;
        case VIDIOC_S_PARM:
            return 0;
        case VIDIOC_SUBSCRIBE_EVENT:
            // Refusing the subscription is what sends the writer to its other way of counting, by
            // watching opens. The flag must therefore be set before the writer starts.
            return usageEvents ? 0 : -EINVAL;
        case VIDIOC_DQEVENT: {
            // An empty queue answers -ENOENT, as the kernel does for a descriptor that does not
            // block, so a caller can take events until this error tells it to stop.
            if (m_events.empty())
                return -ENOENT;
            auto *event = static_cast<v4l2_event *>(argument);
            *event = {};
            event->type = V4l2LoopbackWriter::clientUsageEvent;
            // The count travels in the first four bytes of the event's data. Events leave in the
            // order sendUsage() queued them.
            std::memcpy(event->u.data, &m_events.front(), sizeof(std::uint32_t));
            m_events.erase(m_events.begin());
            return 0;
        }
        default:
            return -EINVAL;
        }
    }
    long write(int fd, const void *data, std::size_t size) override
    {
        {
            std::lock_guard lock(m_mutex);
            const auto found = m_open.find(fd);
            if (found == m_open.end())
                return -EBADF;
            // Noted before the error check, so an attempt that fails is recorded too. An empty
            // list therefore proves that no write was even tried on an open descriptor.
            written.push_back(found->second.path);
            if (writeError != 0)
                return -writeError;
        }
        // The mutex is released by now, and has to be: a picture is far larger than a pipe holds,
        // so this write blocks until the drain thread makes room, and that thread needs the same
        // mutex to store what it has read.
        const auto *bytes = static_cast<const char *>(data);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t put = ::write(m_pipe[1], bytes + done, size - done);
            if (put < 0)
                return -errno;
            // A pipe may accept only part of the data, so the loop goes on from where the last
            // write ended. The caller sees either the full size or a negative error.
            done += std::size_t(put);
        }
        return long(size);
    }
    void close(int fd) override
    {
        std::lock_guard lock(m_mutex);
        m_open.erase(fd);
        ++closes;
    }
    void watchNodes(std::function<void()> changed) override
    {
        std::lock_guard lock(m_mutex);
        m_nodesChanged = std::move(changed);
    }
    void watchAccess(const QString &, std::function<void(bool)> access) override
    {
        std::lock_guard lock(m_mutex);
        m_access = std::move(access);
    }
    void watchEvents(int fd, std::function<void()> ready) override
    {
        std::lock_guard lock(m_mutex);
        // A negative descriptor ends the watch by storing an empty function, which sendUsage()
        // then skips.
        m_eventReady = fd >= 0 ? std::move(ready) : std::function<void()>();
    }

    // Test side.
    void setNodes(std::vector<Node> nodes)
    {
        // The callback is copied under the lock and called after it is released. It may come
        // straight back into videoNodes() or open(), which take the same mutex, and that mutex
        // cannot be locked twice by one thread. access() and sendUsage() follow the same pattern.
        std::function<void()> changed;
        {
            std::lock_guard lock(m_mutex);
            m_nodes = std::move(nodes);
            changed = m_nodesChanged;
        }
        if (changed)
            changed();
    }
    void access(bool opened)
    {
        std::function<void(bool)> access;
        {
            std::lock_guard lock(m_mutex);
            access = m_access;
        }
        if (access)
            access(opened);
    }
    void sendUsage(std::uint32_t count)
    {
        std::function<void()> ready;
        {
            std::lock_guard lock(m_mutex);
            m_events.push_back(count);
            ready = m_eventReady;
        }
        if (ready)
            ready();
    }
    QByteArray bytes()
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    int openCount()
    {
        std::lock_guard lock(m_mutex);
        return int(m_open.size());
    }
    // Returns a copy of a public field made under the lock, so a test can inspect it while the
    // writer goes on changing the original. For example, read(&FakeDeviceIo::formats) yields the
    // vector as it is at that moment.
    template<typename T> T read(T FakeDeviceIo::*member)
    {
        std::lock_guard lock(m_mutex);
        return this->*member;
    }
    void failWrites(int error)
    {
        std::lock_guard lock(m_mutex);
        writeError = error;
    }

    std::vector<std::pair<QString, v4l2_format>> formats;
    QStringList written;
    int closes = 0;
    int writeError = 0;
    bool usageEvents = false;

private:
    std::mutex m_mutex;
    std::vector<Node> m_nodes;
    std::map<int, Node> m_open;
    int m_nextFd = 100;
    int m_pipe[2] = {-1, -1};
    std::thread m_drain;
    QByteArray m_bytes;
    std::vector<std::uint32_t> m_events;
    std::function<void()> m_nodesChanged;
    std::function<void(bool)> m_access;
    std::function<void()> m_eventReady;
};

const FakeDeviceIo::Node loopbackNode{QStringLiteral("/dev/video4"), QStringLiteral("v4l2 loopback"),
                                      QStringLiteral("Quorvel")};

// The loopback states a writer reports, in order.
struct LoopbackStates {
    std::mutex mutex;
    QStringList seen;
    V4l2LoopbackWriter::StateChange change()
    {
        return [this](vcam::BridgeState::Loopback state, const QString &node) {
            // The state's numeric value picks the name, so this list must keep the order of the
            // enum. A node is added after a space, giving "writing /dev/video4"; without one the
            // name stands alone.
            const char *names[] = {"off", "missing", "refused", "writing"};
            std::lock_guard lock(mutex);
            seen << QString::fromLatin1(names[int(state)]) + (node.isEmpty() ? QString() : u' ' + node);
        };
    }
    QStringList value()
    {
        std::lock_guard lock(mutex);
        return seen;
    }
};

// BT.601, limited range: what the loopback's readers are told.
void expectedYuv(int r, int g, int b, int yuv[3])
{
    // For red 220, green 180, blue 40 this gives Y = 16 + 56.54 + 90.72 + 3.92 = 167.18, so 167;
    // Cb is 60.62, so 61; Cr is about 155.5. Rounding can fall either way there, which is one
    // reason the comparison allows a small difference.
    yuv[0] = int(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
    yuv[1] = int(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
    yuv[2] = int(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
}

// Keeps a running sum of the writer's start and stop calls. Each call moves it by one, so a jump
// from two readers to none needs two calls with false.
struct Clients {
    std::mutex mutex;
    int count = 0;
    FrameBridge::ClientChange change()
    {
        return [this](bool started) {
            std::lock_guard lock(mutex);
            count += started ? 1 : -1;
        };
    }
    int value()
    {
        std::lock_guard lock(mutex);
        return count;
    }
};

// Remembers what the device handed over.
class RecordingBridge final : public FrameBridge {
public:
    struct Seen {
        int card;
        std::uint8_t firstByte;
        int width;
        bool leased;
    };
    void start() override { }
    void stop() override { }
    void offer(const BridgeFrame &frame) override
    {
        std::lock_guard lock(m_mutex);
        // Only a few values are copied out, so the record does not hold on to the frame's memory.
        // A frame without pixels is noted with a first byte of 0, and `leased` tells whether the
        // frame carried something in `keep`.
        m_seen.push_back({frame.card, frame.pixels ? frame.pixels[0] : std::uint8_t(0), frame.width, bool(frame.keep)});
    }
    std::vector<Seen> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

// Counts lines that hold the text anywhere, not just at their beginning; a line with two matches
// still counts once.
int countLines(const QStringList &lines, const QString &start)
{
    int count = 0;
    for (const QString &line : lines)
        count += line.contains(start) ? 1 : 0;
    return count;
}

} // namespace

class TestBridges : public QObject {
    Q_OBJECT
private slots:
    void deviceHandsCardsAndFramesToBridges();
    void slowBridgeKeepsOnlyTheNewestPicture();

    void loopbackWritesTheChosenFormat_data();
    void loopbackWritesTheChosenFormat();
    void loopbackNeverWritesAnotherNode_data();
    void loopbackNeverWritesAnotherNode();
    void missingLoopbackSaysSoOnceAndWatches();
    void writeErrorStopsWithOneLineAndLooksAgain();
    void usageEventsCountReaders();
    void openedNodeCountsReaderAfterProbeTime();

    void readerCounting_data();
    void readerCounting();
};

// Follows both kinds of picture to a bridge. With no producer the device must send its placeholder
// card, and once a producer feeds the sink stream its frames must arrive, marked as application
// frames. After removal the bridge must stay silent.
void TestBridges::deviceHandsCardsAndFramesToBridges()
{
    RuntimeFolder runtime;
    QuorvelDeviceSource device(cameraIdentity::deviceName);
    QVERIFY(device.publish());
    RecordingBridge bridge;
    device.addBridge(&bridge);
    // A bridge's consumer is a reading client like any other.
    device.sourceStreamStarted();
    QCOMPARE(device.sourceClientCount(), 1L);
    const auto cards = [](const std::vector<RecordingBridge::Seen> &seen) {
        return std::count_if(seen.begin(), seen.end(), [](const auto &s) {
            return s.card == int(QuorvelDeviceSource::placeholderCard) && s.width == cameraIdentity::frameWidth;
        });
    };
    // Three cards rather than one show that the device repeats the placeholder instead of sending
    // it a single time.
    QVERIFY(cards(pollUntil([&] { return bridge.seen(); }, [&](const auto &seen) { return cards(seen) >= 3; })) >= 3);

    const auto entry = vcam::Registry::find(cameraIdentity::deviceID, QString());
    QVERIFY(entry);
    // The test now plays the producing application: it finds the published device in the registry,
    // connects to it and feeds its second stream. The byte 77 marks the picture so it can be
    // recognised at the bridge.
    auto producer = vcam::Connection::open(*entry);
    QVERIFY(producer);
    auto sink = producer->startSink(entry->streams[1].objectID, 4);
    QVERIFY(sink);
    QVERIFY(feed(*sink, 77, hostTimeNanos()));
    const auto fed = [](const std::vector<RecordingBridge::Seen> &seen) {
        return std::any_of(seen.begin(), seen.end(), [](const auto &s) {
            return s.card == BridgeFrame::applicationFrame && s.firstByte == 77 && s.leased;
        });
    };
    QVERIFY(fed(pollUntil([&] { return bridge.seen(); }, fed)));
    device.removeBridge(&bridge);
    device.sourceStreamStopped();
    // The producer's sink is still open, so the next feed does send a picture, marked 78. An
    // unchanged count after the wait shows that the removed bridge no longer receives any.
    const std::size_t before = bridge.seen().size();
    QVERIFY(feed(*sink, 78, hostTimeNanos()));
    QTest::qWait(200);
    QCOMPARE(bridge.seen().size(), before);
}

void TestBridges::slowBridgeKeepsOnlyTheNewestPicture()
{
    std::mutex mutex;
    std::vector<std::uint64_t> handled;
    // At 100 ms a picture the handler is much slower than the loop of offers, so pictures pile up
    // and the worker has to discard some. The timestamps 1 to 10 tell which ones got through.
    BridgeWorker worker([&](const BridgeFrame &frame) {
        QThread::msleep(100);
        std::lock_guard lock(mutex);
        handled.push_back(frame.ptsNs);
    });
    // Offering never waits for the handler.
    QElapsedTimer timer;
    timer.start();
    for (std::uint64_t i = 1; i <= 10; ++i) {
        BridgeFrame frame;
        frame.ptsNs = i;
        worker.offer(frame);
    }
    // Waiting for the handler would take a second; even a loaded machine offers faster.
    const qint64 offering = timer.elapsed();
    QVERIFY2(offering < 500, qPrintable(QString::number(offering)));
    const auto last = [&] {
        std::lock_guard lock(mutex);
        return handled.empty() ? 0 : handled.back();
    };
    // Picture 10 is the last one offered and must never be dropped, whatever happens to those
    // before it.
    QCOMPARE(pollFor(last, std::uint64_t(10)), std::uint64_t(10));
    // The lock is taken after flush(), not before: the handler needs the same mutex to record its
    // picture, so holding it earlier would stall one that is still running.
    worker.flush();
    std::lock_guard lock(mutex);
    // The first picture and the newest, and one more per 100 ms the offers took.
    QVERIFY2(handled.size() <= std::size_t(2 + offering / 100), qPrintable(QString::number(handled.size())));
    // Each offer ends up either handled or dropped. If the offers took 3 ms, the limit above is 2
    // + 0 pictures, and two handled ones leave eight dropped.
    QCOMPARE(worker.dropped(), std::uint64_t(10 - handled.size()));
}

void TestBridges::loopbackWritesTheChosenFormat_data()
{
    QTest::addColumn<bool>("nv12");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("YUYV 1280x720") << false << 1280 << 720;
    QTest::newRow("YUYV 1920x1080") << false << 1920 << 1080;
    QTest::newRow("NV12 1280x720") << true << 1280 << 720;
    QTest::newRow("NV12 1920x1080") << true << 1920 << 1080;
}

void TestBridges::loopbackWritesTheChosenFormat()
{
    QFETCH(bool, nv12);
    QFETCH(int, width);
    QFETCH(int, height);
    // The webcam comes first in the list, so a writer that simply took the first node would fail
    // the path checks below.
    FakeDeviceIo io(
        {{QStringLiteral("/dev/video0"), QStringLiteral("uvcvideo"), QStringLiteral("Webcam")}, loopbackNode});
    Clients clients;
    V4l2LoopbackWriter::Options options;
    options.format = {nv12 ? BridgeFormat::Pixels::nv12 : BridgeFormat::Pixels::yuy2, width, height};
    options.alwaysReading = true;
    V4l2LoopbackWriter writer(io, options, clients.change());
    writer.start();
    QVERIFY(writer.isWriting());
    QCOMPARE(writer.nodePath(), loopbackNode.path);
    QCOMPARE(clients.value(), 1); // "always": one permanent reader

    const auto formats = io.read(&FakeDeviceIo::formats);
    QCOMPARE(formats.size(), std::size_t(1));
    const v4l2_pix_format &pix = formats[0].second.fmt.pix;
    QCOMPARE(formats[0].first, loopbackNode.path);
    QCOMPARE(formats[0].second.type, std::uint32_t(V4L2_BUF_TYPE_VIDEO_OUTPUT));
    QCOMPARE(int(pix.width), width);
    QCOMPARE(int(pix.height), height);
    QCOMPARE(pix.pixelformat, nv12 ? std::uint32_t(V4L2_PIX_FMT_NV12) : std::uint32_t(V4L2_PIX_FMT_YUYV));
    QCOMPARE(pix.field, std::uint32_t(V4L2_FIELD_NONE));
    // NV12 has a full brightness plane and a half-size colour plane, 1.5 bytes a pixel: 1382400
    // bytes at 1280x720. YUYV needs 2 bytes a pixel, 1843200. A line is counted in the brightness
    // plane for NV12, hence width and not width * 1.5.
    const int frameBytes = nv12 ? width * height * 3 / 2 : width * height * 2;
    QCOMPARE(int(pix.sizeimage), frameBytes);
    QCOMPARE(int(pix.bytesperline), nv12 ? width : width * 2);
    // The colours are said, not left to readers' guesses by size.
    QCOMPARE(pix.colorspace, std::uint32_t(V4L2_COLORSPACE_SRGB));
    QCOMPARE(pix.xfer_func, std::uint32_t(V4L2_XFER_FUNC_SRGB));
    QCOMPARE(pix.ycbcr_enc, std::uint32_t(V4L2_YCBCR_ENC_601));
    QCOMPARE(pix.quantization, std::uint32_t(V4L2_QUANTIZATION_LIM_RANGE));

    const int r = 220, g = 180, b = 40;
    // The channels go in as blue, green, red, the reverse of the order expectedYuv() takes.
    Picture picture{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)};
    writer.offer(picture.frame());
    // The black picture that announces the node, then the frame.
    const QByteArray bytes
        = pollUntil([&] { return io.bytes(); }, [&](const QByteArray &got) { return got.size() >= 2 * frameBytes; });
    QCOMPARE(bytes.size(), 2 * frameBytes);
    const auto *black = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    // The first byte is a brightness value in both formats, and in limited range black is 16, not
    // 0.
    QCOMPARE(black[0], std::uint8_t(16));
    const auto *frame = black + frameBytes;
    int want[3];
    expectedYuv(r, g, b, want);
    // A pixel in the middle of the picture.
    const int x = width / 2;
    const int y = height / 3;
    int got[3];
    if (nv12) {
        got[0] = frame[y * width + x];
        // The colour plane follows the brightness plane and has one Cb, Cr pair for each 2x2
        // block. At 1280x720 the pixel is (640, 240), so the pair lies at 921600 + 120 * 1280 +
        // 640 = 1075840.
        const std::uint8_t *uv = frame + width * height + (y / 2) * width + (x / 2) * 2;
        got[1] = uv[0];
        got[2] = uv[1];
    } else {
        // Four bytes, Y0 Cb Y1 Cr, describe two neighbouring pixels. For (640, 240) the group
        // starts at 240 * 2560 + 320 * 4 = 615680; x is even in these sizes, so byte 0 is its own
        // brightness.
        const std::uint8_t *pair = frame + y * width * 2 + (x / 2) * 4;
        got[0] = pair[0];
        got[1] = pair[1];
        got[2] = pair[3];
    }
    for (int i = 0; i < 3; ++i)
        QVERIFY2(std::abs(got[i] - want[i]) <= 2,
                 qPrintable(QStringLiteral("channel %1: %2, expected %3").arg(i).arg(got[i]).arg(want[i])));
    // Stopping must also take back the permanent reader and close the node, or the device would go
    // on believing that somebody is watching.
    writer.stop();
    QCOMPARE(clients.value(), 0);
    QCOMPARE(io.openCount(), 0);
}

void TestBridges::loopbackNeverWritesAnotherNode_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("devicePath");
    QTest::newRow("a camera labelled Quorvel") << "uvcvideo"
                                               << "Quorvel" << QString();
    QTest::newRow("a loopback with another label") << "v4l2 loopback"
                                                   << "OBS Virtual Camera" << QString();
    // Naming a path does not lift the driver check: this row gives the camera's path as an option
    // and still expects a refusal.
    QTest::newRow("a camera named on the command line") << "uvcvideo"
                                                        << "Webcam"
                                                        << "/dev/video2";
}

void TestBridges::loopbackNeverWritesAnotherNode()
{
    QFETCH(QString, driver);
    QFETCH(QString, card);
    QFETCH(QString, devicePath);
    LogCapture log;
    FakeDeviceIo io({{QStringLiteral("/dev/video2"), driver, card}});
    Clients clients;
    V4l2LoopbackWriter::Options options;
    options.devicePath = devicePath;
    options.alwaysReading = true;
    V4l2LoopbackWriter writer(io, options, clients.change());
    writer.start();
    writer.offer(Picture(1, 2, 3).frame());
    QVERIFY(!writer.isWriting());
    QVERIFY(io.read(&FakeDeviceIo::written).isEmpty());
    QVERIFY(io.read(&FakeDeviceIo::formats).empty());
    // A descriptor opened just to query the driver has to be closed again when the node is turned
    // down. The permanent reader must not be reported either, since no node is held.
    QCOMPARE(io.openCount(), 0);
    QCOMPARE(clients.value(), 0);
    QCOMPARE(log.lines().size(), 1);
    if (!devicePath.isEmpty())
        QVERIFY(log.lines()[0].contains(QStringLiteral("/dev/video2 is not a v4l2loopback device")));
}

void TestBridges::missingLoopbackSaysSoOnceAndWatches()
{
    LogCapture log;
    FakeDeviceIo io({});
    Clients clients;
    LoopbackStates states;
    V4l2LoopbackWriter writer(io, {}, clients.change(), states.change());
    writer.start();
    QCOMPARE(states.value(), QStringList{QStringLiteral("missing")});
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines()[0].endsWith(V4l2LoopbackWriter::missingMessage));
    // Another node that is no loopback: still quiet.
    io.setNodes({{QStringLiteral("/dev/video0"), QStringLiteral("uvcvideo"), QStringLiteral("Webcam")}});
    // Waits 300 ms longer than the rescan delay, so a rescan put off by that delay has had time to
    // run before the log is checked.
    QTest::qWait(int(V4l2LoopbackWriter::rescanDelaySeconds * 1000) + 300);
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(!writer.isWriting());
    // The module is loaded: the node appears and is taken.
    io.setNodes({loopbackNode});
    QVERIFY(pollFor([&] { return writer.isWriting(); }, true));
    // Counts by text, so whatever is logged when the node is taken does not disturb the check.
    QCOMPARE(countLines(log.lines(), QStringLiteral("No v4l2loopback device")), 1);
    // What the device publishes follows: the node written, then "off".
    QCOMPARE(states.value(), (QStringList{QStringLiteral("missing"), QStringLiteral("writing /dev/video4")}));
    writer.stop();
    QCOMPARE(states.value().last(), QStringLiteral("off"));
}

void TestBridges::writeErrorStopsWithOneLineAndLooksAgain()
{
    LogCapture log;
    FakeDeviceIo io({loopbackNode});
    Clients clients;
    V4l2LoopbackWriter::Options options;
    options.alwaysReading = true;
    LoopbackStates states;
    V4l2LoopbackWriter writer(io, options, clients.change(), states.change());
    writer.start();
    QVERIFY(writer.isWriting());
    const int linesBefore = int(log.lines().size());
    // The module is unloaded mid-stream.
    io.failWrites(ENODEV);
    // The node has to vanish as well. Were it still listed, open() would succeed and the writer
    // could take it again before the checks below.
    io.setNodes({});
    Picture picture(10, 20, 30);
    writer.offer(picture.frame());
    QVERIFY(pollFor([&] { return writer.nodePath(); }, QString()).isEmpty());
    QCOMPARE(clients.value(), 0);
    QCOMPARE(io.openCount(), 0);
    // With no node held, a further picture must be ignored quietly; the wait gives a second log
    // line time to show up.
    writer.offer(picture.frame());
    QTest::qWait(200);
    const QStringList lines = log.lines().mid(linesBefore);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QStringLiteral("Stopped writing the camera to /dev/video4")), qPrintable(lines[0]));
    // It comes back: the writer takes it again.
    io.failWrites(0);
    io.setNodes({loopbackNode});
    QVERIFY(pollFor([&] { return writer.isWriting(); }, true));
    QCOMPARE(pollFor([&] { return clients.value(); }, 1), 1);
    // The list is compared whole: losing the node is reported as "missing", without an "off" in
    // between, as "off" belongs to stop().
    QCOMPARE(states.value(),
             (QStringList{QStringLiteral("writing /dev/video4"), QStringLiteral("missing"),
                          QStringLiteral("writing /dev/video4")}));
}

void TestBridges::usageEventsCountReaders()
{
    FakeDeviceIo io({loopbackNode});
    io.usageEvents = true;
    Clients clients;
    V4l2LoopbackWriter writer(io, {}, clients.change());
    writer.start();
    QVERIFY(writer.isWriting());
    QCOMPARE(clients.value(), 0);
    io.sendUsage(1);
    QCOMPARE(pollFor([&] { return clients.value(); }, 1), 1);
    // An event carries the total number of readers, not a change. Going from 1 to 2 is one more
    // start, and the 0 sent afterwards must produce two stops.
    io.sendUsage(2);
    QCOMPARE(pollFor([&] { return clients.value(); }, 2), 2);
    io.sendUsage(0);
    QCOMPARE(pollFor([&] { return clients.value(); }, 0), 0);
}

void TestBridges::openedNodeCountsReaderAfterProbeTime()
{
    FakeDeviceIo io({loopbackNode});
    Clients clients;
    V4l2LoopbackWriter writer(io, {}, clients.change());
    writer.start();
    QVERIFY(writer.isWriting());
    // Without usage events the writer watches opens; its own open is not one.
    QCOMPARE(clients.value(), 0);
    const QElapsedTimer since = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    io.access(true);
    QCOMPARE(pollFor([&] { return clients.value(); }, 1), 1);
    // The timer starts before the open is reported, so it covers the whole probe time of two
    // seconds. The 100 ms of slack allows for a timer that fires slightly early.
    QVERIFY(since.elapsed() >= 1900);
    io.access(false);
    QCOMPARE(pollFor([&] { return clients.value(); }, 0), 0);
}

void TestBridges::readerCounting_data()
{
    // Events: "o" open, "c" close, "t" just time passing, each at a second
    // mark; `counts` is the reader count after each event.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("counts");
    // The open lasts 0.3 s, less than the two seconds needed, so it is never counted, not even
    // later.
    QTest::newRow("a probe") << "o0 c0.3 t5"
                             << "0 0 0";
    QTest::newRow("a reader") << "o0 t1.9 t2 c10 t12"
                              << "0 0 1 0 0";
    // The close at 1.2 must cancel the newest open, from second 1. Then the open from 0 is old
    // enough at 2.1 and counts; had the oldest been cancelled, the count there would still be 0.
    QTest::newRow("a probe while a reader waits") << "o0 o1 c1.2 t2.1 c5"
                                                  << "0 0 0 1 0";
    QTest::newRow("two readers") << "o0 o0.5 t2.6 c3 c4"
                                 << "0 0 2 1 0";
    // The close at 4.1 cancels the open from 4, which is still waiting, and leaves the counted
    // reader alone. Only the close at 8, with nothing waiting, takes that reader away.
    QTest::newRow("a reader and a later probe") << "o0 t3 o4 c4.1 t7 c8"
                                                << "0 1 1 1 1 0";
    // The stray close is ignored and not held against the next open, which counts once it is
    // exactly two seconds old.
    QTest::newRow("a close without an open") << "c0 o1 t3"
                                             << "0 0 1";
    QTest::newRow("an open of exactly 2 s") << "o0 t2"
                                            << "0 1";
}

void TestBridges::readerCounting()
{
    QFETCH(QString, events);
    QFETCH(QString, counts);
    const QStringList steps = events.split(u' ');
    const QStringList expected = counts.split(u' ');
    QCOMPARE(steps.size(), expected.size());
    ReaderCounter counter;
    for (int i = 0; i < steps.size(); ++i) {
        const QChar kind = steps[i][0];
        // ReaderCounter is handed its times in nanoseconds, so no row has to wait for real
        // seconds. Rounding instead of cutting off keeps a mark such as 0.3 at exactly 300000000.
        const auto at = std::uint64_t(std::llround(steps[i].mid(1).toDouble() * 1e9));
        if (kind == u'o')
            counter.opened(at);
        else if (kind == u'c')
            counter.closed(at);
        else
            counter.advance(at);
        QVERIFY2(counter.readers() == expected[i].toInt(),
                 qPrintable(QStringLiteral("after %1: %2 readers").arg(steps[i]).arg(counter.readers())));
    }
}

// The class with Q_OBJECT is defined in this source file, so its generated meta-object code is
// included below, where the class is visible.
QTEST_MAIN(TestBridges)
#include "tst_bridges.moc"
