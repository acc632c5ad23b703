/*
 * Tests the camera layer without camera hardware. Frame conversion is checked with hand-built YUYV
 * and NV12 buffers and a JPEG made on the spot, each compared with known colours. Streaming runs
 * on the synthetic camera, whose frames come from another thread and are collected under a mutex.
 * Device listing and watching run on temporary folders of ordinary files, so they mainly prove
 * what is turned away.
 */
#include "platform/camera/CameraWatcher.h"
#include "platform/camera/FrameConverter.h"
#include "platform/camera/SyntheticCamera.h"
#include "platform/camera/V4l2Backend.h"
#include "platform/camera/V4l2Camera.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/videodev2.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace quorvel;

namespace {

// One colour in both forms: the bytes written into a raw frame and the pixel expected back. In
// limited range luma runs from 16 to 235 and chroma is centred on 128, so grey 126 gives about
// 1.164 × (126 − 16) = 128.
struct Yuv {
    int y, u, v;
    QRgb rgb; // what BT.601 limited range means by it
};

// Black, white, red, green, blue and mid grey.
const Yuv patches[] = {
    {16, 128, 128, qRgb(0, 0, 0)},  {235, 128, 128, qRgb(255, 255, 255)}, {81, 90, 240, qRgb(255, 0, 0)},
    {145, 54, 34, qRgb(0, 255, 0)}, {41, 240, 110, qRgb(0, 0, 255)},      {126, 128, 128, qRgb(128, 128, 128)},
};
constexpr int patchCount = int(sizeof patches / sizeof patches[0]);
// The width must stay even, because both raw formats share one chroma pair between two
// neighbouring pixels, and the height must stay even for NV12, which also shares it between two
// rows. Blocks of 2 × 2 keep every shared pair within one patch, so no expected colour is a blend.
constexpr int patternWidth = 12; // 2 × 2 blocks, six across
constexpr int patternHeight = 4;

// Block (bx, by) shows patch (bx + by) % 6, so rows differ too.
const Yuv &patchAt(int x, int y)
{
    return patches[(x / 2 + y / 2) % patchCount];
}

// The stride is in bytes and must be at least 24, two for each of the 12 pixels. Four bytes Y U Y
// V carry two pixels, hence the step of 2 in x and the offset x * 2.
QByteArray yuyvPattern(int stride)
{
    // Padding keeps this filler, so a converter that ignores the stride and reads on into it
    // produces wrong colours.
    QByteArray data(stride * patternHeight, char(0x55));
    for (int y = 0; y < patternHeight; ++y)
        for (int x = 0; x < patternWidth; x += 2) {
            const Yuv &p = patchAt(x, y);
            char *out = data.data() + y * stride + x * 2;
            out[0] = char(p.y);
            out[1] = char(p.u);
            out[2] = char(p.y);
            out[3] = char(p.v);
        }
    return data;
}

// A full luma plane is followed by interleaved U and V at half height with the same stride. With
// stride 12 that is 48 bytes of luma and 24 of chroma, 72 in all.
QByteArray nv12Pattern(int stride)
{
    QByteArray data(stride * patternHeight * 3 / 2, char(0x55));
    for (int y = 0; y < patternHeight; ++y)
        for (int x = 0; x < patternWidth; ++x)
            data[y * stride + x] = char(patchAt(x, y).y);
    char *chroma = data.data() + stride * patternHeight;
    for (int y = 0; y < patternHeight; y += 2)
        for (int x = 0; x < patternWidth; x += 2) {
            // A pair serves two columns but takes two bytes, so the byte offset equals the even x:
            // pixels 4 and 5 find U at 4 and V at 5. Only the row is halved.
            chroma[(y / 2) * stride + x] = char(patchAt(x, y).u);
            chroma[(y / 2) * stride + x + 1] = char(patchAt(x, y).v);
        }
    return data;
}

// Compares each colour channel by itself and leaves alpha out, so callers that care about opacity
// check it separately.
bool near(QRgb actual, QRgb expected, int tolerance)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance
        && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

QString describe(QRgb colour)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(qRed(colour))
        .arg(qGreen(colour))
        .arg(qBlue(colour))
        .arg(qAlpha(colour));
}

} // namespace

class TestCameraDevices : public QObject {
    Q_OBJECT
private slots:
    void convertsRawFramesToBgra_data();
    void convertsRawFramesToBgra();
    void refusesFramesThatDoNotFit_data();
    void refusesFramesThatDoNotFit();
    void decodesMjpegFrames();
    void syntheticCameraStreamsAMovingPattern();
    void v4l2ListsOnlyCaptureNodes();
    void v4l2PutsRawModesBeforeCompressedOnes();
    void watcherReportsVideoNodesOnly();
};

// The padded rows use strides of 32 and 32 bytes for 24 and 12 bytes of content, so a stride
// derived from the width fails there while the tight rows still pass.
void TestCameraDevices::convertsRawFramesToBgra_data()
{
    QTest::addColumn<quint32>("pixelFormat");
    QTest::addColumn<int>("stride");
    QTest::newRow("YUYV, tight rows") << quint32(V4L2_PIX_FMT_YUYV) << patternWidth * 2;
    QTest::newRow("YUYV, padded rows") << quint32(V4L2_PIX_FMT_YUYV) << patternWidth * 2 + 8;
    QTest::newRow("NV12, tight rows") << quint32(V4L2_PIX_FMT_NV12) << patternWidth;
    QTest::newRow("NV12, padded rows") << quint32(V4L2_PIX_FMT_NV12) << patternWidth + 20;
}

void TestCameraDevices::convertsRawFramesToBgra()
{
    QFETCH(quint32, pixelFormat);
    QFETCH(int, stride);
    const QByteArray data = pixelFormat == V4L2_PIX_FMT_YUYV ? yuyvPattern(stride) : nv12Pattern(stride);
    const QImage image = FrameConverter::toBgra(pixelFormat, reinterpret_cast<const std::uint8_t *>(data.constData()),
                                                std::size_t(data.size()), patternWidth, patternHeight, stride);
    QCOMPARE(image.size(), QSize(patternWidth, patternHeight));
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < patternHeight; ++y)
        for (int x = 0; x < patternWidth; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The tolerance of 4 per channel allows for rounding in integer conversion; alpha has
            // to be exact, since raw frames carry none and the converter must fill it in.
            QVERIFY2(qAlpha(pixel) == 255 && near(pixel, patchAt(x, y).rgb, 4),
                     qPrintable(QStringLiteral("(%1, %2): %3, expected %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(describe(pixel), describe(patchAt(x, y).rgb))));
        }
    // BGRA in memory: blue first.
    const uchar *red = image.constScanLine(0) + 4 * 4; // block 2 of row 0 is red
    // Pixel 4 lies 16 bytes into the row. QRgb accessors hide the byte order, so the raw bytes are
    // read here: blue near 0, red near 255 and full alpha. This layout of the 32-bit format holds
    // on little-endian machines.
    QVERIFY(red[0] < 8 && red[2] > 247 && red[3] == 255);
}

// Each row spoils a frame in its own way, and all must give a null image. A 16 × 8 YUYV frame
// needs 8 rows of 32 bytes, 256 in all, but the first row of the table offers 224. NV12 of that
// size needs 128 + 64 = 192 bytes and gets only the 128 of luma.
void TestCameraDevices::refusesFramesThatDoNotFit_data()
{
    QTest::addColumn<quint32>("pixelFormat");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stride");
    QTest::newRow("YUYV one row short") << quint32(V4L2_PIX_FMT_YUYV) << 16 * 2 * 7 << 16 << 8 << 32;
    QTest::newRow("YUYV rows narrower than the width") << quint32(V4L2_PIX_FMT_YUYV) << 4096 << 16 << 8 << 16;
    QTest::newRow("NV12 without its chroma plane") << quint32(V4L2_PIX_FMT_NV12) << 16 * 8 << 16 << 8 << 16;
    // Here the buffer and stride would be large enough for the size, so the refusal has to come
    // from the format itself.
    QTest::newRow("unknown pixel format") << quint32(V4L2_PIX_FMT_RGB565) << 4096 << 16 << 8 << 32;
    QTest::newRow("no width") << quint32(V4L2_PIX_FMT_YUYV) << 4096 << 0 << 8 << 32;
    // The stride fits the width, but eight such rows need 1,600,000 bytes against the 4096 given.
    QTest::newRow("absurd size") << quint32(V4L2_PIX_FMT_YUYV) << 4096 << 100000 << 8 << 200000;
    QTest::newRow("MJPEG that is not a JPEG") << quint32(V4L2_PIX_FMT_MJPEG) << 4096 << 16 << 8 << 0;
}

void TestCameraDevices::refusesFramesThatDoNotFit()
{
    QFETCH(quint32, pixelFormat);
    QFETCH(int, bytes);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stride);
    const QByteArray data(bytes, char(0x42));
    const QImage image = FrameConverter::toBgra(pixelFormat, reinterpret_cast<const std::uint8_t *>(data.constData()),
                                                std::size_t(data.size()), width, height, stride);
    QVERIFY(image.isNull());
}

void TestCameraDevices::decodesMjpegFrames()
{
    // JPEG support in Qt is a plugin that may not be installed; without a writer there is no
    // sample to decode, so the test is skipped rather than failed.
    if (!QImageWriter::supportedImageFormats().contains("jpeg"))
        QSKIP("no JPEG writer to make a sample frame");
    // The left half is red and the right half blue, so swapped channels or a mirrored image would
    // show. The edge at x = 32 falls between JPEG blocks, and the sampled columns 12 and 52 lie 20
    // pixels from it, away from compression artefacts. The wider tolerance of 12 covers the lossy
    // coding.
    QImage source(64, 32, QImage::Format_RGB32);
    source.fill(qRgb(220, 30, 30));
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x)
            source.setPixel(x, y, qRgb(30, 30, 220));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(source.save(&buffer, "JPEG", 95));

    // A compressed frame has no fixed row length, so the stride is passed as 0 and must not be
    // taken as a reason to refuse.
    const QImage image
        = FrameConverter::toBgra(V4L2_PIX_FMT_MJPEG, reinterpret_cast<const std::uint8_t *>(jpeg.constData()),
                                 std::size_t(jpeg.size()), 64, 32, 0);
    QCOMPARE(image.size(), QSize(64, 32));
    QVERIFY2(near(image.pixel(12, 16), qRgb(220, 30, 30), 12), qPrintable(describe(image.pixel(12, 16))));
    QVERIFY2(near(image.pixel(52, 16), qRgb(30, 30, 220), 12), qPrintable(describe(image.pixel(52, 16))));
    QCOMPARE(qAlpha(image.pixel(52, 16)), 255);

    // A frame whose header names another size is not stretched into this one.
    QVERIFY(FrameConverter::toBgra(V4L2_PIX_FMT_MJPEG, reinterpret_cast<const std::uint8_t *>(jpeg.constData()),
                                   std::size_t(jpeg.size()), 128, 64, 0)
                .isNull());
}

void TestCameraDevices::syntheticCameraStreamsAMovingPattern()
{
    SyntheticCamera camera(QStringLiteral("synthetic"), QStringLiteral("Synthetic"));
    QVERIFY(camera.open(nullptr));
    QVERIFY(camera.isUsable());
    QCOMPARE(camera.formats().size(), size_t(1));
    const CameraFormat format = camera.formats().front();
    QCOMPARE(format.width, 1280);
    QCOMPARE(format.height, 720);
    QCOMPARE(format.topFrameRate(), 30.0);
    QVERIFY(!format.effectsSupported());

    // The mutex guards frames and onCallerThread, which the streaming callback writes while this
    // thread waits.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<QImage, double>> frames;
    // The callback only records which thread it ran on. The check is made later on the test's own
    // thread, because a failing QVERIFY merely returns from the function it stands in.
    bool onCallerThread = false;
    const auto caller = std::this_thread::get_id();
    QVERIFY(camera.setActiveFormat(format, 30.0, nullptr));
    QVERIFY(camera.startStreaming(
        [&](const QImage &frame, double time) {
            std::lock_guard lock(mutex);
            onCallerThread = onCallerThread || std::this_thread::get_id() == caller;
            frames.emplace_back(frame, time);
            arrived.notify_all();
        },
        nullptr));
    {
        std::unique_lock lock(mutex);
        // The predicate covers frames that arrived before the wait began as well as spurious
        // wake-ups. Three frames give two neighbouring pairs to compare below.
        QVERIFY(arrived.wait_for(lock, std::chrono::seconds(10), [&] { return frames.size() >= 3; }));
    }
    // The lock is released before this call: a callback in progress needs the mutex to finish, so
    // a stop that waits for it would otherwise hang.
    camera.stopStreaming();
    QVERIFY(!camera.isStreaming());
    std::size_t afterStop;
    {
        std::lock_guard lock(mutex);
        afterStop = frames.size();
    }
    // At 30 frames a second a frame is due about every 33 ms, so a stream still running would add
    // about three in this time.
    QTest::qWait(120);
    std::lock_guard lock(mutex);
    QCOMPARE(frames.size(), afterStop);
    QVERIFY(!onCallerThread);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        QCOMPARE(frames[i].first.size(), QSize(1280, 720));
        QCOMPARE(frames[i].first.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(qAlpha(frames[i].first.pixel(640, 100)), 255);
        if (i > 0) {
            // Times must rise strictly, and each picture must differ from the one before, which is
            // what makes the pattern a moving one.
            QVERIFY(frames[i].second > frames[i - 1].second);
            QVERIFY(frames[i].first != frames[i - 1].first);
        }
    }
}

void TestCameraDevices::v4l2ListsOnlyCaptureNodes()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // These are regular files, so even the ones with a proper video name are not devices and must
    // not be listed.
    for (const char *name : {"video0", "video1", "videoX", "media0"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A character device that is no camera.
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), folder.filePath(QStringLiteral("video2"))));

    V4l2Backend backend(folder.path());
    QVERIFY(backend.devices().empty());
    QVERIFY(!backend.deviceWithUniqueID(folder.filePath(QStringLiteral("video0"))));
    QVERIFY(!backend.deviceWithUniqueID(QString()));

    // /dev/null can be opened but answers no video requests, so open() has to fail at a later step
    // than a missing path does, and still give an error text.
    V4l2Camera notACamera(QStringLiteral("/dev/null"), QStringLiteral("null"), QStringLiteral("Null"));
    QString error;
    QVERIFY(!notACamera.open(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!notACamera.isUsable());

    V4l2Camera missing(folder.filePath(QStringLiteral("video9")), QStringLiteral("gone"), QStringLiteral("Gone"));
    QVERIFY(!missing.open(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!missing.startStreaming([](const QImage &, double) {}, &error));
}

void TestCameraDevices::v4l2PutsRawModesBeforeCompressedOnes()
{
    const auto mode = [](std::uint32_t pixelFormat, int width, int height) {
        CameraFormat format;
        format.pixelFormat = pixelFormat;
        format.width = width;
        format.height = height;
        format.frameRateRanges = {{30, 30}};
        return format;
    };
    // Raw modes move to the front while each group keeps its incoming order. YUYV 640 × 480
    // therefore stays ahead of NV12 1920 × 1080, which a sort by size would reverse.
    std::vector<CameraFormat> formats = {mode(V4L2_PIX_FMT_MJPEG, 1920, 1080), mode(V4L2_PIX_FMT_MJPEG, 1280, 720),
                                         mode(V4L2_PIX_FMT_YUYV, 640, 480), mode(V4L2_PIX_FMT_NV12, 1920, 1080)};
    V4l2Camera::orderFormats(formats);
    const std::vector<CameraFormat> expected
        = {mode(V4L2_PIX_FMT_YUYV, 640, 480), mode(V4L2_PIX_FMT_NV12, 1920, 1080), mode(V4L2_PIX_FMT_MJPEG, 1920, 1080),
           mode(V4L2_PIX_FMT_MJPEG, 1280, 720)};
    QVERIFY(formats == expected);
}

void TestCameraDevices::watcherReportsVideoNodesOnly()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    CameraWatcher watcher(folder.path());
    QVERIFY(watcher.isWatching());
    // The spy is connected before the folder is touched, and wait() runs the event loop through
    // which the watcher gets its news.
    QSignalSpy changed(&watcher, &CameraWatcher::camerasChanged);

    QFile camera(folder.filePath(QStringLiteral("video4")));
    QVERIFY(camera.open(QIODevice::WriteOnly));
    camera.close();
    QVERIFY(changed.wait(5000));

    changed.clear();
    for (const char *name : {"media0", "videoX", "video"}) {
        QFile other(folder.filePath(QLatin1String(name)));
        QVERIFY(other.open(QIODevice::WriteOnly));
    }
    // Here the timeout is the success: none of the three names is "video" followed by a number, so
    // no signal may come.
    QVERIFY(!changed.wait(200));

    // Unplugging counts as a change too, so removing the node must signal just as creating it did.
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("video4"))));
    QVERIFY(changed.wait(5000));

    // A folder that cannot be watched is reported through isWatching(), so callers have to ask.
    CameraWatcher nowhere(folder.filePath(QStringLiteral("missing")));
    QVERIFY(!nowhere.isWatching());
}

QTEST_GUILESS_MAIN(TestCameraDevices)
#include "tst_cameradevices.moc"
