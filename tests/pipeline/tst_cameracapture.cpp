/*
 * Drives CameraCapture over synthetic cameras and checks which mode it picks, what it reports and
 * how it starts, stops and goes away. Calls such as start only queue work on the session queue, so
 * a test calls settle before it looks at the result. Reports reach the Recorder from the session
 * and video queues, under its mutex, and are compared there along with the counters of the
 * synthetic device. Frames come in their own time on the video queue and are awaited with a time
 * limit. The tests of mode choice call static functions and need no camera.
 */
#include "Quorvel/pipeline/CameraCapture.h"
#include "Quorvel/pipeline/VirtualCameraIdentity.h"
#include "platform/Clock.h"
#include "platform/camera/SyntheticCameraBackend.h"
#include "platform/camera/V4l2Camera.h"

#include <QtTest>

#include <linux/videodev2.h>

#include <future>
#include <mutex>
#include <thread>

using namespace quorvel;

using Formats = std::vector<CameraFormat>;
// Needed to put a list of formats into a test table. It stands at global scope because the macro
// specialises a global template.
Q_DECLARE_METATYPE(Formats)

namespace {

const QString cameraID = QStringLiteral("usb-Desk_Camera-video-index0");
// Also turns up in an expected error, "Can't use Desk Camera".
const QString cameraName = QStringLiteral("Desk Camera");

// By default a mode supports no effects and is raw YUYV, so a row spells out only what it is
// about. Rates are pairs of lowest and highest frames per second.
CameraFormat mode(int width, int height, std::vector<FrameRateRange> rates, bool portrait = false,
                  bool studioLight = false, std::uint32_t pixelFormat = V4L2_PIX_FMT_YUYV)
{
    CameraFormat format;
    format.width = width;
    format.height = height;
    format.pixelFormat = pixelFormat;
    format.frameRateRanges = std::move(rates);
    format.portraitEffectSupported = portrait;
    format.studioLightSupported = studioLight;
    return format;
}

// The current queue is null on a thread that isn't running queue work, the test's own for example.
// It is checked first, and the answer is then false.
bool onQueue(const char *label)
{
    return SerialQueue::current() && SerialQueue::current()->label() == QLatin1String(label);
}

// Everything a capture reports, and whether each report came on its queue.
struct Recorder {
    // Guards all the fields below: two queues write them while the test thread reads.
    std::mutex mutex;
    QStringList errors;
    QList<QPair<QString, bool>> modes;
    std::vector<CameraFrame> frames;
    // Stays true once a single report came on the wrong queue, so one check at the end covers the
    // whole run.
    bool offQueue = false;

    // The callbacks hold a bare pointer to this recorder, so it has to outlive the capture or at
    // least its last callback.
    void attach(CameraCapture &capture)
    {
        capture.setOnError([this](const QString &message) {
            std::lock_guard lock(mutex);
            errors << message;
            offQueue = offQueue || !onQueue("quorvel.session");
        });
        capture.setOnFormatChosen([this](const QString &text, bool effects) {
            std::lock_guard lock(mutex);
            modes << qMakePair(text, effects);
            offQueue = offQueue || !onQueue("quorvel.session");
        });
        capture.setOnFrame([this](const CameraFrame &frame) {
            std::lock_guard lock(mutex);
            frames.push_back(frame);
            offQueue = offQueue || !onQueue("quorvel.video");
        });
    }
    std::size_t frameCount()
    {
        std::lock_guard lock(mutex);
        return frames.size();
    }
    // Returns a copy made under the lock, so the caller can compare it while reports go on
    // arriving.
    QStringList errorList()
    {
        std::lock_guard lock(mutex);
        return errors;
    }
    QList<QPair<QString, bool>> modeList()
    {
        std::lock_guard lock(mutex);
        return modes;
    }
};

// Waits until the capture has done everything asked of it so far.
void settle(CameraCapture &capture)
{
    // Tasks on this queue run one after another in order, so the empty one returns only when the
    // earlier ones are done. Frames on the video queue are not covered; tests that need those
    // drain videoQueue as well.
    capture.sessionQueue().sync([] {});
}

// A capture over synthetic cameras, with its reports recorded.
struct Rig {
    std::shared_ptr<SyntheticCameraBackend> backend = std::make_shared<SyntheticCameraBackend>();
    std::unique_ptr<CameraCapture> capture;
    // As the last member this would be destroyed first, while the capture could still report to
    // it. The destructor therefore resets the capture by hand.
    Recorder recorder;

    // The behaviour is handed over when the camera is added, so it must be complete by then.
    // Without a camera the backend starts empty, for tests that plug one in later.
    explicit Rig(bool withCamera = true, const SyntheticCameraBehaviour &behaviour = {})
    {
        if (withCamera)
            backend->addCamera(cameraID, cameraName, behaviour);
        capture = std::make_unique<CameraCapture>(backend);
        // Attached before any start, so no report is missed.
        recorder.attach(*capture);
    }
    ~Rig() { capture.reset(); } // before the recorder it reports to
    // Gives the newest device for the id. A test that needs the one from before a reopening has to
    // keep its pointer beforehand.
    std::shared_ptr<SyntheticCamera> device(const QString &id = cameraID) const { return backend->lastDevice(id); }
};

} // namespace

// Qt Test runs these slots in the order they are declared, but each builds what it needs, so none
// depends on an earlier one.
class TestCameraCapture : public QObject {
    Q_OBJECT
private slots:
    void choosesTheEffectFreeMode_data();
    void choosesTheEffectFreeMode();
    void choosesTheStandardMode_data();
    void choosesTheStandardMode();
    void rawModesWinTiesAgainstMjpeg();

    void startDeliversFramesOnTheVideoQueue();
    void startWithTheOpenCameraOnlyStartsTheSession();
    void startFailuresAreReported_data();
    void startFailuresAreReported();
    void startAfterAFailureConfiguresAgain();
    void aCameraPluggedInAgainIsOpenedAfresh_data();
    void aCameraPluggedInAgainIsOpenedAfresh();
    void reportsTheChosenMode_data();
    void reportsTheChosenMode();
    void reconfigureAppliesTheSettingAndKeepsRunning();
    void reconfigureWithoutACameraOrStoppedStartsNothing();
    void switchingCamerasWhileRunningKeepsRunning();
    void aLateFrameReplacesTheWaitingOne();

    void cameraListLeavesOutOurOwnCamera();

    void workQueuedBeforeDestructionDoesNothing();
    void destructionStopsTheCameraAndTheCallbacks();
};

// The column "chosen" is an index into the row's formats, with -1 for no candidate. Modes with
// Portrait or Studio Light are left out, as are those that are too narrow or too slow. Among the
// rest the size nearest 1920 × 1080 wins, and of equals the first.
void TestCameraCapture::choosesTheEffectFreeMode_data()
{
    QTest::addColumn<Formats>("formats");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("fixedAt30");

    QTest::newRow("1080p30 beats 720p60")
        << Formats{mode(1920, 1080, {{1, 30}}), mode(1280, 720, {{1, 60}})} << 0 << true;
    QTest::newRow("1080p25 beats 720p30")
        << Formats{mode(1920, 1080, {{1, 25}}), mode(1280, 720, {{1, 30}})} << 0 << false;
    // 3840 × 2160 is 1920 columns away from 1920 × 1080, and 1280 × 720 only 640, so the smaller
    // mode wins.
    QTest::newRow("closest size wins") << Formats{mode(3840, 2160, {{30, 30}}), mode(1280, 720, {{30, 30}})} << 1
                                       << true;
    // 1280 × 720 and 2560 × 1440 are both 640 columns and 360 rows away from 1920 × 1080. The tie
    // goes to the one listed first.
    QTest::newRow("equal penalty: the first listed")
        << Formats{mode(1280, 720, {{30, 30}}), mode(2560, 1440, {{30, 30}})} << 0 << true;
    // The second mode replaces the first because it is nearer. The third is only as good as the
    // second and so doesn't replace it.
    QTest::newRow("a later strictly better one replaces")
        << Formats{mode(1280, 720, {{30, 30}}), mode(1920, 1080, {{5, 60}}), mode(1920, 1080, {{30, 30}})} << 1 << true;
    QTest::newRow("Portrait makes no candidate") << Formats{mode(1920, 1080, {{1, 30}}, true)} << -1 << false;
    QTest::newRow("Studio Light makes no candidate")
        << Formats{mode(1920, 1080, {{1, 30}}, false, true)} << -1 << false;
    QTest::newRow("effects skipped, plain one taken")
        << Formats{mode(1920, 1080, {{1, 30}}, true), mode(1280, 720, {{1, 30}})} << 1 << true;
    // Being a candidate and running at a fixed 30 fps are separate questions. A top rate of 25 is
    // enough for the first, but the range 15 to 25 doesn't contain 30.
    QTest::newRow("15 to 25 fps is a candidate without 1/30 s") << Formats{mode(1920, 1080, {{15, 25}})} << 0 << false;
    // All ranges of a mode are searched; the first two don't contain 30 and the third does.
    QTest::newRow("30 fps found in a later range")
        << Formats{mode(1920, 1080, {{5, 5}, {15, 15}, {30, 30}})} << 0 << true;
    QTest::newRow("1024 wide never") << Formats{mode(1024, 768, {{1, 120}})} << -1 << false;
    // The same 1280 columns with only 400 rows still pass, so the lower limit is on the width
    // alone.
    QTest::newRow("height is not tested") << Formats{mode(1280, 400, {{30, 30}})} << 0 << true;
    // A top rate of 20 is too low, while the 25 in a row above is accepted.
    QTest::newRow("below 24 fps never") << Formats{mode(1920, 1080, {{1, 20}})} << -1 << false;
    QTest::newRow("no frame rates at all") << Formats{mode(1920, 1080, {})} << -1 << false;
    QTest::newRow("no formats") << Formats{} << -1 << false;
}

void TestCameraCapture::choosesTheEffectFreeMode()
{
    QFETCH(Formats, formats);
    QFETCH(int, chosen);
    QFETCH(bool, fixedAt30);
    const auto format = CameraCapture::effectFreeFormat(formats);
    if (chosen < 0) {
        QVERIFY(!format);
        return;
    }
    QVERIFY(format);
    QVERIFY(*format == formats[std::size_t(chosen)]);
    // frameRateFor gives a rate only if one of the mode's ranges contains 30 fps; otherwise it is
    // empty.
    QCOMPARE(CameraCapture::frameRateFor(*format).has_value(), fixedAt30);
}

// The standard choice looks for 1920 × 1080, then 1280 × 720, then the largest size. Unlike the
// effect-free choice it finds a mode whenever there is one at all, so only the empty list gives
// -1.
void TestCameraCapture::choosesTheStandardMode_data()
{
    QTest::addColumn<Formats>("formats");
    QTest::addColumn<int>("chosen");

    QTest::newRow("1920 x 1080 first") << Formats{mode(1280, 720, {{30, 30}}), mode(1920, 1080, {{30, 30}})} << 1;
    QTest::newRow("then 1280 x 720") << Formats{mode(640, 480, {{30, 30}}), mode(1280, 720, {{30, 30}})} << 1;
    // Neither preferred size is there, so the larger one is taken: 800 × 600 over 640 × 480.
    QTest::newRow("else the largest") << Formats{mode(640, 480, {{30, 30}}), mode(800, 600, {{30, 30}})} << 1;
    // Within the chosen size a mode with 30 fps beats a slower one listed before it, even if it is
    // MJPEG.
    QTest::newRow("at that size the first with 30 fps")
        << Formats{mode(1920, 1080, {{5, 5}}), mode(1920, 1080, {{30, 30}}, false, false, V4L2_PIX_FMT_MJPEG)} << 1;
    // Neither mode reaches 30 fps, so 15 is taken over 5.
    QTest::newRow("else its fastest") << Formats{mode(1920, 1080, {{5, 5}}), mode(1920, 1080, {{15, 15}})} << 1;
    QTest::newRow("no formats") << Formats{} << -1;
}

void TestCameraCapture::choosesTheStandardMode()
{
    QFETCH(Formats, formats);
    QFETCH(int, chosen);
    const auto format = CameraCapture::presetFormat(formats);
    QCOMPARE(format.has_value(), chosen >= 0);
    if (format)
        QVERIFY(*format == formats[std::size_t(chosen)]);
}

void TestCameraCapture::rawModesWinTiesAgainstMjpeg()
{
    // Webcams list their MJPEG modes first; at equal merit the one that needs
    // no decoding should be taken.
    Formats formats = {mode(1920, 1080, {{30, 30}}, false, false, V4L2_PIX_FMT_MJPEG),
                       mode(1920, 1080, {{5, 30}}, false, false, V4L2_PIX_FMT_YUYV)};
    // The selection keeps the first of equals, so the order made here settles the tie. Both modes
    // are 1920 × 1080 and contain 30 fps; without this step the MJPEG one listed first would be
    // taken.
    V4l2Camera::orderFormats(formats);
    const auto format = CameraCapture::effectFreeFormat(formats);
    QVERIFY(format);
    QCOMPARE(format->pixelFormat, std::uint32_t(V4L2_PIX_FMT_YUYV));

    // A real difference in merit still wins over the pixel format.
    formats = {mode(1920, 1080, {{30, 30}}, false, false, V4L2_PIX_FMT_MJPEG),
               mode(1920, 1080, {{5, 5}}, false, false, V4L2_PIX_FMT_YUYV)};
    V4l2Camera::orderFormats(formats);
    // The raw mode stops at 5 fps and is no candidate at all, so its place in the list doesn't
    // help it.
    QCOMPARE(CameraCapture::effectFreeFormat(formats)->pixelFormat, std::uint32_t(V4L2_PIX_FMT_MJPEG));
}

// Follows one whole run: start, the report of the mode, frames, stop, and then silence.
void TestCameraCapture::startDeliversFramesOnTheVideoQueue()
{
    Rig rig;
    CameraCapture &capture = *rig.capture;
    Recorder &recorder = rig.recorder;
    QCOMPARE(capture.videoQueue().label(), QStringLiteral("quorvel.video"));
    QCOMPARE(capture.sessionQueue().label(), QStringLiteral("quorvel.session"));
    QVERIFY(capture.avoidVideoEffects());

    capture.start(cameraID);
    settle(capture);
    QVERIFY(capture.isRunning());
    QCOMPARE(recorder.modeList(),
             (QList<QPair<QString, bool>>{{QStringLiteral("1280×720, video-effect-free mode"), false}}));
    QVERIFY(recorder.errorList().isEmpty());
    // Returns as soon as three frames are there; the ten seconds only bound the wait on a slow
    // machine.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.frameCount() >= 3, 10000);

    capture.stop();
    settle(capture);
    QVERIFY(!capture.isRunning());
    QVERIFY(!rig.device()->isStreaming());
    // A frame may already be waiting on the video queue when the session stops. It is let through
    // before counting, or it would look like one delivered after the stop.
    capture.videoQueue().sync([] {});
    const std::size_t delivered = recorder.frameCount();
    // More than three frame periods of about 33 ms, so a camera still streaming would raise the
    // count.
    QTest::qWait(120);
    QCOMPARE(recorder.frameCount(), delivered);

    // Taken only now because frameCount locks the same mutex, which can't be locked twice by one
    // thread.
    std::lock_guard lock(recorder.mutex);
    QVERIFY(!recorder.offQueue);
    for (std::size_t i = 0; i < recorder.frames.size(); ++i) {
        const CameraFrame &frame = recorder.frames[i];
        QCOMPARE(frame.width(), 1280);
        QCOMPARE(frame.height(), 720);
        // Four bytes per pixel and no padding: 1280 × 4 = 5120 bytes per row.
        QCOMPARE(frame.stride(), qsizetype(1280 * 4));
        QCOMPARE(frame.image.format(), QImage::Format_ARGB32_Premultiplied);
        // Times must rise strictly; two frames with the same time fail too.
        if (i > 0)
            QVERIFY(frame.time > recorder.frames[i - 1].time);
    }
}

// The calls are queued without waiting in between and run in order. Three starts and one stop come
// to one lookup, one opening and one mode report, but two stream starts.
void TestCameraCapture::startWithTheOpenCameraOnlyStartsTheSession()
{
    Rig rig;

    rig.capture->start(cameraID);
    rig.capture->start(cameraID); // already running: nothing more
    rig.capture->stop();
    rig.capture->start(cameraID); // the input stays: only the session starts again
    settle(*rig.capture);

    QVERIFY(rig.capture->isRunning());
    QCOMPARE(rig.backend->lookups(cameraID), 1);
    QCOMPARE(rig.device()->openCount(), 1);
    QCOMPARE(rig.device()->streamStarts(), 2);
    QCOMPARE(rig.recorder.modeList().size(), 1);
}

// One row for each step at which a start can fail. The last two columns tell how far it got:
// whether the session runs, and whether a mode was reported.
void TestCameraCapture::startFailuresAreReported_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("openError");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("formatError");
    QTest::addColumn<QString>("streamError");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("modeReports");

    QTest::newRow("no such camera") << QStringLiteral("usb-Other-video-index0") << QString() << true << QString()
                                    << QString() << QStringLiteral("Camera not found") << false << 0;
    // This id isn't a special case for start: it is looked up and fails like an unknown camera.
    QTest::newRow("the no-camera choice") << CameraInfo::noCameraID() << QString() << true << QString() << QString()
                                          << QStringLiteral("Camera not found") << false << 0;
    QTest::newRow("cannot be opened") << cameraID << QStringLiteral("Permission denied") << true << QString()
                                      << QString() << QStringLiteral("Permission denied") << false << 0;
    // Here the message is made from the camera's name, whereas the rows with an error of their own
    // expect that text unchanged.
    QTest::newRow("nothing it can capture") << cameraID << QString() << false << QString() << QString()
                                            << QStringLiteral("Can't use Desk Camera") << false << 0;
    // The input stays in the mode it had, and the session runs on it.
    QTest::newRow("mode cannot be set") << cameraID << QString() << true << QStringLiteral("Device or resource busy")
                                        << QString() << QStringLiteral("Device or resource busy") << true << 0;
    // Streaming fails after the mode was set, so the mode has been reported once although the
    // session doesn't run.
    QTest::newRow("cannot stream") << cameraID << QString() << true << QString()
                                   << QStringLiteral("No space left on device")
                                   << QStringLiteral("No space left on device") << false << 1;
}

void TestCameraCapture::startFailuresAreReported()
{
    QFETCH(QString, id);
    QFETCH(QString, openError);
    QFETCH(bool, usable);
    QFETCH(QString, formatError);
    QFETCH(QString, streamError);
    QFETCH(QString, reported);
    QFETCH(bool, running);
    QFETCH(int, modeReports);

    SyntheticCameraBehaviour behaviour;
    behaviour.openError = openError;
    behaviour.usable = usable;
    behaviour.formatError = formatError;
    behaviour.streamError = streamError;
    Rig rig(true, behaviour);

    rig.capture->start(id);
    settle(*rig.capture);
    // Comparing the whole list also catches an error that is reported twice.
    QCOMPARE(rig.recorder.errorList(), QStringList{reported});
    QCOMPARE(rig.capture->isRunning(), running);
    QCOMPARE(rig.recorder.modeList().size(), modeReports);
    std::lock_guard lock(rig.recorder.mutex);
    QVERIFY(!rig.recorder.offQueue);
}

// A failed start must not leave the id marked as the open camera, or the second start would have
// nothing to configure.
void TestCameraCapture::startAfterAFailureConfiguresAgain()
{
    Rig rig(false);

    rig.capture->start(cameraID);
    settle(*rig.capture);
    QCOMPARE(rig.recorder.errorList(), QStringList{QStringLiteral("Camera not found")});
    QVERIFY(!rig.capture->isRunning());

    // The camera is plugged in; the same identifier is tried afresh.
    rig.backend->addCamera(cameraID, cameraName);
    rig.capture->start(cameraID);
    settle(*rig.capture);
    QVERIFY(rig.capture->isRunning());
    // The failed lookup counts as well: one before the camera was added and one after.
    QCOMPARE(rig.backend->lookups(cameraID), 2);
    QVERIFY(rig.device()->isStreaming());
}

void TestCameraCapture::aCameraPluggedInAgainIsOpenedAfresh_data()
{
    QTest::addColumn<bool>("stoppedMeanwhile");
    QTest::newRow("unplugged while running") << false;
    QTest::newRow("unplugged, output stopped, started again") << true;
}

// start skips configuring when it is given the camera already open. A lost device must not count
// as open, whether the session ran on or was stopped in the meantime.
void TestCameraCapture::aCameraPluggedInAgainIsOpenedAfresh()
{
    QFETCH(bool, stoppedMeanwhile);
    Rig rig;
    CameraCapture &capture = *rig.capture;

    capture.start(cameraID);
    settle(capture);
    // Kept here because device() returns the new one after the second start, and both are compared
    // below.
    const std::shared_ptr<SyntheticCamera> unplugged = rig.device();
    QVERIFY(unplugged->isStreaming());

    rig.backend->removeCamera(cameraID);
    // Checked without settle: the device is marked as lost by the time removeCamera returns.
    QVERIFY(unplugged->isLost());
    if (stoppedMeanwhile) {
        capture.stop();
        settle(capture);
    }
    rig.backend->addCamera(cameraID, cameraName);
    const std::size_t framesBefore = rig.recorder.frameCount();

    // The same identifier again: the dead input is dropped and the camera that
    // is back is opened and streams.
    capture.start(cameraID);
    settle(capture);
    // One lookup for each start, which shows that the second didn't reuse the dead input.
    QCOMPARE(rig.backend->lookups(cameraID), 2);
    const std::shared_ptr<SyntheticCamera> replugged = rig.device();
    QVERIFY(replugged != unplugged);
    QCOMPARE(replugged->openCount(), 1);
    QVERIFY(replugged->isStreaming());
    QVERIFY(!unplugged->isStreaming());
    QVERIFY(capture.isRunning());
    // Neither unplugging the camera nor opening it again is reported as an error.
    QVERIFY(rig.recorder.errorList().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(rig.recorder.frameCount() > framesBefore, 10000);
}

// The flag "effectsPossible" follows the mode that was taken, not the setting. Both rows without
// an effect-free mode carry the same wording, but only the Portrait one says true.
void TestCameraCapture::reportsTheChosenMode_data()
{
    QTest::addColumn<bool>("avoidEffects");
    QTest::addColumn<Formats>("formats");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("effectsPossible");
    QTest::addColumn<QSize>("activeSize");
    QTest::addColumn<bool>("fixedAt30");

    // An empty list leaves the synthetic camera with its own default mode, which is 1280 × 720
    // with 30 fps.
    QTest::newRow("effect-free") << true << Formats{} << QStringLiteral("1280×720, video-effect-free mode") << false
                                 << QSize(1280, 720) << true;
    QTest::newRow("effect-free below 30 fps")
        << true << Formats{mode(1920, 1080, {{15, 25}})} << QStringLiteral("1920×1080, video-effect-free mode") << false
        << QSize(1920, 1080) << false;
    QTest::newRow("standard") << false << Formats{mode(1280, 720, {{30, 30}}), mode(1920, 1080, {{30, 30}})}
                              << QStringLiteral("1920×1080, standard mode") << false << QSize(1920, 1080) << true;
    // 640 columns are too few for the effect-free choice, so the standard one steps in and the
    // text says so.
    QTest::newRow("no effect-free mode: too small")
        << true << Formats{mode(640, 480, {{30, 30}})}
        << QStringLiteral("640×480 – this camera has no mode without video effects") << false << QSize(640, 480)
        << true;
    QTest::newRow("no effect-free mode: Portrait")
        << true << Formats{mode(1920, 1080, {{1, 30}}, true)}
        << QStringLiteral("1920×1080 – this camera has no mode without video effects") << true << QSize(1920, 1080)
        << true;
}

void TestCameraCapture::reportsTheChosenMode()
{
    QFETCH(bool, avoidEffects);
    QFETCH(Formats, formats);
    QFETCH(QString, text);
    QFETCH(bool, effectsPossible);
    QFETCH(QSize, activeSize);
    QFETCH(bool, fixedAt30);

    SyntheticCameraBehaviour behaviour;
    behaviour.formats = formats;
    Rig rig(true, behaviour);
    // Set before start, so the first configuration already follows it. On a running capture
    // reconfigure is called after it.
    rig.capture->setAvoidVideoEffects(avoidEffects);

    rig.capture->start(cameraID);
    settle(*rig.capture);
    QCOMPARE(rig.recorder.modeList(), (QList<QPair<QString, bool>>{{text, effectsPossible}}));
    const auto device = rig.device();
    // Asks the device itself, so a mode that was reported but never set would be noticed.
    QCOMPARE(QSize(device->activeFormat().width, device->activeFormat().height), activeSize);
    QCOMPARE(device->chosenFrameRate().has_value(), fixedAt30);
    QVERIFY(rig.capture->isRunning());
}

// Changing the setting reopens the camera: a new device streams, the old one stops, and the
// session stays on throughout.
void TestCameraCapture::reconfigureAppliesTheSettingAndKeepsRunning()
{
    Rig rig;

    rig.capture->start(cameraID);
    settle(*rig.capture);
    const auto first = rig.device();

    rig.capture->setAvoidVideoEffects(false);
    rig.capture->reconfigure();
    settle(*rig.capture);
    // The list keeps the first report too. Size and flag are the same both times; only the wording
    // shows which rule picked the mode.
    QCOMPARE(rig.recorder.modeList(),
             (QList<QPair<QString, bool>>{{QStringLiteral("1280×720, video-effect-free mode"), false},
                                          {QStringLiteral("1280×720, standard mode"), false}}));
    QVERIFY(rig.capture->isRunning());
    QVERIFY(!first->isStreaming());
    QVERIFY(rig.device() != first);
    QVERIFY(rig.device()->isStreaming());
    const std::size_t before = rig.recorder.frameCount();
    QTRY_VERIFY_WITH_TIMEOUT(rig.recorder.frameCount() > before, 10000);
}

// reconfigure works on the camera last started and leaves the running state alone. Before any
// start there is nothing to look up.
void TestCameraCapture::reconfigureWithoutACameraOrStoppedStartsNothing()
{
    Rig rig;

    rig.capture->reconfigure(); // never configured
    settle(*rig.capture);
    QCOMPARE(rig.backend->lookups(cameraID), 0);
    QVERIFY(rig.recorder.modeList().isEmpty());

    rig.capture->start(cameraID);
    rig.capture->stop();
    rig.capture->reconfigure();
    settle(*rig.capture);
    // One lookup by start and one by reconfigure: the stopped capture does open the camera again,
    // with a second mode report, but doesn't stream.
    QCOMPARE(rig.backend->lookups(cameraID), 2);
    QCOMPARE(rig.recorder.modeList().size(), 2);
    QVERIFY(!rig.capture->isRunning());
    QVERIFY(!rig.device()->isStreaming());
}

// Changes cameras without a stop in between: first to a good one, then to one that doesn't exist,
// then back.
void TestCameraCapture::switchingCamerasWhileRunningKeepsRunning()
{
    const QString otherID = QStringLiteral("usb-Room_Camera-video-index0");
    Rig rig;
    rig.backend->addCamera(otherID, QStringLiteral("Room Camera"));
    CameraCapture &capture = *rig.capture;
    const auto &backend = rig.backend;

    capture.start(cameraID);
    settle(capture);
    capture.start(otherID);
    settle(capture);
    QVERIFY(capture.isRunning());
    QVERIFY(!backend->lastDevice(cameraID)->isStreaming());
    QVERIFY(backend->lastDevice(otherID)->isStreaming());
    // The new camera is started once; switching mustn't stop and start it again.
    QCOMPARE(backend->lastDevice(otherID)->streamStarts(), 1);

    // A camera that fails leaves the session without input, not stopped: the
    // next good camera streams at once.
    capture.start(QStringLiteral("usb-Gone-video-index0"));
    settle(capture);
    // The previous camera is let go even though its replacement can't be found.
    QVERIFY(!backend->lastDevice(otherID)->isStreaming());
    capture.start(cameraID);
    settle(capture);
    QVERIFY(backend->lastDevice(cameraID)->isStreaming());
    // Only the missing camera left an error; the two good switches added none.
    QCOMPARE(rig.recorder.errorList(), QStringList{QStringLiteral("Camera not found")});
}

// While the video queue is busy, at most one frame may wait, and a newer one takes its place. The
// test blocks the queue, lets frames pile up and counts how many from that time are delivered
// afterwards.
void TestCameraCapture::aLateFrameReplacesTheWaitingOne()
{
    Rig rig;
    rig.capture->start(cameraID);
    settle(*rig.capture);
    QTRY_VERIFY_WITH_TIMEOUT(rig.recorder.frameCount() >= 1, 10000);

    // Hold the video queue for about ten frame periods.
    std::promise<double> blockStarted;
    std::promise<void> release;
    // share() makes the future copyable and so the lambda too, which a plain std::future in its
    // capture would prevent.
    rig.capture->videoQueue().async([&, done = release.get_future().share()] {
        blockStarted.set_value(mediaTime());
        done.wait();
    });
    // Waits until the block is really running. A time taken right after async could be earlier,
    // and frames delivered normally would be counted.
    const double from = blockStarted.get_future().get();
    QTest::qWait(330);
    const double until = mediaTime();
    release.set_value();
    // The frame left waiting is queued ahead of this empty task, so it is recorded before the
    // count.
    rig.capture->videoQueue().sync([] {});
    rig.capture->stop();
    settle(*rig.capture);

    std::lock_guard lock(rig.recorder.mutex);
    // Frames near the edges may be delivered normally, so 20 ms at the start and 50 ms at the end
    // are left out. That leaves about 0.26 s, or some seven frame periods. A queue that kept them
    // all would deliver about seven; replacing leaves one at most.
    int heldBack = 0;
    for (const CameraFrame &frame : rig.recorder.frames)
        if (frame.time > from + 0.02 && frame.time < until - 0.05)
            ++heldBack;
    QVERIFY2(heldBack <= 1, qPrintable(QString::number(heldBack)));
}

// Our own camera is left out of the list, and the rest keep their order and names.
void TestCameraCapture::cameraListLeavesOutOurOwnCamera()
{
    SyntheticCameraBackend backend;
    backend.addCamera(cameraID, cameraName);
    // Recognised by its id although the name is different.
    backend.addCamera(virtualCameraDeviceIDText(), QStringLiteral("Renamed"));
    // Left out as well, though its id isn't the one above. The next entry stays in the list, so a
    // name that merely begins with the same word doesn't count.
    backend.addCamera(QStringLiteral("platform:v4l2loopback-000"), QStringLiteral("Quorvel"));
    backend.addCamera(QStringLiteral("usb-Quorvel_Cam-video-index0"), QStringLiteral("Quorvel Cam"));
    backend.addCamera(QStringLiteral("pci-0000:00:14.0-usb-0:2:1.0-video-index0"), QStringLiteral("Integrated"));

    const std::vector<CameraInfo> expected = {
        {cameraID, cameraName},
        {QStringLiteral("usb-Quorvel_Cam-video-index0"), QStringLiteral("Quorvel Cam")},
        {QStringLiteral("pci-0000:00:14.0-usb-0:2:1.0-video-index0"), QStringLiteral("Integrated")},
    };
    QVERIFY(CameraCapture::availableCameras(backend) == expected);
    // Pins the text of the id, so that a change to it can't go unnoticed.
    QCOMPARE(virtualCameraDeviceIDText(), QStringLiteral("5C1A7E2B-8D3F-4B6A-9E10-C0A3E7D1F001"));

    SyntheticCameraBackend empty;
    QVERIFY(CameraCapture::availableCameras(empty).empty());
}

// Destroys a capture while its start and reconfigure are still queued. They must then neither look
// for the camera nor report anything.
void TestCameraCapture::workQueuedBeforeDestructionDoesNothing()
{
    auto backend = std::make_shared<SyntheticCameraBackend>();
    backend->addCamera(cameraID, cameraName);
    // Created outside the block so that it outlives the capture, whose callbacks point to it.
    auto recorder = std::make_shared<Recorder>();
    std::promise<void> release;
    std::thread releaser;
    {
        CameraCapture capture(backend);
        recorder->attach(capture);
        // Keep the session queue busy so that start is still waiting when the
        // capture goes away.
        capture.sessionQueue().async([done = release.get_future().share()] { done.wait(); });
        capture.start(cameraID);
        capture.reconfigure();
        // The release has to come from another thread, since this one goes straight on into the
        // capture's destructor. The 50 ms give the destructor time to begin before the queue is
        // freed.
        releaser = std::thread([&release] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release.set_value();
        });
    }
    // Needed before the function ends: the thread uses release by reference, and destroying a
    // std::thread that is still joinable ends the program.
    releaser.join();
    QCOMPARE(backend->lookups(cameraID), 0);
    QVERIFY(recorder->modeList().isEmpty());
    QVERIFY(recorder->errorList().isEmpty());
}

// Destroys a capture in full flow, without calling stop first.
void TestCameraCapture::destructionStopsTheCameraAndTheCallbacks()
{
    auto backend = std::make_shared<SyntheticCameraBackend>();
    backend->addCamera(cameraID, cameraName);
    auto recorder = std::make_shared<Recorder>();
    {
        CameraCapture capture(backend);
        recorder->attach(capture);
        capture.start(cameraID);
        // Two frames show that the camera streams, so no settle is needed. If the wait fails, the
        // macro returns from the test and the capture is still destroyed before the recorder.
        QTRY_VERIFY_WITH_TIMEOUT(recorder->frameCount() >= 2, 10000);
    }
    // Checked with no waiting, so the camera must have stopped by the time the destructor returns.
    QVERIFY(!backend->lastDevice(cameraID)->isStreaming());
    // Counted after the destructor, so a callback in the following 120 ms would raise the number
    // and fail the test.
    const std::size_t delivered = recorder->frameCount();
    QTest::qWait(120);
    QCOMPARE(recorder->frameCount(), delivered);
}

// The queues bring their own threads, so a QCoreApplication without a GUI is enough.
QTEST_GUILESS_MAIN(TestCameraCapture)
#include "tst_cameracapture.moc"
