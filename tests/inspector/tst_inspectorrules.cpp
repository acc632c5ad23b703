/*
 * Tests the rules behind the inspector, mostly without its widgets: functions that take a
 * template, a model or a lens and return a value or write a change. Questions about a template's
 * origin and hotkey go to the saved template, while layers and the background are edited in the
 * draft, which the rig's editable returns. Pictures come through a PictureAccess, which asks a
 * panel, imports the file and reports a refusal; a background is written only once that has
 * succeeded. Tables with extreme values pin down rounding, alignment, parsing and the change from
 * one background kind to another.
 */
#include "Quorvel/app/TemplateLens.h"
#include "Quorvel/editor/MediaServices.h"
#include "Quorvel/editor/SharedMediaStore.h"
#include "Quorvel/inspector/BackgroundRules.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/InspectorRules.h"
#include "Quorvel/inspector/LayerInspectorRules.h"
#include "Quorvel/inspector/LayerRowRules.h"
#include "Quorvel/store/AssetLibrary.h"
#include "Quorvel/store/TemplateStore.h"
#include "tests/editor/EditorRig.h"
#include "tests/inspector/InspectorRig.h"
#include "tests/store/TestPictures.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::testing;

class TestInspectorRules : public QObject {
    Q_OBJECT
private slots:
    // The template's own section.
    void builtInComesFromTheSavedTemplate();
    void savedHotkeyIgnoresTheDraft();
    void settingTheHotkeyStoresItAtOnceWithoutAnUndoStep();
    void conflictLeavesTheTemplateItselfOut();
    void selectedLayerIsFoundById();

    // The layer list's rows.
    void payloadIsTheUpperCaseId();
    // A slot ending in _data is no test of its own: Qt Test calls it to fill the table, then runs
    // the slot of the same name once for each row.
    void payloadParsing_data();
    void payloadParsing();
    void dropEdgeFollowsWhereTheLayerLands_data();
    void dropEdgeFollowsWhereTheLayerLands();
    void rowTexts();

    // The layer's own sections.
    void contentLensDefaultsForEveryKind();
    void opacityPercent_data();
    void opacityPercent();
    void alignment_data();
    void alignment();
    void rotationAndHeaderFollowTheKind();

    // The background.
    void backgroundReadsTheDefaultAndNeverStoresNone();
    void withKind_data();
    void withKind();
    void setKindAsksForAPictureOnlyWhenNoneIsStored();
    void cancelledOrFailedPictureWritesNothing();
    void chooseImageKeepsKindFillAndFit();
    void picturesComeInAsTheEditorsDropsDo_data();
    void picturesComeInAsTheEditorsDropsDo();
    void colourMakesTheFillSolid();
    void webcamWarning_data();
    void webcamWarning();
    void makeWebcamSmallerPutsTheWebcamBehindAll();
};

void TestInspectorRules::builtInComesFromTheSavedTemplate()
{
    InspectorRig rig;
    QVERIFY(InspectorRules::isBuiltIn(rig.model(), rig.builtIn.id));
    QVERIFY(!InspectorRules::isBuiltIn(rig.model(), rig.show.id));
    // An id that no template has counts as not built in.
    QVERIFY(!InspectorRules::isBuiltIn(rig.model(), QUuid::createUuid()));
    // A draft of the user template that claims a library id changes nothing:
    // drafts are not consulted.
    rig.editElsewhere([](Template &t) { t.libraryID = QStringLiteral("lower-third"); });
    QVERIFY(!InspectorRules::isBuiltIn(rig.model(), rig.show.id));
    // Only the opening words are compared, 17 and 15 characters long, so the rest of the footer
    // can be reworded without touching this test.
    QCOMPARE(InspectorRules::templateFooter(true).left(17), QStringLiteral("Built-in template"));
    QCOMPARE(InspectorRules::templateFooter(false).left(15), QStringLiteral("Shortcuts save "));
}

void TestInspectorRules::savedHotkeyIgnoresTheDraft()
{
    InspectorRig rig;
    // The draft now has F6 while the saved template keeps its own shortcut, so reading the wrong
    // one of the two would show.
    rig.editElsewhere([](Template &t) { t.hotkey = Hotkey{97, 0, QStringLiteral("F6")}; });
    QCOMPARE(InspectorRules::savedHotkey(rig.model(), rig.show.id), rig.show.hotkey);
    // A template without a shortcut and an id without a template both give an empty result.
    QVERIFY(!InspectorRules::savedHotkey(rig.model(), rig.guest.id));
    QVERIFY(!InspectorRules::savedHotkey(rig.model(), QUuid::createUuid()));
}

void TestInspectorRules::settingTheHotkeyStoresItAtOnceWithoutAnUndoStep()
{
    InspectorRig rig;
    const Hotkey f7{98, 0, QStringLiteral("F7")};
    // Without a draft: the saved template only, no undo step.
    InspectorRules::setHotkey(rig.model(), rig.guest.id, f7);
    QCOMPARE(rig.model().savedTemplate(rig.guest.id)->hotkey, f7);
    // A shortcut set here cannot be undone, so the undo list must not offer it.
    QVERIFY(!rig.model().canUndo(rig.guest.id));

    // With a draft: both, and discarding the draft keeps it.
    rig.editElsewhere([](Template &t) { t.name = QStringLiteral("Evening Show (edited)"); });
    InspectorRules::setHotkey(rig.model(), rig.show.id, f7);
    // The shortcut goes into the saved template and the draft alike. In the saved one alone,
    // saving the draft later would bring the old shortcut back; in the draft alone, discarding
    // would lose it.
    QCOMPARE(rig.model().savedTemplate(rig.show.id)->hotkey, f7);
    QCOMPARE(rig.editable().hotkey, f7);
    rig.model().discardDraft(rig.show.id);
    // With the draft gone, editable reads the saved template, which must have F7 as well.
    QCOMPARE(rig.editable().hotkey, f7);

    // No value clears the shortcut.
    InspectorRules::setHotkey(rig.model(), rig.show.id, std::nullopt);
    QVERIFY(!rig.model().savedTemplate(rig.show.id)->hotkey);

    // A template that is gone changes nothing.
    const QList<Template> before = rig.model().templates();
    InspectorRules::setHotkey(rig.model(), QUuid::createUuid(), f7);
    QCOMPARE(rig.model().templates(), before);
}

void TestInspectorRules::conflictLeavesTheTemplateItselfOut()
{
    InspectorRig rig;
    // Its own shortcut is no conflict; another template's is, by name.
    QVERIFY(!InspectorRules::hotkeyConflict(rig.model(), rig.show.id, *rig.show.hotkey));
    QCOMPARE(InspectorRules::hotkeyConflict(rig.model(), rig.show.id, *rig.other.hotkey),
             std::optional<QString>(rig.other.name));
    QCOMPARE(InspectorRules::hotkeyConflict(rig.model(), rig.other.id, *rig.show.hotkey),
             std::optional<QString>(rig.show.name));
    // No template in the rig has F8, so there is no name to return.
    QVERIFY(!InspectorRules::hotkeyConflict(rig.model(), rig.show.id, Hotkey{99, 0, QStringLiteral("F8")}));
}

void TestInspectorRules::selectedLayerIsFoundById()
{
    InspectorRig rig;
    const Template tpl = rig.editable();
    // The index counts from 0 in the order the layers are stored: Name is the third layer.
    QCOMPARE(InspectorRules::selectedLayerIndex(tpl, rig.layerID(QStringLiteral("Name"))), std::optional<qsizetype>(2));
    // No selection and the id of a layer that is not in the template both give no index.
    QVERIFY(!InspectorRules::selectedLayerIndex(tpl, std::nullopt));
    QVERIFY(!InspectorRules::selectedLayerIndex(tpl, QUuid::createUuid()));
}

void TestInspectorRules::payloadIsTheUpperCaseId()
{
    const QUuid id = QUuid::createUuid();
    const QString payload = LayerRowRules::payload(id);
    // 36 characters are 32 hex digits and 4 hyphens, so the braces that QUuid::toString adds by
    // default must be left out.
    QCOMPARE(payload.size(), 36);
    QCOMPARE(payload, payload.toUpper());
    QCOMPARE(LayerRowRules::parsePayload(payload), std::optional<QUuid>(id));
}

void TestInspectorRules::payloadParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::newRow("upper case") << QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF") << true;
    // Writing gives upper case only, but reading takes either.
    QTest::newRow("lower case") << QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff") << true;
    // QUuid::fromString accepts braces, so parsePayload has to check the form itself and cannot
    // leave it to that call.
    QTest::newRow("braces") << QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}") << false;
    QTest::newRow("trailing space") << QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF ") << false;
    QTest::newRow("no hyphens") << QStringLiteral("6F9619FF8B86D011B42D00C04FC964FF") << false;
    // The length of 36 is right here, and so is the number of hyphens; only the place of the first
    // one is wrong. A check of the length alone would let it through.
    QTest::newRow("hyphen misplaced") << QStringLiteral("6F9619F-F8B86-D011-B42D-00C04FC964FF") << false;
    // The last digit is a G, so each character has to be looked at, up to the end.
    QTest::newRow("not hex") << QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FG") << false;
    QTest::newRow("a name") << QStringLiteral("Lower third") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestInspectorRules::payloadParsing()
{
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QCOMPARE(LayerRowRules::parsePayload(text).has_value(), parses);
}

void TestInspectorRules::dropEdgeFollowsWhereTheLayerLands_data()
{
    // Drawing order A, B, C: the list reads C, B, A.
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("edge"); // -1 none, 0 top, 1 bottom
    // The edge is the side of the target on which the dragged layer ends up. A lands above C, and
    // the list goes from C, B, A to A, C, B: top edge.
    QTest::newRow("A (bottom row) up onto C") << "A"
                                              << "C" << 0;
    // The other way round, C lands below A and the list becomes B, A, C: bottom edge.
    QTest::newRow("C (top row) down onto A") << "C"
                                             << "A" << 1;
    QTest::newRow("B down onto A") << "B"
                                   << "A" << 1;
    QTest::newRow("B up onto C") << "B"
                                 << "C" << 0;
    QTest::newRow("onto itself") << "B"
                                 << "B" << -1;
    // X is in no layer's name, so idOf makes up an id that the list does not hold. Such a layer
    // has no row to move from, and the top edge is expected.
    QTest::newRow("from elsewhere") << "X"
                                    << "B" << 0;
}

void TestInspectorRules::dropEdgeFollowsWhereTheLayerLands()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(int, edge);
    const QList<Layer> layers{layerOf("A", ShapeContent{}), layerOf("B", ShapeContent{}), layerOf("C", ShapeContent{})};
    const auto idOf = [&](const QString &name) {
        for (const Layer &l : layers)
            if (l.name == name)
                return l.id;
        // A fresh id matches none of the three layers.
        return QUuid::createUuid();
    };
    const std::optional<LayerRowRules::DropEdge> found = LayerRowRules::dropEdge(layers, idOf(dragged), idOf(target));
    // The table writes -1 for no edge. Whether there is one is compared first, so the value is
    // read only when it exists.
    QCOMPARE(found.has_value(), edge >= 0);
    if (found)
        QCOMPARE(*found == LayerRowRules::DropEdge::bottom, edge == 1);
}

void TestInspectorRules::rowTexts()
{
    // Never localised: a decimal point whatever the locale.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));
    // German number formatting would write 0,5 here.
    QCOMPARE(LayerRowRules::fadeBadgeHelp(0.5), QStringLiteral("Fades in over 0.5 s"));
    // One decimal is kept in each case: 1.24 becomes 1.2, and 2 is written as 2.0.
    QCOMPARE(LayerRowRules::fadeBadgeHelp(1.24), QStringLiteral("Fades in over 1.2 s"));
    QCOMPARE(LayerRowRules::fadeBadgeHelp(2), QStringLiteral("Fades in over 2.0 s"));
    QLocale::setDefault(before);
    QVERIFY(LayerRowRules::showsFadeBadge(0.5));
    // A fade of zero seconds is no fade and gets no badge.
    QVERIFY(!LayerRowRules::showsFadeBadge(0));
    QCOMPARE(LayerRowRules::eyeSymbol(false), QStringLiteral("eye"));
    // The symbol shows the state the layer is in, while the help text names what a click would do:
    // a hidden layer has the crossed-out eye and the words Show this layer.
    QCOMPARE(LayerRowRules::eyeSymbol(true), QStringLiteral("eye.slash"));
    QCOMPARE(LayerRowRules::eyeHelp(false), QStringLiteral("Hide this layer"));
    QCOMPARE(LayerRowRules::eyeHelp(true), QStringLiteral("Show this layer"));
    QCOMPARE(LayerRowRules::kindSymbol(contentCase<CameraContent>()), QStringLiteral("web.camera"));
    QCOMPARE(LayerRowRules::kindSymbol(contentCase<TickerContent>()),
             QStringLiteral("text.line.first.and.arrowtriangle.forward"));
}

void TestInspectorRules::contentLensDefaultsForEveryKind()
{
    InspectorRig rig;
    // The webcam layer reads every other case as that case's default.
    const LayerLens webcam(rig.model(), rig.show.id, rig.layerID(QStringLiteral("Webcam")));
    const LayerLens bar(rig.model(), rig.show.id, rig.layerID(QStringLiteral("Bar")));
    // The shape is checked field by field: the stops of its gradient get new ids each time, so two
    // default shapes need not compare equal.
    const ShapeContent shape = *contentLens<ShapeContent>(webcam).read();
    QCOMPARE(shape.shape, ShapeType::roundedRectangle);
    QCOMPARE(shape.cornerRadius, 24.0);
    QCOMPARE(shape.fill.kind, FillKind::linear);
    QCOMPARE(shape.fill.stops.size(), 2);
    QVERIFY(!shape.stroke.enabled);
    QCOMPARE(contentLens<TextContent>(webcam).read()->text, QStringLiteral("Your Name"));
    QCOMPARE(*contentLens<ImageContent>(webcam).read(), ImageContent{});
    QCOMPARE(contentLens<TickerContent>(webcam).read()->text, TickerContent{}.text);
    QCOMPARE(contentLens<ClockContent>(webcam).read()->format, ClockContent{}.format);
    const VideoContent video = *contentLens<VideoContent>(webcam).read();
    QVERIFY(video.loop);
    QVERIFY(!video.assetID);
    // The camera's default has to be read through another layer, since the webcam layer would give
    // its own content.
    const CameraContent camera = *contentLens<CameraContent>(bar).read();
    QCOMPARE(camera.cornerRadius, 28.0);
    QCOMPARE(camera.border.width, 6.0);
    // Each layer reads its own case as it is.
    QCOMPARE(*contentLens<CameraContent>(webcam).read(), std::get<CameraContent>(webcam.read()->content));
    // None of the reads above may have turned a layer into another kind or left an undo step.
    QVERIFY(!rig.model().canUndo(rig.show.id));
}

void TestInspectorRules::opacityPercent_data()
{
    QTest::addColumn<double>("opacity");
    QTest::addColumn<double>("percent");
    // 0.125 is exactly 12.5 percent, and the half goes up to 13. Rounding halves to the even
    // number would give 12 here and 0 for 0.005, but 38 for 0.375 either way, so the first and
    // last rows tell the two apart.
    QTest::newRow("0.125 rounds away from zero") << 0.125 << 13.0;
    QTest::newRow("0.124") << 0.124 << 12.0;
    QTest::newRow("0.375") << 0.375 << 38.0;
    QTest::newRow("solid") << 1.0 << 100.0;
    QTest::newRow("none") << 0.0 << 0.0;
    QTest::newRow("0.005") << 0.005 << 1.0;
}

void TestInspectorRules::opacityPercent()
{
    QFETCH(double, opacity);
    QFETCH(double, percent);
    QCOMPARE(LayerInspectorRules::opacityPercent(opacity), percent);
    QCOMPARE(LayerInspectorRules::opacityFromPercent(37), 0.37);
    // The conversion does not clamp: 150 percent gives 1.5, so keeping to the range is up to the
    // caller.
    QCOMPARE(LayerInspectorRules::opacityFromPercent(150), 1.5);
}

void TestInspectorRules::alignment_data()
{
    using Align = LayerInspectorRules::Align;
    // The enum travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("align");
    QTest::addColumn<LayerFrame>("frame");
    QTest::addColumn<LayerFrame>("aligned");
    const LayerFrame wide{10, 20, 2000, 100};
    const LayerFrame tall{10, 20, 300, 810};
    QTest::newRow("left") << int(Align::left) << wide << LayerFrame{0, 20, 2000, 100};
    // The canvas is 1920 by 1080. A frame wider than that still gets centred: (1920 - 2000) / 2 =
    // -40, so it sticks out by the same amount on both sides.
    QTest::newRow("centre, wider than the canvas") << int(Align::centreX) << wide << LayerFrame{-40, 20, 2000, 100};
    // 1920 - 2000 = -80: the right edges meet and the frame sticks out on the left. Nothing is
    // pulled back to 0.
    QTest::newRow("right, wider than the canvas") << int(Align::right) << wide << LayerFrame{-80, 20, 2000, 100};
    QTest::newRow("top") << int(Align::top) << tall << LayerFrame{10, 0, 300, 810};
    // (1080 - 810) / 2 = 135. Aligning along one axis leaves the other alone, so x stays 10.
    QTest::newRow("centre vertically") << int(Align::centreY) << tall << LayerFrame{10, 135, 300, 810};
    // 1080 - 810 = 270.
    QTest::newRow("bottom") << int(Align::bottom) << tall << LayerFrame{10, 270, 300, 810};
    // Stretch is the one choice that changes the size as well as the position.
    QTest::newRow("stretch") << int(Align::stretch) << tall << LayerFrame{0, 0, 1920, 1080};
}

void TestInspectorRules::alignment()
{
    QFETCH(int, align);
    QFETCH(LayerFrame, frame);
    QFETCH(LayerFrame, aligned);
    QCOMPARE(LayerInspectorRules::aligned(frame, LayerInspectorRules::Align(align)), aligned);
    QVERIFY(!LayerInspectorRules::alignSymbol(LayerInspectorRules::Align(align)).isEmpty());
    QVERIFY(!LayerInspectorRules::alignHelp(LayerInspectorRules::Align(align)).isEmpty());
}

void TestInspectorRules::rotationAndHeaderFollowTheKind()
{
    const QList<Layer> layers = everyKind();
    QStringList headers;
    for (const Layer &layer : layers) {
        // The ticker is the one kind without a rotation control.
        QCOMPARE(LayerInspectorRules::showsRotation(layer.content),
                 !std::holds_alternative<TickerContent>(layer.content));
        headers << LayerInspectorRules::layerHeader(layer.content);
    }
    // The headers are compared in the order everyKind returns its layers, so a new kind has to be
    // added here at the same place.
    QCOMPARE(headers,
             (QStringList{"Layer \u00B7 Webcam", "Layer \u00B7 Shape", "Layer \u00B7 Text", "Layer \u00B7 Image",
                          "Layer \u00B7 Ticker", "Layer \u00B7 Clock", "Layer \u00B7 Video"}));
}

void TestInspectorRules::backgroundReadsTheDefaultAndNeverStoresNone()
{
    InspectorRig rig;
    const FieldLens<TemplateBackground> background = BackgroundRules::lens(TemplateLens(rig.model(), rig.show.id));
    // The template has no background stored. The lens then reads a default whose kind is none, so
    // callers always get a value for a template that exists.
    QCOMPARE(background.read()->kind, BackgroundKind::none);
    QCOMPARE(background.read()->fill.color, (RGBA{0.08, 0.09, 0.14, 1}));
    QCOMPARE(background.read()->fit, ImageFit::fill);

    TemplateBackground colour;
    colour.kind = BackgroundKind::color;
    colour.fill = Fill::solid(RGBA{1, 0, 0, 1});
    // A colour background can carry a picture it does not show. The whole value is stored, so the
    // picture is there when the kind changes back to image.
    colour.assetID = QStringLiteral("kept.png");
    QVERIFY(background.write(colour));
    QCOMPARE(rig.editable().background, std::optional<TemplateBackground>(colour));

    // None forgets everything that was there.
    colour.kind = BackgroundKind::none;
    QVERIFY(background.write(colour));
    // Writing the kind none empties the optional instead of storing a background of that kind, so
    // there is one way only to say that a template has no background.
    QVERIFY(!rig.editable().background);
    QVERIFY(!background.read()->assetID);
    QCOMPARE(background.read()->fill.color, (RGBA{0.08, 0.09, 0.14, 1}));
}

void TestInspectorRules::withKind_data()
{
    QTest::addColumn<TemplateBackground>("from");
    QTest::addColumn<int>("kind");
    QTest::addColumn<Fill>("fill");

    TemplateBackground none;
    TemplateBackground gradient;
    gradient.kind = BackgroundKind::gradient;
    gradient.fill = Fill::linear({RGBA{0.2, 0.4, 0.6, 1}, RGBA{1, 1, 1, 1}}, 90);
    // The background's kind and its fill's kind are separate values, so a colour background with a
    // linear fill can exist. This one tells which of the two the rule looks at.
    TemplateBackground colourWithLinear = gradient;
    colourWithLinear.kind = BackgroundKind::color;
    TemplateBackground colour;
    colour.kind = BackgroundKind::color;
    colour.fill = Fill::solid(RGBA{0.5, 0.5, 0.5, 1});
    // A fill without stops has no first stop to take a colour from. Its kind is radial, so it is
    // not a solid fill either.
    TemplateBackground noStops;
    noStops.fill.kind = FillKind::radial;
    noStops.fill.stops.clear();
    noStops.fill.color = RGBA{0.1, 0.2, 0.3, 1};

    QTest::newRow("none to colour: the dark default") << none << int(BackgroundKind::color) << none.fill;
    QTest::newRow("none to gradient: the default gradient")
        << none << int(BackgroundKind::gradient) << Fill::defaultGradient();
    // The colour comes from the first stop, 0.2, 0.4, 0.6, and the gradient's angle of 90 goes
    // back to 0 with the new solid fill.
    QTest::newRow("gradient to colour: the first stop, angle 0")
        << gradient << int(BackgroundKind::color) << Fill::solid(RGBA{0.2, 0.4, 0.6, 1});
    // A solid fill holds no gradient worth keeping, so the default gradient takes its place and
    // the grey is lost.
    QTest::newRow("colour to gradient: not carried over")
        << colour << int(BackgroundKind::gradient) << Fill::defaultGradient();
    // The fill is linear already, and that decides, not the kind colour of the background around
    // it.
    QTest::newRow("colour kind with a linear fill to gradient: kept")
        << colourWithLinear << int(BackgroundKind::gradient) << colourWithLinear.fill;
    QTest::newRow("colour to colour: kept") << colour << int(BackgroundKind::color) << colour.fill;
    QTest::newRow("stopless to colour: the fill's colour")
        << noStops << int(BackgroundKind::color) << Fill::solid(RGBA{0.1, 0.2, 0.3, 1});
    // The fill is not shown behind a picture but stays stored, ready for a change back.
    QTest::newRow("to image: fill kept") << gradient << int(BackgroundKind::image) << gradient.fill;
}

namespace {

// Stops get new ids each time: compare what they draw.
void compareFills(const Fill &actual, const Fill &expected)
{
    QCOMPARE(actual.kind, expected.kind);
    QCOMPARE(actual.color, expected.color);
    QCOMPARE(actual.angle, expected.angle);
    // The sizes come first, so the loop cannot run past the end of the expected stops. A failed
    // comparison leaves only this helper; the calling test goes on but is still marked as failed.
    QCOMPARE(actual.stops.size(), expected.stops.size());
    for (qsizetype i = 0; i < actual.stops.size(); ++i) {
        QCOMPARE(actual.stops[i].color, expected.stops[i].color);
        QCOMPARE(actual.stops[i].location, expected.stops[i].location);
    }
}

} // namespace

void TestInspectorRules::withKind()
{
    QFETCH(TemplateBackground, from);
    QFETCH(int, kind);
    QFETCH(Fill, fill);
    const TemplateBackground chosen = BackgroundRules::withKind(from, BackgroundKind(kind));
    QCOMPARE(chosen.kind, BackgroundKind(kind));
    compareFills(chosen.fill, fill);
    // Whatever happens to the fill, the picture and its fit go along unchanged.
    QCOMPARE(chosen.assetID, from.assetID);
    QCOMPARE(chosen.fit, from.fit);
}

void TestInspectorRules::picturesComeInAsTheEditorsDropsDo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // empty: the picture comes in
    const QString notRegular
        = QStringLiteral("\u201C%1\u201D couldn\u2019t be added because it isn\u2019t a regular file.");
    const QString notPicture = QStringLiteral(
        "The file \u201C%1\u201D couldn't be opened because it isn't a picture that Quorvel can read.");
    QTest::newRow("picture") << "sunset.png"
                             << "png" << QString();
    QTest::newRow("text named png") << "junk.png"
                                    << "text" << notPicture.arg(QStringLiteral("junk.png"));
    // Opening a FIFO for reading blocks until someone writes to it, so the file's type has to be
    // checked before its content, whatever the name ends in.
    QTest::newRow("FIFO") << "stream.png"
                          << "fifo" << notRegular.arg(QStringLiteral("stream.png"));
    // /dev/zero never comes to an end, and the link itself looks harmless, so the type of the
    // link's target has to decide.
    QTest::newRow("link to /dev/zero") << "zero.png"
                                       << "zero" << notRegular.arg(QStringLiteral("zero.png"));
    // 60000 is above the 16384 allowed on a side, and 60000 times 60000 is 3.6 billion pixels.
    QTest::newRow("past the bounds") << "huge.png"
                                     << "huge"
                                     << QStringLiteral("The picture \u201Chuge.png\u201D is too large (60000 \u00D7 "
                                                       "60000 pixels). Pictures can have at most 16384 pixels on each "
                                                       "side and 134 million pixels in all.");
}

// Replace Image… and the background picture take a file the way the editor's
// drops do, and a refusal is shown as the other pickers show theirs.
void TestInspectorRules::picturesComeInAsTheEditorsDropsDo()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (kind == QLatin1String("png")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A real picture, 40 by 30 pixels; the size is looked for again after the import.
        file.write(testpictures::encoded(testpictures::solid(QSize(40, 30), Qt::red), "PNG"));
    } else if (kind == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture\n");
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds only a header that states the size, so the refusal has to come from the
        // header, without decoding any pixels.
        file.write(testpictures::pngHeaderOnly(QSize(60000, 60000)));
    }
    TemplateStore store(dir.filePath(QStringLiteral("store")), QString());
    // The library finds its files through the store, which the lambda refers to. The order of
    // these declarations matters: locals are destroyed in reverse, so the store outlives the
    // library and the directory outlives both.
    AssetLibrary library([&store](const QString &id) { return store.assetURL(id); });
    SharedMediaStore media(&store, &library);
    FakeMediaPanels panels;
    // The panel gives out the same path to both requests below.
    panels.images = {path};

    InspectorRig rig;
    const PictureAccess access = PictureAccess::of(MediaServices{&media, &panels});
    const LayerLens logo(rig.model(), rig.show.id, rig.layerID(QStringLiteral("Logo")));
    // The first way in, as for a layer's image: the caller gets the new id and writes it to the
    // layer itself.
    const std::optional<QString> replaced = access.chooseAndImport();
    if (replaced)
        contentLens<ImageContent>(logo).edit([&](ImageContent &content) { content.assetID = *replaced; });
    const FieldLens<TemplateBackground> background = BackgroundRules::lens(TemplateLens(rig.model(), rig.show.id));
    // The second way in: the background has no picture yet, so setKind asks for one and writes the
    // background itself.
    const bool chosen = BackgroundRules::setKind(background, BackgroundKind::image, access);

    const Template result = rig.editable();
    const auto &picture = std::get<ImageContent>(InspectorRig::layerNamed(result, QStringLiteral("Logo")).content);
    if (!message.isEmpty()) {
        // Each of the two ways reports the refusal once, in the same words.
        QCOMPARE(panels.errors, (QStringList{message, message}));
        QVERIFY(!replaced && !chosen);
        QVERIFY(!picture.assetID);
        // A background without a picture would pass as well as none at all; what counts is that no
        // id was written.
        QVERIFY(!result.background || !result.background->assetID);
        return;
    }
    QVERIFY(panels.errors.isEmpty());
    QVERIFY(replaced && chosen);
    QCOMPARE(picture.assetID, replaced);
    // Reading the size back through the library shows that the stored file can be decoded, not
    // just that an id was handed out.
    QCOMPARE(library.image(*replaced).size(), QSize(40, 30));
    // The same file imported twice gives two ids, so the layer and the background do not share one
    // stored picture.
    QVERIFY(result.background->assetID && *result.background->assetID != *replaced);
    // Stored for the user alone, like the rest of the store.
    for (const QString &id : {*replaced, *result.background->assetID}) {
        // The word struct is needed because stat is also the name of the function called below.
        struct stat status { };
        QCOMPARE(::stat(QFile::encodeName(*store.assetFilePath(id)).constData(), &status), 0);
        // The mask keeps the permission bits and drops the file type. 0600 lets the owner read and
        // write and gives others nothing.
        QCOMPARE(status.st_mode & 0777, mode_t(0600));
    }
}

void TestInspectorRules::setKindAsksForAPictureOnlyWhenNoneIsStored()
{
    InspectorRig rig;
    const FieldLens<TemplateBackground> background = BackgroundRules::lens(TemplateLens(rig.model(), rig.show.id));
    rig.pictures.chosen = QStringLiteral("/home/me/sunset.png");
    QVERIFY(BackgroundRules::setKind(background, BackgroundKind::image, rig.pictures.access()));
    // One panel opened and one file imported: the kind changes only after a picture is there.
    QCOMPARE(rig.pictures.panels, 1);
    QCOMPARE(rig.pictures.imported, QStringList{QStringLiteral("/home/me/sunset.png")});
    QCOMPARE(rig.editable().background->assetID, std::optional<QString>(QStringLiteral("picked.png")));
    QCOMPARE(rig.editable().background->kind, BackgroundKind::image);

    // Image to Colour and back: the picture stays, no panel.
    QVERIFY(BackgroundRules::setKind(background, BackgroundKind::color, rig.pictures.access()));
    QVERIFY(BackgroundRules::setKind(background, BackgroundKind::image, rig.pictures.access()));
    // The count is still 1, because the stored picture was found again after the change to colour.
    QCOMPARE(rig.pictures.panels, 1);
    QCOMPARE(rig.editable().background->assetID, std::optional<QString>(QStringLiteral("picked.png")));

    // Through None the picture is forgotten: Image asks again.
    QVERIFY(BackgroundRules::setKind(background, BackgroundKind::none, rig.pictures.access()));
    QVERIFY(!rig.editable().background);
    QVERIFY(BackgroundRules::setKind(background, BackgroundKind::image, rig.pictures.access()));
    // None emptied the background together with its picture id, so this change to image finds
    // nothing and opens the second panel.
    QCOMPARE(rig.pictures.panels, 2);
}

void TestInspectorRules::cancelledOrFailedPictureWritesNothing()
{
    InspectorRig rig;
    const FieldLens<TemplateBackground> background = BackgroundRules::lens(TemplateLens(rig.model(), rig.show.id));
    // Starts from a stored colour, so that a cancelled change which emptied or replaced the
    // background would show.
    QVERIFY(BackgroundRules::setKind(background, BackgroundKind::color, rig.pictures.access()));
    rig.pause();
    const Template before = rig.editable();

    // No chosen file stands for a cancelled panel. Both ways to a picture then return false.
    rig.pictures.chosen.reset();
    QVERIFY(!BackgroundRules::setKind(background, BackgroundKind::image, rig.pictures.access()));
    QVERIFY(!BackgroundRules::chooseImage(background, rig.pictures.access()));
    QCOMPARE(rig.editable(), before);
    // Cancelling is the user's own choice and is not reported as an error.
    QVERIFY(rig.pictures.reports.isEmpty());

    rig.pictures.chosen = QStringLiteral("/home/me/broken.png");
    // A file is chosen this time, but its import fails with this message.
    rig.pictures.failure = QStringLiteral("The picture \u201Cbroken.png\u201D could not be read.");
    QVERIFY(!BackgroundRules::setKind(background, BackgroundKind::image, rig.pictures.access()));
    QCOMPARE(rig.editable(), before);
    // The user hears why.
    QCOMPARE(rig.pictures.reports, QStringList{*rig.pictures.failure});
}

void TestInspectorRules::chooseImageKeepsKindFillAndFit()
{
    InspectorRig rig;
    const FieldLens<TemplateBackground> background = BackgroundRules::lens(TemplateLens(rig.model(), rig.show.id));
    TemplateBackground gradient;
    gradient.kind = BackgroundKind::gradient;
    gradient.fill = Fill::defaultGradient();
    // Stretch is not the default fit, so a choice that reset the fit would show in the comparison.
    gradient.fit = ImageFit::stretch;
    QVERIFY(background.write(gradient));
    rig.pictures.chosen = QStringLiteral("/home/me/a.png");
    QVERIFY(BackgroundRules::chooseImage(background, rig.pictures.access()));
    // The id is the only difference expected: the background stays a gradient even though it now
    // holds a picture.
    gradient.assetID = QStringLiteral("picked.png");
    QCOMPARE(*background.read(), gradient);
}

void TestInspectorRules::colourMakesTheFillSolid()
{
    TemplateBackground background;
    background.kind = BackgroundKind::color;
    background.assetID = QStringLiteral("kept.png");
    background.fit = ImageFit::stretch;
    const TemplateBackground coloured = BackgroundRules::withColour(background, RGBA{0.3, 0.6, 0.9, 0.5});
    compareFills(coloured.fill, Fill::solid(RGBA{0.3, 0.6, 0.9, 0.5}));
    // The last stop of a solid fill is fully see-through, whatever the opacity of the colour; here
    // that is 0.5.
    QCOMPARE(coloured.fill.stops.last().color.a, 0.0);
    QCOMPARE(coloured.assetID, background.assetID);
    QCOMPARE(coloured.fit, background.fit);
    QCOMPARE(coloured.kind, background.kind);
}

void TestInspectorRules::webcamWarning_data()
{
    QTest::addColumn<std::optional<TemplateBackground>>("background");
    QTest::addColumn<bool>("webcam");
    QTest::addColumn<bool>("hiddenWebcam");
    QTest::addColumn<bool>("warns");
    TemplateBackground colour;
    colour.kind = BackgroundKind::color;
    TemplateBackground clear = colour;
    // The opacity of 0 is what makes this colour see-through; the white itself does not matter.
    clear.fill = Fill::solid(RGBA{1, 1, 1, 0});
    TemplateBackground pictureless;
    pictureless.kind = BackgroundKind::image;
    TemplateBackground picture = pictureless;
    picture.assetID = QStringLiteral("a.png");
    QTest::newRow("no background") << std::optional<TemplateBackground>() << false << false << false;
    QTest::newRow("colour, no webcam") << std::optional(colour) << false << false << true;
    QTest::newRow("colour, webcam layer") << std::optional(colour) << true << false << false;
    // A hidden webcam layer is enough to keep the warning away: the rule asks whether there is
    // one, not whether it shows.
    QTest::newRow("colour, hidden webcam layer") << std::optional(colour) << true << true << false;
    QTest::newRow("see-through colour") << std::optional(clear) << false << false << false;
    // The kind alone does not warn. Without a picture the image background has nothing to cover
    // the webcam with.
    QTest::newRow("image without picture") << std::optional(pictureless) << false << false << false;
    QTest::newRow("picture, no webcam") << std::optional(picture) << false << false << true;
}

void TestInspectorRules::webcamWarning()
{
    QFETCH(std::optional<TemplateBackground>, background);
    QFETCH(bool, webcam);
    QFETCH(bool, hiddenWebcam);
    QFETCH(bool, warns);
    Template tpl(QStringLiteral("Show"));
    tpl.background = background;
    // A layer of another kind is always there, so the rule has to look at what the layers hold and
    // not at whether there are any.
    tpl.layers = {layerOf(QStringLiteral("Bar"), ShapeContent{})};
    if (webcam) {
        Layer camera = layerOf(QStringLiteral("Webcam"), CameraContent{});
        camera.isHidden = hiddenWebcam;
        tpl.layers << camera;
    }
    QCOMPARE(BackgroundRules::needsWebcamWarning(tpl), warns);
}

void TestInspectorRules::makeWebcamSmallerPutsTheWebcamBehindAll()
{
    InspectorRig rig;
    rig.editElsewhere([](Template &t) {
        // Takes the first layer away and puts a colour behind the rest. The check after the edit
        // confirms that the template then lacks a webcam and warns.
        t.layers.removeFirst();
        TemplateBackground colour;
        colour.kind = BackgroundKind::color;
        t.background = colour;
    });
    QVERIFY(BackgroundRules::needsWebcamWarning(rig.editable()));
    const QStringList namesBefore = layerNames(rig.editable());
    const std::optional<QUuid> id = BackgroundRules::makeWebcamSmaller(TemplateLens(rig.model(), rig.show.id));
    QVERIFY(id);
    const Template after = rig.editable();
    // Layers are drawn in their stored order, so the first one lies behind all others but in front
    // of the background.
    QCOMPARE(after.layers.first().id, *id);
    QCOMPARE(layerNames(after), QStringList{QStringLiteral("Webcam")} + namesBefore);
    const Layer &webcam = after.layers.first();
    // Three quarters of the canvas, centred: 1920 * 0.75 = 1440 and 1080 * 0.75 = 810, which
    // leaves (1920 - 1440) / 2 = 240 and (1080 - 810) / 2 = 135 as margins.
    QCOMPARE(webcam.frame, (LayerFrame{240, 135, 1440, 810}));
    const CameraContent &camera = std::get<CameraContent>(webcam.content);
    QCOMPARE(camera, CameraContent{});
    // The shadow is off but has its values filled in, ready to be switched on.
    QCOMPARE(webcam.shadow, (ShadowStyle{false, RGBA{0, 0, 0, 0.6}, 12, 0, 4}));
    QCOMPARE(webcam.opacity, 1.0);
    QVERIFY(!BackgroundRules::needsWebcamWarning(after));
    // For a template that does not exist there is no layer to add and no id to return.
    QVERIFY(!BackgroundRules::makeWebcamSmaller(TemplateLens(rig.model(), QUuid::createUuid())));
}

QTEST_MAIN(TestInspectorRules)
#include "tst_inspectorrules.moc"
