/*
 * Drives an OutputPipeline between a renderer that logs its calls and a sink that keeps what it is
 * sent, and compares both with the expected frames. Tests built on Rig call renderFrame()
 * themselves on a virtual clock that moves only through advance(), so fades and picture ages come
 * out exact. The tests of the timer, the live camera and the preparation use the real clock, with
 * ticks running on the video queue. There, results shared with that queue are read under a lock,
 * as atomics or inside sync(). An empty sync() after stop() waits for the work still queued.
 */
#include "Quorvel/pipeline/FrameSink.h"
#include "Quorvel/pipeline/OutputPipeline.h"
#include "Quorvel/pipeline/TemplateRenderer.h"

#include "platform/VirtualScheduler.h"
#include "platform/camera/SyntheticCameraBackend.h"

#include <QtTest>

#include <atomic>
#include <mutex>

using namespace quorvel;

namespace {

// Paints the whole canvas in the colour named by the template, at the
// layer-fade the pipeline asked for, and records what it was asked.
class FakeRenderer final : public TemplateRenderer {
public:
    // Gives a plain picture in the fill colour, whatever kind the background has, so a test can
    // tell the background from the layers by its colour.
    std::optional<QImage> background(const TemplateBackground &background, const QUuid &, double,
                                     const QRect &canvas) override
    {
        ++backgroundCalls;
        QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(background.fill.color.qColor());
        return image;
    }
    void render(QPainter &painter, const Template &tpl, const QImage *camera, std::optional<double> activatedAt,
                bool placeholder, double, double scale, const QDateTime &) override
    {
        renders << tpl.name;
        {
            // Only events is locked, because tests read it while the queues are running. The other
            // lists are read only in tests that call renderFrame() on their own thread.
            std::lock_guard lock(eventLock);
            events << QStringLiteral("render ") + tpl.name;
        }
        // -1 stands for a render without an activation time, which no time on a clock starting at
        // 100 can be confused with.
        activations << activatedAt.value_or(-1);
        sawCamera << (camera != nullptr);
        // One corner pixel is enough to tell which picture was handed over and, if its halves
        // differ, whether it was mirrored.
        cameraCorners << (camera ? camera->pixel(0, 0) : 0u);
        placeholders << placeholder;
        lastScale = scale;
        // Names such as "A" are no colours and leave the frame as it was, so the switching tests
        // can use any name they like.
        const QColor color(tpl.name);
        if (color.isValid())
            painter.fillRect(QRect(0, 0, 2560, 1440), color);
    }
    void prepare(const Template &tpl, double, const QRect &, const QDateTime &) override
    {
        // The sleep comes before the lock and the log entry. Renders can therefore still log
        // during a slow preparation, and the entry marks its end: a render that did not wait would
        // stand before it in the list.
        QThread::msleep(prepareMs);
        std::lock_guard lock(eventLock);
        // There is no current queue when the caller is not running on one; the entry then says "?"
        // instead of a label.
        const SerialQueue *queue = SerialQueue::current();
        events << QStringLiteral("prepare %1 on %2").arg(tpl.name, queue ? queue->label() : QStringLiteral("?"));
    }
    void purge(double) override { ++purges; }
    void reset() override { ++resets; }

    // What prepare and render were asked, in order, from any thread.
    QStringList eventsSoFar()
    {
        std::lock_guard lock(eventLock);
        return events;
    }
    int prepareMs = 0;
    std::mutex eventLock;
    QStringList events;

    int backgroundCalls = 0;
    QStringList renders;
    QList<double> activations;
    QList<bool> sawCamera;
    QList<QRgb> cameraCorners; // the top-left pixel of the camera picture given, 0 for none
    QList<bool> placeholders;
    double lastScale = 0;
    int purges = 0;
    // Atomic because the reset may run on the video queue while the test reads the number from its
    // own thread.
    std::atomic<int> resets{0};
};

// Stands in for the output's receiver. The pipeline's choices can be steered through connected and
// keepFrames.
class RecordingSink final : public FrameSink {
public:
    bool isConnected() const override { return connected; }
    void enqueue(const QImage &frame) override
    {
        ++enqueued;
        // A kept QImage shares its pixels with the pipeline's frame, so the pooled buffer behind
        // it stays in use until held is cleared.
        if (keepFrames)
            held << frame; // a sink whose queue never drains
        // A deep copy of the top-left corner, so that last never holds on to a pooled frame.
        // Pixels read from it must have coordinates below 64.
        last = frame.copy(QRect(0, 0, 64, 64));
    }
    bool connected = true;
    bool keepFrames = false;
    int enqueued = 0;
    QList<QImage> held;
    QImage last;
};

// A template with the given name and dissolve time. FakeRenderer takes the name as the colour to
// paint, so "#ff0000" gives a red frame.
Template named(const QString &name, double transition = 0.4)
{
    Template tpl(name);
    tpl.transitionDuration = transition;
    return tpl;
}

QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A pipeline with everything it depends on, on a clock that starts at 100. The order of the
// members matters: the pipeline is built from those above it and is destroyed before them, and
// queue refers into the pipeline.
struct Rig {
    VirtualScheduler clock{100.0};
    std::shared_ptr<SyntheticCameraBackend> cameras = std::make_shared<SyntheticCameraBackend>();
    FakeRenderer renderer;
    RecordingSink sink;
    OutputPipeline pipeline{renderer, sink, cameras, clock};
    SerialQueue &queue = pipeline.camera().videoQueue();
};

} // namespace

class TestOutputPipeline : public QObject {
    Q_OBJECT
private slots:
    void switchingRules();
    void updateReachesTheOutgoingTemplate();
    void restartFadesAndStopKeepState();
    void previewsEverySecondTick();
    void snapshotsFollowTheCamera();
    // Qt Test runs a function once for each row that the function of the same name with _data
    // adds.
    void staleCameraFramesAreIgnored_data();
    void staleCameraFramesAreIgnored();
    void cameraLayerReplacesTheFullFrameCamera_data();
    void cameraLayerReplacesTheFullFrameCamera();
    void keptCameraPictureGivesWayToANewOne();
    void seeThroughCameraShowsWhatLiesBelow();
    void emptyOutputIsBlackAndStillPurges();
    void dissolveMixesThePreviousFrame();
    void disconnectedSinkTakesNoPooledFrame();
    void fullSinkDropsFramesWithoutStalling();
    void aspectFill_data();
    void aspectFill();
    void timerTicksOnTheVideoQueue();
    void cameraFramesReachTheOutputUntilStopped();
    void newTemplatesArePreparedBeforeTheyShow();
};

// Follows one pipeline through a first template, an edit, a dissolve, a switch during that
// dissolve and a clear, and checks after each which template is leaving and when both became
// active.
void TestOutputPipeline::switchingRules()
{
    Rig rig;
    auto &p = rig.pipeline;
    p.setTemplate(std::nullopt); // absent to absent: nothing but the value
    QCOMPARE(p.state().transitionStart, 0.0);

    const Template a = named(QStringLiteral("A"), 0.5);
    p.setTemplate(a);
    auto s = p.state();
    QCOMPARE(s.tpl->name, QStringLiteral("A"));
    QVERIFY(!s.previous);
    QCOMPARE(s.activatedAt, 100.0);
    QCOMPARE(s.transitionDuration, 0.5);

    rig.clock.advance(2);
    Template a2 = a;
    a2.layers << Layer(QStringLiteral("x"), ShapeContent{}, {});
    // The copy keeps the id of A, so although the clock stands at 102, neither the activation nor
    // the transition starts again.
    p.setTemplate(a2); // same identity: only the copy changes
    s = p.state();
    QCOMPARE(s.tpl->layers.size(), 1);
    QCOMPARE(s.activatedAt, 100.0);
    QCOMPARE(s.transitionStart, 100.0);

    const Template b = named(QStringLiteral("B"), 1.5);
    p.setTemplate(b);
    s = p.state();
    // Another id makes it a switch: A leaves with its own activation time, 100, while B starts at
    // 102 with the duration B brings.
    QCOMPARE(s.previous->id, a.id);
    QCOMPARE(s.previousActivatedAt, 100.0);
    QCOMPARE(s.transitionStart, 102.0);
    QCOMPARE(s.transitionDuration, 1.5);
    QCOMPARE(s.activatedAt, 102.0);

    rig.clock.advance(0.5); // mid-dissolve: A is dropped, B becomes the outgoing one
    const Template c = named(QStringLiteral("C"), 0.0);
    p.setTemplate(c);
    s = p.state();
    QCOMPARE(s.previous->id, b.id);
    // B became active at 102 and the clock is at 102.5. The outgoing template keeps its own time,
    // so its layers do not start their fades over.
    QCOMPARE(s.previousActivatedAt, 102.0);
    QCOMPARE(s.transitionDuration, 0.0); // a cut

    rig.clock.advance(1);
    p.setTemplate(std::nullopt); // clearing uses the outgoing duration
    s = p.state();
    QVERIFY(!s.tpl);
    // C is kept as the outgoing template although nothing replaces it, and its duration of 0 makes
    // the clearing a cut.
    QCOMPARE(s.previous->id, c.id);
    QCOMPARE(s.transitionDuration, 0.0);
}

// updateTemplate() looks for the id in both the live and the outgoing template, and replaces the
// content without starting a transition.
void TestOutputPipeline::updateReachesTheOutgoingTemplate()
{
    Rig rig;
    const Template a = named(QStringLiteral("A"));
    const Template b = named(QStringLiteral("B"));
    rig.pipeline.setTemplate(a);
    rig.clock.advance(5);
    rig.pipeline.setTemplate(b);
    Template editedA = a;
    editedA.name = QStringLiteral("A edited");
    // The edited copy still has the id of A, which is on its way out. The dissolve keeps its start
    // at 105, when B was set.
    rig.pipeline.updateTemplate(editedA);
    auto s = rig.pipeline.state();
    QCOMPARE(s.previous->name, QStringLiteral("A edited"));
    QCOMPARE(s.tpl->name, QStringLiteral("B"));
    QCOMPARE(s.transitionStart, 105.0);
    // A template with an id that is neither live nor outgoing is ignored, not shown.
    rig.pipeline.updateTemplate(named(QStringLiteral("unknown")));
    QCOMPARE(rig.pipeline.state().tpl->name, QStringLiteral("B"));
}

void TestOutputPipeline::restartFadesAndStopKeepState()
{
    Rig rig;
    rig.pipeline.setTemplate(named(QStringLiteral("A")));
    rig.clock.advance(3);
    rig.pipeline.start(std::nullopt);
    rig.pipeline.stop();
    // The reset after stop() is done on the video queue, so the count is right only once that
    // queue has caught up.
    rig.queue.sync([] {});
    QCOMPARE(rig.renderer.resets.load(), 1);
    QCOMPARE(rig.pipeline.state().activatedAt, 100.0); // no new fade-in
    // The clock has stood at 103 since before the start, yet the activation was still 100: only
    // this call moves it.
    rig.pipeline.restartFades();
    QCOMPARE(rig.pipeline.state().activatedAt, 103.0);
    rig.pipeline.setMirror(true);
    rig.pipeline.setWantsSnapshots(true);
    QVERIFY(rig.pipeline.state().mirror && rig.pipeline.state().wantsSnapshots);
}

void TestOutputPipeline::previewsEverySecondTick()
{
    Rig rig;
    QList<qint64> ticksWithPreview;
    rig.pipeline.onPreview = [&](const QImage &preview) {
        QCOMPARE(preview.size(), QSize(640, 360));
        // frameCount() already includes the tick being rendered: the preview of the sixth call
        // sees 6.
        ticksWithPreview << rig.pipeline.frameCount();
    };
    for (int i = 0; i < 6; ++i)
        rig.pipeline.renderFrame();
    // The preview belongs to the even ticks, so six ticks give three.
    QCOMPARE(ticksWithPreview, (QList<qint64>{2, 4, 6}));
}

void TestOutputPipeline::snapshotsFollowTheCamera()
{
    Rig rig;
    QList<qint64> empty, full;
    rig.pipeline.onCameraSnapshot = [&](const std::optional<QImage> &snapshot) {
        if (snapshot) {
            QCOMPARE(snapshot->size(), QSize(960, 540));
            full << rig.pipeline.frameCount();
        } else {
            empty << rig.pipeline.frameCount();
        }
    };
    for (int i = 0; i < 45; ++i)
        rig.pipeline.renderFrame();
    QVERIFY(empty.isEmpty() && full.isEmpty()); // not wanted
    // The ticks counted on while no snapshots were wanted, so the next one is tick 46.
    rig.pipeline.setWantsSnapshots(true);
    for (int i = 0; i < 45; ++i)
        rig.pipeline.renderFrame();
    // Without a camera picture, an empty snapshot goes out only on ticks divisible by 15: 60, 75
    // and 90 out of 46 to 90.
    QCOMPARE(empty, (QList<qint64>{60, 75, 90}));
    rig.pipeline.setCameraFrame(solid({1280, 720}, Qt::red), rig.clock.now());
    for (int i = 0; i < 3; ++i)
        rig.pipeline.renderFrame();
    // With a picture, a snapshot goes out on each tick. The clock stands still here, so the
    // picture does not grow old.
    QCOMPARE(full, (QList<qint64>{91, 92, 93}));
}

void TestOutputPipeline::staleCameraFramesAreIgnored_data()
{
    QTest::addColumn<double>("age");
    QTest::addColumn<bool>("shown");
    QTest::newRow("fresh") << 0.0 << true;
    QTest::newRow("0.99 s") << 0.99 << true;
    // The limit itself is already too old: a picture is shown only while its age is below one
    // second.
    QTest::newRow("1.0 s") << 1.0 << false;
    QTest::newRow("5 s") << 5.0 << false;
}

void TestOutputPipeline::staleCameraFramesAreIgnored()
{
    QFETCH(double, age);
    QFETCH(bool, shown);
    Rig rig;
    rig.pipeline.setCameraFrame(solid({1280, 720}, Qt::red), rig.clock.now());
    rig.clock.advance(age);
    rig.pipeline.renderFrame();
    // Without a template the camera fills the frame, so red means the picture was used and black
    // that it was passed over.
    QCOMPARE(rig.sink.last.pixel(10, 10), shown ? qRgb(255, 0, 0) : qRgb(0, 0, 0));
}

void TestOutputPipeline::cameraLayerReplacesTheFullFrameCamera_data()
{
    QTest::addColumn<bool>("withTemplate");
    QTest::addColumn<bool>("cameraLayer");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("fullFrameCamera");
    QTest::newRow("no template") << false << false << false << true;
    QTest::newRow("template without camera layer") << true << false << false << true;
    QTest::newRow("camera layer") << true << true << false << false;
    // Hiding the camera layer does not bring the full-frame camera back: its presence in the
    // template decides, not whether it can be seen.
    QTest::newRow("hidden camera layer") << true << true << true << false;
}

void TestOutputPipeline::cameraLayerReplacesTheFullFrameCamera()
{
    QFETCH(bool, withTemplate);
    QFETCH(bool, cameraLayer);
    QFETCH(bool, hidden);
    QFETCH(bool, fullFrameCamera);
    Rig rig;
    // "transparent" is a valid colour name that paints nothing.
    Template tpl = named(QStringLiteral("transparent"), 0);
    if (cameraLayer) {
        Layer layer(QStringLiteral("Cam"), CameraContent{}, LayerFrame{0, 0, 100, 100});
        layer.isHidden = hidden;
        tpl.layers << layer;
    }
    if (withTemplate)
        rig.pipeline.setTemplate(tpl);
    rig.clock.advance(1); // past the dissolve in from nothing
    rig.pipeline.setCameraFrame(solid({1280, 720}, Qt::green), rig.clock.now());
    rig.pipeline.renderFrame();
    // With a camera layer the pipeline leaves the drawing to the renderer. The fake one paints
    // nothing here, so the frame stays black.
    QCOMPARE(rig.sink.last.pixel(5, 5), fullFrameCamera ? qRgb(0, 255, 0) : qRgb(0, 0, 0));
    // Camera layers get the picture; without one the camera went straight
    // into the frame.
    if (withTemplate)
        QCOMPARE(rig.renderer.sawCamera.last(), cameraLayer);
}

void TestOutputPipeline::keptCameraPictureGivesWayToANewOne()
{
    // The camera picture a camera layer gets is scaled once per picture that
    // arrives and kept for the ticks between; each tick must still show the
    // newest picture, the right way round.
    Rig rig;
    Template tpl = named(QStringLiteral("transparent"), 0);
    tpl.layers << Layer(QStringLiteral("Cam"), CameraContent{}, LayerFrame{0, 0, 100, 100});
    rig.pipeline.setTemplate(tpl);
    QImage leftRed = solid({1280, 720}, Qt::blue);
    // The painter is a temporary and ends with this statement, before the picture is handed to the
    // pipeline. The left half is red and the right half blue, so the corner pixel changes when the
    // picture is mirrored.
    QPainter(&leftRed).fillRect(QRect(0, 0, 640, 720), Qt::red);
    // Renders the given number of ticks and returns the camera corner seen on each. The clock
    // moves a thirtieth of a second per tick, which leaves the picture far below the age limit
    // during these short runs.
    const auto corners = [&](int ticks) {
        rig.renderer.cameraCorners.clear();
        for (int i = 0; i < ticks; ++i) {
            rig.clock.advance(1.0 / 30);
            rig.pipeline.renderFrame();
        }
        return rig.renderer.cameraCorners;
    };
    rig.pipeline.setCameraFrame(leftRed, rig.clock.now());
    QCOMPARE(corners(3), (QList<QRgb>{qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0)}));
    rig.pipeline.setCameraFrame(solid({1280, 720}, Qt::green), rig.clock.now());
    QCOMPARE(corners(2), (QList<QRgb>{qRgb(0, 255, 0), qRgb(0, 255, 0)}));
    // The first picture again: the same pixels as an earlier one still count as new.
    rig.pipeline.setCameraFrame(leftRed, rig.clock.now());
    QCOMPARE(corners(1), QList<QRgb>{qRgb(255, 0, 0)});
    // Mirroring turns the kept picture round without a new one.
    rig.pipeline.setMirror(true);
    // The blue right half is now in the top-left corner, from the first tick after the change on.
    QCOMPARE(corners(2), (QList<QRgb>{qRgb(0, 0, 255), qRgb(0, 0, 255)}));
    rig.pipeline.setMirror(false);
    QCOMPARE(corners(1), QList<QRgb>{qRgb(255, 0, 0)});
    // Once the picture is a second old there is none, and a new one shows again.
    rig.clock.advance(1.0);
    // With the five ticks since it arrived, the picture is about 1.17 seconds old. 0 means that
    // the renderer was given no camera at all.
    QCOMPARE(corners(1), QList<QRgb>{0u});
    // The new picture also has another size and shape than the one kept before.
    rig.pipeline.setCameraFrame(solid({640, 480}, Qt::yellow), rig.clock.now());
    QCOMPARE(corners(1), QList<QRgb>{qRgb(255, 255, 0)});
}

void TestOutputPipeline::seeThroughCameraShowsWhatLiesBelow()
{
    // An opaque camera is scaled straight over whatever the frame held; one
    // that is not (found out only while scaling it) must show the background
    // below it, not an older frame.
    Rig rig;
    Template tpl = named(QStringLiteral("transparent"), 0);
    TemplateBackground background;
    background.kind = BackgroundKind::color;
    // Opaque blue below the camera: a see-through picture has to mix with it.
    background.fill = Fill::solid(RGBA{0, 0, 1, 1});
    tpl.background = background;
    rig.pipeline.setTemplate(tpl);
    const auto tick = [&] {
        rig.clock.advance(1.0 / 30);
        rig.pipeline.renderFrame();
        return rig.sink.last.pixel(20, 20);
    };
    rig.pipeline.setCameraFrame(solid({1280, 720}, Qt::green), rig.clock.now());
    // The green ticks come first so that there are older frames whose content could show through
    // afterwards.
    QCOMPARE(tick(), qRgb(0, 255, 0));
    QCOMPARE(tick(), qRgb(0, 255, 0));
    // Half-transparent red, premultiplied; only a corner of it is opaque.
    QImage halfRed(1280, 720, QImage::Format_ARGB32_Premultiplied);
    halfRed.fill(qRgba(128, 0, 0, 128));
    // The opaque patch lies at the far corner. Scaled by 2 it starts at 2400, 1400, nowhere near
    // the probed pixel, but looking at that corner alone would take the whole picture for opaque.
    QPainter(&halfRed).fillRect(QRect(1200, 700, 80, 20), Qt::red);
    rig.pipeline.setCameraFrame(halfRed, rig.clock.now());
    for (int i = 0; i < 3; ++i) {
        const QRgb shown = tick();
        // Half red over blue gives red 128 and blue 255 × 127 / 255 = 127. Over an old green
        // frame, green would not be 0; over the previous tick's result, red would climb to about
        // 192. Several ticks are tried because either could show up later than the first.
        QVERIFY2(qAbs(qRed(shown) - 128) <= 1 && qGreen(shown) == 0 && qAbs(qBlue(shown) - 127) <= 1,
                 qPrintable(QString::number(shown, 16)));
    }
    // Going back to an opaque picture must leave nothing of the mix behind.
    rig.pipeline.setCameraFrame(solid({1280, 720}, Qt::green), rig.clock.now());
    QCOMPARE(tick(), qRgb(0, 255, 0));
}

void TestOutputPipeline::emptyOutputIsBlackAndStillPurges()
{
    Rig rig;
    for (int i = 0; i < 3; ++i)
        rig.pipeline.renderFrame();
    // The purge belongs to every tick, including those with nothing to compose, and the sink still
    // gets its black frame each time.
    QCOMPARE(rig.renderer.purges, 3);
    QVERIFY(rig.renderer.renders.isEmpty());
    QCOMPARE(rig.sink.last.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(rig.sink.enqueued, 3);
}

void TestOutputPipeline::dissolveMixesThePreviousFrame()
{
    Rig rig;
    rig.pipeline.setTemplate(named(QStringLiteral("#ff0000"), 0));
    rig.clock.advance(10);
    rig.pipeline.setTemplate(named(QStringLiteral("#0000ff"), 2.0));
    rig.clock.advance(1.0); // half way
    rig.renderer.renders.clear();
    rig.pipeline.renderFrame();
    // At 111, one second into a dissolve of two, both templates are rendered: the incoming one
    // first, then the outgoing one, each with its own activation time.
    QCOMPARE(rig.renderer.renders, (QStringList{"#0000ff", "#ff0000"}));
    QCOMPARE(rig.renderer.activations, (QList<double>{110.0, 100.0}));
    QCOMPARE(rig.renderer.purges, 2); // after each composition
    // The renderer is given the factor from a width of 1920 to the output's 2560, about 1.33.
    QCOMPARE(rig.renderer.lastScale, 2560.0 / 1920.0);
    const QRgb mixed = rig.sink.last.pixel(3, 3);
    // Half of 255 from each side is 127.5; the tolerance of 2 allows for rounding in the blend.
    QVERIFY2(qAbs(qRed(mixed) - 128) <= 2 && qAbs(qBlue(mixed) - 128) <= 2, qPrintable(QString::number(mixed, 16)));
    rig.clock.advance(1.0); // done
    rig.renderer.renders.clear();
    rig.pipeline.renderFrame();
    // At 112 the full two seconds have passed, so the outgoing template is not rendered any more
    // and no red is left.
    QCOMPARE(rig.renderer.renders, QStringList{"#0000ff"});
    QCOMPARE(rig.sink.last.pixel(3, 3), qRgb(0, 0, 255));
}

void TestOutputPipeline::disconnectedSinkTakesNoPooledFrame()
{
    Rig rig;
    rig.sink.connected = false;
    int previews = 0;
    rig.pipeline.onPreview = [&](const QImage &) { ++previews; };
    for (int i = 0; i < 4; ++i)
        rig.pipeline.renderFrame();
    QCOMPARE(rig.sink.enqueued, 0);
    // The connection is checked before a frame is taken, so the pool allocates nothing. Previews
    // do not depend on the sink: ticks 2 and 4 still give theirs.
    QCOMPARE(rig.pipeline.pool().allocatedCount(), 0);
    QCOMPARE(previews, 2);
}

void TestOutputPipeline::fullSinkDropsFramesWithoutStalling()
{
    Rig rig;
    rig.sink.keepFrames = true; // nothing is ever consumed
    int previews = 0;
    rig.pipeline.onPreview = [&](const QImage &) { ++previews; };
    for (int i = 0; i < 20; ++i)
        rig.pipeline.renderFrame();
    const int sent = rig.sink.enqueued;
    // The exact limit of the pool is left open. What counts is that some frames went out and that
    // the pipeline then dropped frames instead of allocating without end.
    QVERIFY(sent > 0 && sent < 20);
    // Each frame sent is still held by the sink, so buffers in use and frames sent must agree.
    QCOMPARE(rig.pipeline.pool().inUseCount(), sent);
    // Half of the 20 ticks: previews go on while the frames for the sink are dropped.
    QCOMPARE(previews, 10);
    // Once the frames are let go, the pool serves again.
    rig.sink.held.clear();
    // Clearing held releases the last references. The sink's last picture is a copy and does not
    // count as a buffer in use.
    QCOMPARE(rig.pipeline.pool().inUseCount(), 0);
    rig.pipeline.renderFrame();
    QCOMPARE(rig.sink.enqueued, sent + 1);
}

void TestOutputPipeline::aspectFill_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QRgb>("expected");
    // Sources are red on the left half and blue on the right, with a green
    // band in the top quarter.
    QTest::newRow("16:9 left") << QSize(1280, 720) << false << QPoint(100, 1000) << qRgb(255, 0, 0);
    // 1280 × 720 scales by 2 with nothing cut: the band, 180 source rows, covers output rows 0 to
    // 359. Row 100 is inside it and row 1000 well below.
    QTest::newRow("16:9 top band") << QSize(1280, 720) << false << QPoint(100, 100) << qRgb(0, 255, 0);
    QTest::newRow("16:9 mirrored") << QSize(1280, 720) << true << QPoint(100, 1000) << qRgb(0, 0, 255);
    // 640 × 480 scales by 4 and loses 240 rows top and bottom: the band
    // (rows 0–119 of the source, 0–479 scaled) ends at output row 239.
    QTest::newRow("4:3 band cut") << QSize(640, 480) << false << QPoint(100, 200) << qRgb(0, 255, 0);
    // Output row 260 comes from source row (260 + 240) / 4 = 125, just below the band; row 200
    // comes from row 110, still inside it. Scaling without centring the cut would show green in
    // both.
    QTest::newRow("4:3 below band") << QSize(640, 480) << false << QPoint(100, 260) << qRgb(255, 0, 0);
}

void TestOutputPipeline::aspectFill()
{
    QFETCH(QSize, source);
    QFETCH(bool, mirror);
    QFETCH(QPoint, probe);
    QFETCH(QRgb, expected);
    QImage image = solid(source, Qt::red);
    QPainter painter(&image);
    painter.fillRect(QRect(source.width() / 2, 0, source.width() / 2, source.height()), Qt::blue);
    // The band is painted last, across both halves, so its colour does not depend on the side or
    // on mirroring.
    painter.fillRect(QRect(0, 0, source.width(), source.height() / 4), Qt::green);
    // The painter has to let go of the image before the image is used as a source.
    painter.end();
    const QImage filled = OutputPipeline::aspectFill(image, QSize(2560, 1440), mirror);
    QCOMPARE(filled.size(), QSize(2560, 1440));
    QCOMPARE(filled.pixel(probe), expected);
    // A null picture gives a null result, not an empty canvas of the requested size.
    QVERIFY(OutputPipeline::aspectFill(QImage(), QSize(10, 10), false).isNull());
}

void TestOutputPipeline::timerTicksOnTheVideoQueue()
{
    auto cameras = std::make_shared<SyntheticCameraBackend>();
    FakeRenderer renderer;
    RecordingSink sink;
    OutputPipeline pipeline(renderer, sink, cameras); // real clock
    SerialQueue &queue = pipeline.camera().videoQueue();
    QCOMPARE(queue.label(), QStringLiteral("quorvel.video"));
    pipeline.start(std::nullopt);
    pipeline.start(std::nullopt); // a second start keeps one timer
    QVERIFY(pipeline.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(pipeline.frameCount() >= 5, 10000);
    pipeline.stop();
    QVERIFY(!pipeline.isRunning());
    // Waits for a tick that was already running or queued when stop() was called; the count read
    // below is final only after that.
    queue.sync([] {});
    const qint64 count = pipeline.frameCount();
    // Long enough for several ticks, so a timer that survived the stop, such as one left by the
    // second start, would raise the count.
    QThread::msleep(100);
    queue.sync([] {});
    QCOMPARE(pipeline.frameCount(), count);
    QCOMPARE(renderer.resets.load(), 1);
}

void TestOutputPipeline::cameraFramesReachTheOutputUntilStopped()
{
    auto cameras = std::make_shared<SyntheticCameraBackend>();
    cameras->addCamera(QStringLiteral("synthetic-1"), QStringLiteral("Test Camera"));
    FakeRenderer renderer;
    RecordingSink sink;
    OutputPipeline pipeline(renderer, sink, cameras);
    SerialQueue &queue = pipeline.camera().videoQueue();
    auto lastIsBlack = [&] {
        bool black = true;
        // The sink's picture is replaced on the video queue, so it is read there too. Every eighth
        // pixel is looked at, 64 in the 64 × 64 corner. Before the first frame the picture is
        // null, the loops do not run and the answer is black, so the wait below cannot end too
        // early.
        queue.sync([&] {
            const QImage frame = sink.last;
            for (int y = 0; y < frame.height() && black; y += 8)
                for (int x = 0; x < frame.width() && black; x += 8)
                    black = frame.pixel(x, y) == qRgb(0, 0, 0);
        });
        return black;
    };
    pipeline.start(QStringLiteral("synthetic-1"));
    QTRY_VERIFY_WITH_TIMEOUT(!lastIsBlack(), 10000);
    // Without a camera the output goes on, on black.
    pipeline.start(std::nullopt);
    // Called while running, start() takes the camera away without ending the ticks. The last
    // camera picture goes too, and the frames turn black.
    QTRY_VERIFY_WITH_TIMEOUT(lastIsBlack(), 10000);
    QVERIFY(pipeline.isRunning());
    pipeline.stop();
}

void TestOutputPipeline::newTemplatesArePreparedBeforeTheyShow()
{
    auto cameras = std::make_shared<SyntheticCameraBackend>();
    FakeRenderer renderer;
    renderer.prepareMs = 200; // slower than a few ticks
    RecordingSink sink;
    OutputPipeline pipeline(renderer, sink, cameras);
    SerialQueue &queue = pipeline.camera().videoQueue();
    const Template a = named(QStringLiteral("#ff0000"), 0);
    pipeline.setTemplate(a);
    // Set and started at once: the first tick waits for the preparation,
    // which runs on a queue of its own.
    pipeline.start(std::nullopt);
    // Two entries are enough to see the order: the preparation logs itself at its end, 200 ms in,
    // and any tick that had not waited would be the first entry.
    QTRY_VERIFY_WITH_TIMEOUT(renderer.eventsSoFar().size() >= 2, 10000);
    QStringList events = renderer.eventsSoFar();
    QCOMPARE(events.first(), QStringLiteral("prepare #ff0000 on quorvel.prepare"));
    QCOMPARE(events.at(1), QStringLiteral("render #ff0000"));

    // The same template again prepares nothing; a new one is prepared while
    // the ticks go on with what they have.
    Template edited = a;
    edited.layers << Layer(QStringLiteral("x"), ShapeContent(), LayerFrame{});
    // Three changes in a row, of which only the blue template has a new id and something to
    // prepare; the edit keeps the id of A and clearing has no template.
    pipeline.setTemplate(edited);
    pipeline.setTemplate(named(QStringLiteral("#0000ff"), 0));
    pipeline.setTemplate(std::nullopt);
    const auto prepares = [&] { return renderer.eventsSoFar().filter(QStringLiteral("prepare")); };
    // Exactly two entries in total: the one from the start and the one for blue, both made on the
    // queue for preparations and not on the video queue.
    QTRY_COMPARE_WITH_TIMEOUT(prepares(),
                              (QStringList{QStringLiteral("prepare #ff0000 on quorvel.prepare"),
                                           QStringLiteral("prepare #0000ff on quorvel.prepare")}),
                              10000);

    // A stop empties the renderer, so a start prepares the live template again.
    pipeline.setTemplate(a);
    // The red template had been replaced in the meantime, so setting it again prepares it a third
    // time. Waiting for that here keeps the entry from landing behind the stop.
    QTRY_COMPARE_WITH_TIMEOUT(prepares().size(), 3, 10000);
    pipeline.stop();
    queue.sync([] {});
    // With the queue drained, no late render can be added, so this size is the index of the first
    // entry after the new start.
    const qsizetype stoppedAt = renderer.eventsSoFar().size();
    pipeline.start(std::nullopt);
    QTRY_VERIFY_WITH_TIMEOUT(renderer.eventsSoFar().size() >= stoppedAt + 2, 10000);
    events = renderer.eventsSoFar();
    QCOMPARE(events.at(stoppedAt), QStringLiteral("prepare #ff0000 on quorvel.prepare"));
    // Without a preparation of its own after the start, a render would stand in the place checked
    // before this one.
    QCOMPARE(events.at(stoppedAt + 1), QStringLiteral("render #ff0000"));
    pipeline.stop();
    queue.sync([] {});
}

QTEST_MAIN(TestOutputPipeline)
#include "tst_outputpipeline.moc"
