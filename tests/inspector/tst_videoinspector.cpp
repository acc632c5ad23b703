/*
 * Drives a VideoInspector through its own widgets and checks what reaches the model, above all
 * when an answer comes late or not at all. Most tests build a VideoRig, click or refresh, then
 * settle the pending size probe or import by hand and compare the layer or the whole draft with a
 * copy taken earlier. Settled results arrive through the event loop, so an expected change is
 * awaited with a QTRY_ macro, while an expected non-change usually gets a 20 ms wait. Probes are
 * settled by asset id, imports by the order in which they began.
 */
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/ContentInspectorMakers.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/InspectorToggle.h"
#include "Quorvel/inspector/VideoInspector.h"
#include "tests/editor/EditorRig.h"
#include "tests/inspector/InspectorRig.h"

#include <QComboBox>
#include <QPromise>
#include <QtTest>

#include <memory>

using namespace quorvel;
using namespace quorvel::testing;

// The video layer's inspector over the application model, with a fake
// panel, a fake store whose imports finish when the test says, and size
// probes answered by the test.
class TestVideoInspector : public QObject {
    Q_OBJECT
private slots:
    void withoutVideo();
    void sizeLineFollowsTheAssetAndIgnoresLateAnswers();
    void replacementShowsItsProgressAndKeepsTheLayersLook();
    void failedReplacementIsToldAndChangesNothing();
    void cancelledPanelDoesNothing();
    // Qt Test pairs this slot with the one named without _data and runs it first to get the rows,
    // so the two names have to change together.
    void lateReplacementNeverLandsOnAnotherLayer_data();
    void lateReplacementNeverLandsOnAnotherLayer();
    void overlappingReplacementsShareTheBusyText();
    void originalSizeKeepsTheCentre();
    void originalSizeAfterAFailedProbeOrAnotherVideoDoesNothing();
    void loopFitAndCornerRadius();
    void madeForVideoLayers();
};

namespace {

const QString clipAsset = QStringLiteral("clip.mov");

struct VideoRig {
    // The layer gets a fill fit, radius 18 and a frame away from the origin, so a reset to other
    // values would show up in later comparisons. The inspector is made last: its constructor
    // already probes the asset it finds, so the edit has to come first.
    VideoRig()
    {
        const QUuid id = layer.layerID();
        rig.editElsewhere([&](Template &tpl) {
            for (Layer &l : tpl.layers) {
                if (l.id == id) {
                    l.content = VideoContent{clipAsset, ImageFit::fill, 18, false};
                    l.frame = LayerFrame{100, 100, 800, 200};
                }
            }
        });
        rig.pause();
        inspector = make(layer);
    }

    // The probe captures this rig, so an inspector made here must be gone before the rig is.
    std::unique_ptr<VideoInspector> make(const LayerLens &lens)
    {
        return std::make_unique<VideoInspector>(rig.model(), lens, MediaServices{&store, &panels},
                                                [this](const QString &assetID) {
                                                    probed << assetID;
                                                    auto promise = std::make_shared<QPromise<QSize>>();
                                                    promise->start();
                                                    // A second probe of an asset still waiting replaces
                                                    // the first promise. The last reference to that one
                                                    // then goes, and an unfinished QPromise cancels its
                                                    // future when destroyed, so only the newest probe
                                                    // can be answered.
                                                    sizes.insert(assetID, promise);
                                                    return promise->future();
                                                });
    }
    // Settles the pending probe: a size becomes the result, nullopt an ImportError thrown to
    // whoever reads the future. take() forgets the promise, so each probe can be answered once and
    // a test must have caused a new one before answering the same asset again.
    void answerSize(const QString &assetID, std::optional<QSize> size)
    {
        auto promise = sizes.take(assetID);
        QVERIFY(promise);
        if (size)
            promise->addResult(*size);
        else
            promise->setException(std::make_exception_ptr(ImportError(QStringLiteral("gone"))));
        promise->finish();
    }
    VideoContent content() const { return std::get<VideoContent>(layer.read()->content); }
    std::optional<QString> busy() { return rig.model().busyMessage(); }

    // Declaration order matters: the layer lens is built from the rig, and the inspector, declared
    // last, is destroyed first, while the model, store, panels and promises it uses are still
    // there.
    InspectorRig rig;
    FakeMediaStore store;
    FakeMediaPanels panels;
    LayerLens layer{rig.model(), rig.show.id, rig.layerID(QStringLiteral("Clip"))};
    QStringList probed;
    QHash<QString, std::shared_ptr<QPromise<QSize>>> sizes;
    std::unique_ptr<VideoInspector> inspector;
};

} // namespace

// Works on the Clip layer as InspectorRig leaves it, without the asset that VideoRig would add.
// The probe would answer at once with 1 × 1, so a needless call would show in the count.
void TestVideoInspector::withoutVideo()
{
    InspectorRig rig;
    FakeMediaStore store;
    FakeMediaPanels panels;
    int probes = 0;
    VideoInspector inspector(rig.model(), LayerLens(rig.model(), rig.show.id, rig.layerID(QStringLiteral("Clip"))),
                             MediaServices{&store, &panels}, [&probes](const QString &) {
                                 ++probes;
                                 return QtFuture::makeReadyFuture(QSize(1, 1));
                             });
    QVERIFY(!inspector.originalSizeButton()->isEnabled());
    QVERIFY(inspector.infoLabel()->isHidden());
    QCOMPARE(inspector.info(), std::nullopt);
    QCOMPARE(probes, 0);
}

void TestVideoInspector::sizeLineFollowsTheAssetAndIgnoresLateAnswers()
{
    VideoRig v;
    QCOMPARE(v.probed, QStringList{clipAsset});
    QVERIFY(v.inspector->originalSizeButton()->isEnabled());
    QCOMPARE(v.inspector->info(), std::nullopt);
    v.answerSize(clipAsset, QSize(1280, 720));
    QTRY_COMPARE(v.inspector->info(), QStringLiteral("1280 \u00D7 720 px"));
    QVERIFY(!v.inspector->infoLabel()->isHidden());

    // Another video (as after an undo): probed again; the old asset's late
    // answer is dropped, the new one's shown.
    const QUuid id = v.layer.layerID();
    v.rig.editElsewhere([id](Template &tpl) {
        for (Layer &l : tpl.layers)
            if (l.id == id)
                std::get<VideoContent>(l.content).assetID = QStringLiteral("gone.mov");
    });
    // Each refresh finds an asset other than the last one seen: the edit gives gone.mov, undo
    // clip.mov, redo gone.mov. With the probe from the constructor that makes the four entries
    // compared below.
    v.inspector->refresh();
    v.rig.model().undo(v.rig.show.id);
    v.inspector->refresh();
    v.rig.model().redo(v.rig.show.id);
    v.inspector->refresh();
    QCOMPARE(v.probed, QStringList({clipAsset, "gone.mov", clipAsset, "gone.mov"}));
    // This settles the probe made after the undo, though the layer has moved on to gone.mov. The
    // size differs from 1280 × 720 so that a wrongly accepted answer would change the text.
    v.answerSize(clipAsset, QSize(640, 480));
    QTest::qWait(20);
    QCOMPARE(v.inspector->info(), QStringLiteral("1280 \u00D7 720 px"));
    v.answerSize(QStringLiteral("gone.mov"), std::nullopt);
    QTRY_COMPARE(v.inspector->info(), QStringLiteral("The video file is missing"));
}

void TestVideoInspector::replacementShowsItsProgressAndKeepsTheLayersLook()
{
    VideoRig v;
    const LayerFrame frame = v.layer.read()->frame;
    v.panels.video = QStringLiteral("/home/me/Videos/clip.webm");
    v.inspector->replaceButton()->click();
    QCOMPARE(v.panels.asked, QStringList{"video"});
    QCOMPARE(v.store.calls, QStringList{"video clip.webm"});
    QCOMPARE(v.busy(), QStringLiteral("Adding \u201Cclip\u201D\u2026"));

    // A 300-frame conversion reports after frames 1, 11, 21, …, 300.
    QStringList shown{*v.busy()};
    for (int frame : {1, 11, 21, 31, 300}) {
        v.store.reportProgress(0, frame / 300.0);
        QTRY_VERIFY(v.busy() && !shown.contains(*v.busy()));
        shown << *v.busy();
    }
    // Percentages are cut, not rounded: 11 of 300 is 3.67% and shows as 3%.
    QCOMPARE(shown,
             QStringList({"Adding \u201Cclip\u201D\u2026", "Converting \u201Cclip\u201D \u2013 0%",
                          "Converting \u201Cclip\u201D \u2013 3%", "Converting \u201Cclip\u201D \u2013 7%",
                          "Converting \u201Cclip\u201D \u2013 10%", "Converting \u201Cclip\u201D \u2013 100%"}));

    v.store.finishVideo(0, QSize(1920, 1080));
    QTRY_COMPARE(v.busy(), std::nullopt);
    QCOMPARE(v.content(), (VideoContent{QStringLiteral("VID-clip.webm"), ImageFit::fill, 18, false}));
    // The returned size is not used: the frame stays.
    QCOMPARE(v.layer.read()->frame, frame);
    // A progress report after the end does not bring the text back.
    v.store.reportProgress(0, 0.5);
    QTest::qWait(20);
    QCOMPARE(v.busy(), std::nullopt);
    QVERIFY(v.panels.errors.isEmpty());
}

void TestVideoInspector::failedReplacementIsToldAndChangesNothing()
{
    VideoRig v;
    const Template before = v.rig.editable();
    v.panels.video = QStringLiteral("/tmp/old.webm");
    v.inspector->replaceButton()->click();
    const QString message = QStringLiteral("\u201Cold.webm\u201D uses VP8. Only VP9 WebM videos can be converted.");
    v.store.failVideo(0, message);
    QTRY_COMPARE(v.busy(), std::nullopt);
    QCOMPARE(v.panels.errors, QStringList{message});
    QCOMPARE(v.rig.editable(), before);
}

void TestVideoInspector::cancelledPanelDoesNothing()
{
    VideoRig v;
    const Template before = v.rig.editable();
    v.inspector->replaceButton()->click();
    QCOMPARE(v.panels.asked, QStringList{"video"});
    QVERIFY(v.store.calls.isEmpty());
    QCOMPARE(v.busy(), std::nullopt);
    QCOMPARE(v.rig.editable(), before);
}

// Each row names what happens between the click and the end of the import. Only a reordered layer
// and a closed editor still leave a video layer with the same id, so only those two expect the new
// file to arrive.
void TestVideoInspector::lateReplacementNeverLandsOnAnotherLayer_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("layer deleted") << "delete";
    QTest::newRow("layers reordered") << "reorder";
    QTest::newRow("layer became text") << "retype";
    QTest::newRow("editor closed") << "close";
    QTest::newRow("template deleted") << "template";
}

void TestVideoInspector::lateReplacementNeverLandsOnAnotherLayer()
{
    QFETCH(QString, meanwhile);
    VideoRig v;
    v.panels.video = QStringLiteral("/tmp/new.mov");
    v.inspector->replaceButton()->click();
    QVERIFY(v.busy());

    const QUuid id = v.layer.layerID();
    if (meanwhile == QLatin1String("delete")) {
        v.rig.editElsewhere([id](Template &tpl) { tpl.layers.removeIf([id](const Layer &l) { return l.id == id; }); });
    } else if (meanwhile == QLatin1String("reorder")) {
        v.rig.editElsewhere([](Template &tpl) { std::reverse(tpl.layers.begin(), tpl.layers.end()); });
    } else if (meanwhile == QLatin1String("retype")) {
        // The id still matches here, so finding the layer is not enough: its content has to be a
        // video too.
        v.rig.editElsewhere([id](Template &tpl) {
            for (Layer &l : tpl.layers)
                if (l.id == id)
                    l.content = TextContent{};
        });
    } else if (meanwhile == QLatin1String("close")) {
        // The import outlives the inspector that began it: the file still reaches the draft and
        // the busy text still ends.
        v.inspector.reset();
    } else {
        v.inspector.reset();
        v.rig.model().deleteTemplates({v.rig.show.id});
    }
    // Both copies are taken after the change above, so any difference later comes from the import
    // alone.
    const QList<Template> templates = v.rig.model().templates();
    const std::optional<Template> before = v.rig.model().editableTemplate(v.rig.show.id);

    v.store.finishVideo(0, QSize(1280, 720));
    QTRY_COMPARE(v.busy(), std::nullopt);
    QVERIFY(v.panels.errors.isEmpty());
    // Saved templates are never touched; only the draft of the edited one.
    QCOMPARE(v.rig.model().templates(), templates);
    // Dereferenced only in the two rows where the template still exists; after its deletion there
    // may be nothing in it.
    std::optional<Template> expected = before;
    if (meanwhile == QLatin1String("reorder") || meanwhile == QLatin1String("close")) {
        // Still there and still a video: found by id, it alone gets the new
        // file, wherever it now stands.
        for (Layer &l : expected->layers)
            if (l.id == id)
                std::get<VideoContent>(l.content).assetID = QStringLiteral("VID-new.mov");
    }
    QCOMPARE(v.rig.model().editableTemplate(v.rig.show.id), expected);
}

void TestVideoInspector::overlappingReplacementsShareTheBusyText()
{
    VideoRig v;
    Layer second(QStringLiteral("Second clip"), VideoContent{}, LayerFrame{0, 0, 640, 360});
    v.rig.editElsewhere([&second](Template &tpl) { tpl.layers << second; });
    const LayerLens secondLayer(v.rig.model(), v.rig.show.id, second.id);
    std::unique_ptr<VideoInspector> other = v.make(secondLayer);

    v.panels.video = QStringLiteral("/tmp/first.webm");
    v.inspector->replaceButton()->click();
    v.panels.video = QStringLiteral("/tmp/second.mov");
    other->replaceButton()->click();
    QCOMPARE(v.busy(), QStringLiteral("Adding \u201Csecond\u201D\u2026"));

    // The first ends while the second still runs: the text stays.
    v.store.finishVideo(0, QSize(1, 1));
    QTest::qWait(20);
    // The text goes only when the last running import ends, not with the first.
    QVERIFY(v.busy());
    QCOMPARE(v.content().assetID, QStringLiteral("VID-first.webm"));
    v.store.finishVideo(1, QSize(1, 1));
    QTRY_COMPARE(v.busy(), std::nullopt);
    QCOMPARE(std::get<VideoContent>(secondLayer.read()->content).assetID, QStringLiteral("VID-second.mov"));
}

void TestVideoInspector::originalSizeKeepsTheCentre()
{
    VideoRig v;
    // Settles the probe made when the inspector was built. The click then starts one of its own,
    // which the next answer settles; without it answerSize would find no promise.
    v.answerSize(clipAsset, QSize(1280, 720));
    v.inspector->originalSizeButton()->click();
    v.answerSize(clipAsset, QSize(1280, 720));
    // The centre of the 800 × 200 frame at (100, 100) is (500, 200). Half of 1280 × 720 is 640 ×
    // 360, which gives the corner (-140, -160).
    QTRY_COMPARE(v.layer.read()->frame, (LayerFrame{-140, -160, 1280, 720}));
    QCOMPARE(v.content(), (VideoContent{clipAsset, ImageFit::fill, 18, false}));
    v.rig.model().undo(v.rig.show.id);
    QCOMPARE(v.layer.read()->frame, (LayerFrame{100, 100, 800, 200}));
}

void TestVideoInspector::originalSizeAfterAFailedProbeOrAnotherVideoDoesNothing()
{
    VideoRig v;
    v.answerSize(clipAsset, QSize(1280, 720));
    const Template before = v.rig.editable();
    v.inspector->originalSizeButton()->click();
    v.answerSize(clipAsset, std::nullopt);
    QTest::qWait(20);
    QCOMPARE(v.rig.editable(), before);

    // The layer shows another video by the time the probe answers.
    v.inspector->originalSizeButton()->click();
    const QUuid id = v.layer.layerID();
    v.rig.editElsewhere([id](Template &tpl) {
        for (Layer &l : tpl.layers)
            if (l.id == id)
                std::get<VideoContent>(l.content).assetID = QStringLiteral("other.mov");
    });
    const Template changed = v.rig.editable();
    // The answer belongs to clip.mov while the layer now shows other.mov; applied, it would give
    // the layer another video's size.
    v.answerSize(clipAsset, QSize(1280, 720));
    QTest::qWait(20);
    QCOMPARE(v.rig.editable(), changed);
}

void TestVideoInspector::loopFitAndCornerRadius()
{
    VideoRig v;
    QVERIFY(!v.inspector->loopToggle()->isChecked());
    v.inspector->loopToggle()->click();
    QVERIFY(v.content().loop);
    QCOMPARE(v.inspector->fitPicker()->currentIndex(), 1);
    // setCurrentIndex() would not emit activated(), which QComboBox sends only for a user's
    // choice, so the signal is emitted by hand.
    emit v.inspector->fitPicker()->activated(2);
    QCOMPARE(v.content().fit, ImageFit::stretch);
    // A value below the range is raised to 0 instead of being stored as it is.
    v.inspector->cornerRadiusRow()->writeFromSlider(-4);
    QCOMPARE(v.content().cornerRadius, 0.0);
    QCOMPARE(v.content().assetID, clipAsset);
}

void TestVideoInspector::madeForVideoLayers()
{
    InspectorRig rig;
    QWidget parent;
    const ContentInspectorContext context{rig.model(), LayerLens(rig.model(), rig.show.id, rig.layerID("Clip"))};
    QVERIFY(dynamic_cast<VideoInspector *>(makeVideoInspector(context, &parent)));
}

QTEST_MAIN(TestVideoInspector)
#include "tst_videoinspector.moc"
