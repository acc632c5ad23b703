/*
 * Checks what the picture inspector shows for a layer and what its controls write to it. ImageRig
 * makes pictures from a table of sizes and hands out animation futures that stay open until a test
 * answers them, so late answers can be played on purpose. Tests put content into the layer from
 * outside the inspector and refresh it, then read the inspector's own writes back through the
 * layer lens. An animation answer may be shown only while its picture is still the one on display.
 */
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/ContentInspectorMakers.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/ImageInspector.h"
#include "Quorvel/inspector/PictureRow.h"
#include "Quorvel/inspector/PictureThumbnail.h"
#include "tests/inspector/InspectorRig.h"

#include <QComboBox>
#include <QPromise>
#include <QtTest>

#include <memory>

using namespace quorvel;
using namespace quorvel::testing;

// The picture layer's inspector over the application model, with a fake
// panel, store and asset library.
class TestImageInspector : public QObject {
    Q_OBJECT
private slots:
    void withoutPicture();
    void stillPicture();
    void missingFileShowsTheSymbolAndOriginalSizeDoesNothing();
    void originalSizeKeepsTheCentre_data();
    void originalSizeKeepsTheCentre();
    void replaceKeepsFrameFitAndRadius();
    void cancelledOrFailedReplaceChangesNothing();
    void animationLabelArrivesLaterAndOnlyForTheShownPicture();
    void fitAndCornerRadius();
    void pictureRowStacksWhenNarrow();
    void madeForPictureLayers();
};

namespace {

// Member order matters: layer is built from rig, and inspector comes last, so it is destroyed
// before the tables and promises its look-ups use. The look-ups capture this, so a rig must stay
// where it was built.
struct ImageRig {
    ImageRig()
    {
        // Starts from the rig's fake access and replaces the picture look-up alone; choosing,
        // importing and reporting stay with rig.pictures.
        PictureAccess access = rig.pictures.access();
        access.picture = [this](const QString &assetID) {
            // An id that isn't in the table gives a default QSize, which counts as empty, so the
            // look-up returns a null image as for a missing file.
            const QSize size = sizes.value(assetID);
            if (size.isEmpty())
                return QImage();
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has uninitialised pixels.
            image.fill(Qt::red);
            return image;
        };
        // Records the question and returns a future that stays open until answer() is called for
        // the same id.
        const ImageInspector::AnimationLookup animations = [this](const QString &assetID) {
            asked << assetID;
            // Shared because QPromise can only be moved, while a QHash needs values it can copy.
            auto promise = std::make_shared<QPromise<ImageInspector::Animation>>();
            promise->start();
            pending.insert(assetID, promise);
            return promise->future();
        };
        // The inspector gets two views of one layer, its content and its frame, so it can write
        // either without the other.
        inspector = std::make_unique<ImageInspector>(contentLens<ImageContent>(layer),
                                                     layerField(layer).member(&Layer::frame), access, animations);
    }

    // Reads the layer anew on each call and so sees the latest write. std::get throws if the layer
    // holds another kind of content.
    ImageContent content() const { return std::get<ImageContent>(layer.read()->content); }
    LayerFrame frame() const { return layer.read()->frame; }
    // Changes the layer by an edit that doesn't come from the inspector, and the frame only if one
    // is given. The refresh at the end makes the inspector show the new content before this
    // returns.
    void setContent(const ImageContent &value, std::optional<LayerFrame> frame = std::nullopt)
    {
        const QUuid id = layer.layerID();
        rig.editElsewhere([&](Template &tpl) {
            for (Layer &l : tpl.layers) {
                if (l.id == id) {
                    l.content = value;
                    if (frame)
                        l.frame = *frame;
                }
            }
        });
        inspector->refresh();
    }
    // Closes the open question for assetID, with a result or, for a picture that isn't animated,
    // with an exception. take() also removes the promise, so the inspector must have asked about
    // this id since its last answer; otherwise the pointer is null.
    void answer(const QString &assetID, std::optional<ImageInspector::Animation> animation)
    {
        auto promise = pending.take(assetID);
        if (animation)
            promise->addResult(*animation);
        else
            promise->setException(std::make_exception_ptr(std::runtime_error("still")));
        // Neither a result nor an exception ends the promise by itself.
        promise->finish();
    }

    InspectorRig rig;
    LayerLens layer{rig.model(), rig.show.id, rig.layerID(QStringLiteral("Logo"))};
    // An id listed here has a picture; gone.png is left out on purpose. picked.png is the id the
    // fake import gives for a chosen file.
    QHash<QString, QSize> sizes{{QStringLiteral("logo.png"), {400, 300}},
                                {QStringLiteral("huge.png"), {3840, 2160}},
                                {QStringLiteral("spin.gif"), {64, 64}},
                                {QStringLiteral("picked.png"), {1920, 1080}}};
    // Animation questions in the order they were put, repeats included, so tests can also prove
    // that nothing was asked.
    QStringList asked;
    QHash<QString, std::shared_ptr<QPromise<ImageInspector::Animation>>> pending;
    std::unique_ptr<ImageInspector> inspector;
};

} // namespace

// Uses the layer as the rig makes it, with no content set first.
void TestImageInspector::withoutPicture()
{
    ImageRig r;
    QVERIFY(r.inspector->thumbnail()->picture().isNull());
    QVERIFY(!r.inspector->originalSizeButton()->isEnabled());
    QVERIFY(r.inspector->sizeLabel()->isHidden());
    QVERIFY(r.inspector->animationRow()->isHidden());
    QVERIFY(r.asked.isEmpty());
}

void TestImageInspector::stillPicture()
{
    ImageRig r;
    r.setContent(ImageContent{QStringLiteral("logo.png"), ImageFit::fit, 0});
    QCOMPARE(r.inspector->thumbnail()->picture().size(), QSize(400, 300));
    QVERIFY(r.inspector->originalSizeButton()->isEnabled());
    QVERIFY(!r.inspector->sizeLabel()->isHidden());
    QCOMPARE(r.inspector->sizeLabel()->text(), QStringLiteral("400 \u00D7 300 px"));
    // A one-frame picture: the look-up fails and no label shows.
    QCOMPARE(r.asked, QStringList{"logo.png"});
    r.answer(QStringLiteral("logo.png"), std::nullopt);
    // The row is hidden already, so there is no change to wait for. Running events for 20 ms gives
    // the failed answer time to arrive before the check.
    QTest::qWait(20);
    QVERIFY(r.inspector->animationRow()->isHidden());
}

// The layer names a picture, but no image can be had for it. Unlike with no picture at all, the
// button stays enabled, and a click must leave the template as it was, since there is no size to
// apply.
void TestImageInspector::missingFileShowsTheSymbolAndOriginalSizeDoesNothing()
{
    ImageRig r;
    r.setContent(ImageContent{QStringLiteral("gone.png"), ImageFit::fit, 0});
    QVERIFY(r.inspector->thumbnail()->picture().isNull());
    QVERIFY(r.inspector->sizeLabel()->isHidden());
    QVERIFY(r.inspector->animationRow()->isHidden());
    QVERIFY(r.asked.isEmpty());
    QVERIFY(r.inspector->originalSizeButton()->isEnabled());
    const Template before = r.rig.editable();
    r.inspector->originalSizeButton()->click();
    QCOMPARE(r.rig.editable(), before);
}

// In the first row the centre is (100 + 400, 100 + 100) = (500, 200), so a 400 × 300 frame starts
// at (500 - 200, 200 - 150) = (300, 50). The second has its centre at (960, 540) and starts at
// (-960, -540): the frame may reach past the canvas and is not clamped.
void TestImageInspector::originalSizeKeepsTheCentre_data()
{
    QTest::addColumn<QString>("asset");
    QTest::addColumn<LayerFrame>("frame");
    QTest::addColumn<LayerFrame>("expected");
    QTest::newRow("smaller") << "logo.png" << LayerFrame{100, 100, 800, 200} << LayerFrame{300, 50, 400, 300};
    QTest::newRow("beyond the canvas") << "huge.png" << LayerFrame{0, 0, 1920, 1080}
                                       << LayerFrame{-960, -540, 3840, 2160};
}

void TestImageInspector::originalSizeKeepsTheCentre()
{
    QFETCH(QString, asset);
    QFETCH(LayerFrame, frame);
    QFETCH(LayerFrame, expected);
    ImageRig r;
    r.setContent(ImageContent{asset, ImageFit::fill, 12}, frame);
    r.rig.pause();
    r.inspector->originalSizeButton()->click();
    QCOMPARE(r.frame(), expected);
    QCOMPARE(r.content(), (ImageContent{asset, ImageFit::fill, 12}));
    // One undo must bring back the frame that setContent stored.
    r.rig.model().undo(r.rig.show.id);
    QCOMPARE(r.frame(), frame);
}

// Only the asset id may change. The 30 × 40 frame stays, although the new picture is 1920 × 1080.
void TestImageInspector::replaceKeepsFrameFitAndRadius()
{
    ImageRig r;
    r.setContent(ImageContent{QStringLiteral("logo.png"), ImageFit::stretch, 24}, LayerFrame{10, 20, 30, 40});
    r.rig.pictures.chosen = QStringLiteral("/home/me/Pictures/badge.png");
    r.inspector->replaceButton()->click();
    // The chosen path goes to the import, and the layer stores the id that comes back, not the
    // path.
    QCOMPARE(r.rig.pictures.imported, QStringList{"/home/me/Pictures/badge.png"});
    QCOMPARE(r.content(), (ImageContent{QStringLiteral("picked.png"), ImageFit::stretch, 24}));
    QCOMPARE(r.frame(), (LayerFrame{10, 20, 30, 40}));
    // The new picture shows at once.
    r.inspector->refresh();
    QCOMPARE(r.inspector->sizeLabel()->text(), QStringLiteral("1920 \u00D7 1080 px"));
    QCOMPARE(r.inspector->thumbnail()->picture().size(), QSize(1920, 1080));
}

void TestImageInspector::cancelledOrFailedReplaceChangesNothing()
{
    ImageRig r;
    r.setContent(ImageContent{QStringLiteral("logo.png"), ImageFit::fit, 0});
    const Template before = r.rig.editable();
    // No chosen path stands for a panel closed without a choice: it opens once and nothing is
    // written.
    r.rig.pictures.chosen.reset();
    r.inspector->replaceButton()->click();
    QCOMPARE(r.rig.pictures.panels, 1);
    QCOMPARE(r.rig.editable(), before);

    // A failure is told, with the import's own message.
    r.rig.pictures.chosen = QStringLiteral("/tmp/photo.heic");
    r.rig.pictures.failure = QStringLiteral("\u201Cphoto.heic\u201D can't be opened.");
    r.inspector->replaceButton()->click();
    QCOMPARE(r.rig.editable(), before);
    // Comparing the whole list shows that the failure was told exactly once and that the cancelled
    // panel before it reported nothing.
    QCOMPARE(r.rig.pictures.reports, QStringList{"\u201Cphoto.heic\u201D can't be opened."});
}

// An answer for spin.gif that comes while logo.png is shown must be dropped, or the label would
// describe the wrong picture. Going back to spin.gif has to ask again.
void TestImageInspector::animationLabelArrivesLaterAndOnlyForTheShownPicture()
{
    ImageRig r;
    r.setContent(ImageContent{QStringLiteral("spin.gif"), ImageFit::fit, 0});
    QVERIFY(r.inspector->animationRow()->isHidden());
    // The user moves on to another picture before the first is measured.
    r.setContent(ImageContent{QStringLiteral("logo.png"), ImageFit::fit, 0});
    // The question about logo.png stays open to the end of the test.
    r.answer(QStringLiteral("spin.gif"), ImageInspector::Animation{24, 2.4});
    QTest::qWait(20);
    QVERIFY(r.inspector->animationRow()->isHidden());

    r.setContent(ImageContent{QStringLiteral("spin.gif"), ImageFit::fit, 0});
    QCOMPARE(r.asked, QStringList({"spin.gif", "logo.png", "spin.gif"}));
    r.answer(QStringLiteral("spin.gif"), ImageInspector::Animation{24, 2.4});
    QTRY_VERIFY(!r.inspector->animationRow()->isHidden());
    QCOMPARE(r.inspector->animationLabel()->text(), QStringLiteral("Animated \u00B7 24 frames \u00B7 2.4 s"));
    QCOMPARE(r.inspector->sizeLabel()->text(), QStringLiteral("64 \u00D7 64 px"));
    // Another refresh of the same picture asks nothing again.
    r.inspector->refresh();
    QCOMPARE(r.asked.size(), 3);
}

void TestImageInspector::fitAndCornerRadius()
{
    ImageRig r;
    QCOMPARE(r.inspector->fitPicker()->itemText(0), QStringLiteral("Fit"));
    // Raised by hand because a combo box sends activated only for a user's choice, not for
    // setCurrentIndex. The box's own index doesn't move here; the refresh below sets it from the
    // stored fit.
    emit r.inspector->fitPicker()->activated(1);
    QCOMPARE(r.content().fit, ImageFit::fill);
    r.inspector->cornerRadiusRow()->writeFromSlider(301);
    // 301 from the slider is stored as 300, and after the refresh the row shows the stored value.
    QCOMPARE(r.content().cornerRadius, 300.0);
    r.inspector->refresh();
    QCOMPARE(r.inspector->fitPicker()->currentIndex(), 1);
    QCOMPARE(r.inspector->cornerRadiusRow()->value(), 300.0);
}

// The inspector's width decides the layout: at 420 the thumbnail is left of the button, at 150
// above it. Layout follows with later events, so the checks wait for it.
void TestImageInspector::pictureRowStacksWhenNarrow()
{
    ImageRig r;
    auto *row = static_cast<PictureRow *>(r.inspector->pictureRow());
    r.inspector->resize(420, 600);
    r.inspector->show();
    QTRY_VERIFY(row->isSideBySide());
    // mapTo gives the button's corner in the row's coordinates, even if the button sits in a
    // nested widget.
    QVERIFY(r.inspector->thumbnail()->geometry().right() < r.inspector->replaceButton()->mapTo(row, QPoint()).x());
    r.inspector->resize(150, 600);
    QTRY_VERIFY(!row->isSideBySide());
    QTRY_VERIFY(r.inspector->thumbnail()->geometry().bottom() < r.inspector->replaceButton()->mapTo(row, QPoint()).y());
}

// The cast gives null if the maker returns another class. parent is declared after rig, so it and
// the children it owns are destroyed before the model.
void TestImageInspector::madeForPictureLayers()
{
    InspectorRig rig;
    QWidget parent;
    const ContentInspectorContext context{rig.model(), LayerLens(rig.model(), rig.show.id, rig.layerID("Logo"))};
    QVERIFY(dynamic_cast<ImageInspector *>(makeImageInspector(context, &parent)));
}

// The inspector is a widget and the animation answers need an event loop, so a full application
// object is required.
QTEST_MAIN(TestImageInspector)
#include "tst_imageinspector.moc"
