/*
 * Drives an inspector column as a user would, with typed keys, clicks and wheel turns, then checks
 * what reached the template and what the controls show. A rig supplies the model, the selection
 * and sample templates, and the view is built on top of them. Tests compare the editable draft
 * with the saved template, because most edits go to the draft while the shortcut goes to the saved
 * copy. Edits made behind the view's back check the other direction: the column must follow the
 * model without writing back or disturbing the user. Layers are addressed by position in many
 * edits, so the order of the sample template's layers matters throughout.
 */
#include "Quorvel/app/AppModel.h"
#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/DecimalField.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/HotkeyRecorder.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/controls/NumberField.h"
#include "Quorvel/controls/QuorvelStyle.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/editor/EditorKeyFilter.h"
#include "Quorvel/editor/EditorKeys.h"
#include "Quorvel/inspector/BackgroundSection.h"
#include "Quorvel/inspector/ColourWell.h"
#include "Quorvel/inspector/InspectorRows.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/InspectorToggle.h"
#include "Quorvel/inspector/InspectorView.h"
#include "Quorvel/inspector/LayerInspector.h"
#include "Quorvel/inspector/LayerListModel.h"
#include "Quorvel/inspector/LayerListView.h"
#include "Quorvel/inspector/LayerRowsView.h"
#include "Quorvel/inspector/LayerSection.h"
#include "Quorvel/inspector/SegmentedControl.h"
#include "Quorvel/inspector/ShadowSection.h"
#include "Quorvel/inspector/TemplatePropertiesSection.h"
#include "tests/inspector/InspectorRig.h"

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// One notch of the wheel (down by default) over the middle of a control.
void turnWheel(QWidget *control, int notch = -120)
{
    // The event is sent straight to the control, wherever the real cursor is. If the control
    // ignores it, Qt passes it on to the parents, which is how it can reach the scroll area around
    // the column.
    const QPointF at = QRectF(control->rect()).center();
    // The notch goes into the angle delta, in eighths of a degree, so 120 is one 15 degree step
    // and a negative value turns towards the user. The pixel delta stays empty, as with a plain
    // mouse wheel.
    QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(control, &wheel);
}

// Puts an InspectorView on top of the rig's model, selection and picture access. Tests that need
// an inspector without the column around it use InspectorRig directly.
struct ViewRig : InspectorRig {
    enum class Open { userTemplate, builtIn };
    explicit ViewRig(Open open = Open::userTemplate)
    {
        const QUuid id = open == Open::builtIn ? builtIn.id : show.id;
        // The selection is switched to the template before the view is built, so the view starts
        // with both naming the same template and, as the tests rely on, no layer selected.
        selection->openTemplate(id);
        view = std::make_unique<InspectorView>(model(), id, *selection, pictures.access());
        // Tall enough for much of the column to show at once; the wheel test shrinks the view
        // because it needs the column to overflow.
        view->resize(300, 900);
    }
    // Looks the name up at the moment of the call, so a layer renamed earlier in a test must be
    // selected by its new name.
    void select(const QString &name) { selection->setSelectedLayerID(layerID(name)); }
    void showActive()
    {
        // Tests that type or check focus need this instead of a plain show(), since a widget only
        // gets keyboard focus in an active window. A failing QVERIFY here returns from this
        // helper, not from the calling test.
        view->show();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
    }
    // A click where the user would click: the control scrolled into view.
    void click(QWidget *control, QPoint at = {})
    {
        // Selecting a layer or toggling a section leaves layout requests in the queue. They are
        // delivered and the form's layout activated before scrolling; otherwise the scroll
        // position would be worked out from old geometry and the click could miss.
        QCoreApplication::sendPostedEvents();
        view->form()->layout()->activate();
        view->scrollArea()->ensureWidgetVisible(control, 0, 0);
        QCoreApplication::sendPostedEvents();
        // A null point means the middle of the control, so an explicit (0, 0) also clicks the
        // middle. Pass another point to hit one part of a control, such as a single segment.
        QTest::mouseClick(control, Qt::LeftButton, {}, at.isNull() ? control->rect().center() : at);
    }
    // A value typed into a number field and committed.
    static void type(DecimalField *field, const QString &text)
    {
        // Selecting all makes the typed text replace the old value rather than join it, and Return
        // commits it. Being static, the helper also serves tests that have no ViewRig.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Declared in the derived struct, so it is destroyed before the base's model and selection,
    // which the view refers to.
    std::unique_ptr<InspectorView> view;
};

} // namespace

// Qt Test runs the private slots as test functions in the order declared here. Each test builds
// its own rig, so no template, draft or selection carries over; the application style set in
// initTestCase is the only state they share.
class TestInspectorView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void showingEveryKindWritesNothing();
    void userTemplateHasANameFieldBuiltInALockRow();
    void typingTheNameWhileTheModelRefreshesKeepsTheCursor();
    // The recorder reads the saved template, not the draft, unlike the name and cross-fade fields
    // next to it.
    void recorderShowsTheSavedShortcut();
    void crossFadeWrites();
    void anotherLayerGetsAFreshInspector();
    void hintForASelectionTheTemplateLacks();
    void layerFieldsWriteTheirLayer();
    void tickerHasNoRotation();
    void alignButtonsMoveTheFrame();
    void shadowRowsFollowTheToggle();
    void lateWriteForAGoneLayerDoesNothing();
    void backgroundKindRowsAndCancelledPicture();
    void makeWebcamSmallerSelectsTheNewLayer();
    void controlsTakeFocusByClickTextFieldsByTab();
    void templateGoneLeavesTheColumnQuiet();
    void wheelOverUnfocusedControlsScrollsAndWritesNothing();
    void wheelOverFocusedPopUpChooses();
};

void TestInspectorView::initTestCase()
{
    // As the application runs: its style guards pop-ups and sliders.
    QApplication::setStyle(new QuorvelStyle);
}

// Showing a layer must be free of side effects. Values that the controls can't show exactly are
// stored first, so a control that wrote back its displayed value would change the template.
void TestInspectorView::showingEveryKindWritesNothing()
{
    ViewRig rig;
    rig.editElsewhere([](Template &t) {
        TemplateBackground gradient;
        gradient.kind = BackgroundKind::gradient;
        gradient.fill = Fill::defaultGradient();
        t.background = gradient;
        for (Layer &layer : t.layers) {
            layer.shadow.enabled = true;
            // 12.5 percent falls between two whole percentages and shows as 13. A write-back while
            // the inspector loads would store 0.13 and fail the comparison below.
            layer.opacity = 0.125;
            layer.rotation = 12.5;
        }
    });
    rig.view->show();
    // The snapshots are taken after the set-up edit and after showing the view, so only changes
    // caused by selecting, refreshing and painting can make a difference.
    const Template before = rig.editable();
    const TemplateDrafts drafts = rig.model().drafts();
    for (const Layer &layer : before.layers) {
        rig.selection->setSelectedLayerID(layer.id);
        QVERIFY(rig.view->layerInspector());
        QCOMPARE(rig.view->layerInspector()->layerID(), layer.id);
        rig.view->refresh();
        // Rendering to a pixmap forces layout and painting, so a write triggered by either would
        // be caught as well.
        rig.view->grab();
    }
    QCOMPARE(rig.editable(), before);
    // Drafts are compared separately, since a draft created with unchanged content would leave the
    // editable template equal.
    QCOMPARE(rig.model().drafts(), drafts);
}

void TestInspectorView::userTemplateHasANameFieldBuiltInALockRow()
{
    ViewRig user;
    // isVisible() is false for any child of a window that hasn't been shown, so the view must be
    // shown before the rows can be told apart.
    user.view->show();
    TemplatePropertiesSection *section = user.view->templateSection();
    QVERIFY(section->nameRow()->isVisible());
    QVERIFY(!section->lockRow()->isVisible());
    QCOMPARE(section->nameField()->text(), QStringLiteral("Evening Show"));
    QCOMPARE(section->section()->footer(),
             QStringLiteral("Shortcuts save straight away; everything else is saved when you click Save."));

    ViewRig builtIn(ViewRig::Open::builtIn);
    builtIn.view->show();
    section = builtIn.view->templateSection();
    QVERIFY(!section->nameRow()->isVisible());
    QVERIFY(section->lockRow()->isVisible());
    QCOMPARE(section->lockedName()->text(), QStringLiteral("Lower Third"));
    QVERIFY(section->section()->footer().startsWith(QStringLiteral("Built-in template: edit it freely")));
    QVERIFY(builtIn.view->layersSection()->footer().endsWith(QStringLiteral("or use Ctrl+C and Ctrl+V.")));
}

void TestInspectorView::typingTheNameWhileTheModelRefreshesKeepsTheCursor()
{
    ViewRig rig;
    rig.showActive();
    QLineEdit *field = rig.view->templateSection()->nameField();
    field->setFocus();
    field->setCursorPosition(7); // "Evening| Show"
    QTest::keyClicks(field, QStringLiteral(" Late"));
    // The name is written with each keystroke; no Return is needed. Five characters inserted at
    // position 7 leave the cursor at 12.
    QCOMPARE(rig.editable().name, QStringLiteral("Evening Late Show"));
    QCOMPARE(field->cursorPosition(), 12);
    // The saved template keeps its name until the draft is saved.
    QCOMPARE(rig.model().savedTemplate(rig.show.id)->name, QStringLiteral("Evening Show"));

    // An edit elsewhere refreshes the column while the user types on.
    rig.editElsewhere([](Template &t) { t.transitionDuration = 2; });
    // QLineEdit::setText() moves the cursor to the end. A refresh that reset the unchanged name
    // would put it at 17, and the next character would land after "Show".
    QCOMPARE(field->cursorPosition(), 12);
    QTest::keyClicks(field, QStringLiteral("!"));
    QCOMPARE(rig.editable().name, QStringLiteral("Evening Late! Show"));
    QCOMPARE(rig.editable().transitionDuration, 2.0);

    // Any text, the empty one included.
    field->selectAll();
    // Delete removes the whole selection in one step. The empty name must be stored as it is, with
    // no fallback to the old one.
    QTest::keyClick(field, Qt::Key_Delete);
    QCOMPARE(rig.editable().name, QString());
}

void TestInspectorView::recorderShowsTheSavedShortcut()
{
    ViewRig rig;
    HotkeyRecorder *recorder = rig.view->templateSection()->recorder();
    QCOMPARE(recorder->hotkey(), rig.show.hotkey);
    // A draft with another shortcut does not change what is shown.
    rig.editElsewhere([](Template &t) { t.hotkey = Hotkey{97, 0, QStringLiteral("F6")}; });
    QCOMPARE(recorder->hotkey(), rig.show.hotkey);
    // Set elsewhere in the saved template: shown at once.
    const Hotkey f7{98, 0, QStringLiteral("F7")};
    // The draft still holds F6 at this point, so showing F7 proves that the recorder follows the
    // saved template even when a draft disagrees.
    rig.model().setTemplateHotkey(f7, rig.show.id);
    QCOMPARE(recorder->hotkey(), std::optional<Hotkey>(f7));
}

void TestInspectorView::crossFadeWrites()
{
    ViewRig rig;
    rig.showActive();
    SliderRow *crossFade = rig.view->templateSection()->crossFade();
    QCOMPARE(crossFade->value(), rig.show.transitionDuration);
    // The value is typed into the row's number field rather than dragged, which gives an exact
    // number to compare.
    ViewRig::type(crossFade->field(), QStringLiteral("1.5"));
    QCOMPARE(rig.editable().transitionDuration, 1.5);
    QVERIFY(rig.model().canUndo(rig.show.id));
    rig.model().undo(rig.show.id);
    // No refresh() is called here: undoing in the model must update the row by itself.
    QCOMPARE(crossFade->value(), rig.show.transitionDuration);
}

// The inspector is kept for as long as the same layer stays selected, and replaced when the
// selection moves. Keeping it matters because a rebuild during an edit would take away the field
// the user is typing in.
void TestInspectorView::anotherLayerGetsAFreshInspector()
{
    ViewRig rig;
    QVERIFY(!rig.view->layerInspector());
    // The view is never shown in this test, so isVisible() would be false for everything.
    // isHidden() reports only whether the widget itself was hidden and works without showing the
    // window.
    QVERIFY(!rig.view->hint()->isHidden());
    rig.select(QStringLiteral("Bar"));
    // A QPointer turns null when its object is destroyed, which lets the test tell a deleted
    // inspector from one merely taken out of the column.
    QPointer<LayerInspector> bar = rig.view->layerInspector();
    QVERIFY(bar);
    QVERIFY(rig.view->hint()->isHidden());
    QCOMPARE(bar->layerSection()->section()->header(), QStringLiteral("Layer \u00B7 Shape"));

    // An edit of the same layer keeps its inspector.
    rig.editElsewhere([](Template &t) { t.layers[1].name = QStringLiteral("Banner"); });
    QCOMPARE(rig.view->layerInspector(), bar.data());
    QCOMPARE(bar->layerSection()->nameField()->text(), QStringLiteral("Banner"));

    rig.select(QStringLiteral("Name"));
    QVERIFY(rig.view->layerInspector() != bar.data());
    QCOMPARE(rig.view->layerInspector()->layerID(), rig.layerID(QStringLiteral("Name")));
    // The old inspector is gone from the view at once, but its deletion waits for the event loop.
    // The test never returns to the loop, so the deferred deletes are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!bar);
    // The background stays the last part of the column.
    QLayout *column = rig.view->form()->layout();
    int last = -1;
    // Layout items without a widget, such as spacers, are skipped, so a stretch at the end doesn't
    // count as the last part.
    for (int i = 0; i < column->count(); ++i)
        if (column->itemAt(i)->widget())
            last = i;
    QCOMPARE(column->itemAt(last)->widget(), rig.view->backgroundSection());
}

void TestInspectorView::hintForASelectionTheTemplateLacks()
{
    ViewRig rig;
    rig.view->show();
    // A fresh id matches no layer. The view must treat it like an empty selection instead of
    // building an inspector with nothing behind it.
    rig.selection->setSelectedLayerID(QUuid::createUuid());
    QVERIFY(!rig.view->layerInspector());
    QVERIFY(rig.view->hint()->isVisible());
    QCOMPARE(rig.view->hint()->rows()->rowCount(), 1);
    // The selected layer deleted elsewhere: back to the hint.
    rig.select(QStringLiteral("Bar"));
    QVERIFY(rig.view->layerInspector());
    // The selection isn't cleared here; the layer it names simply disappears, and the view must
    // notice during its own update.
    rig.editElsewhere([](Template &t) { t.layers.removeAt(1); });
    QVERIFY(!rig.view->layerInspector());
    QVERIFY(rig.view->hint()->isVisible());
}

void TestInspectorView::layerFieldsWriteTheirLayer()
{
    ViewRig rig;
    rig.showActive();
    rig.select(QStringLiteral("Bar"));
    LayerSection *section = rig.view->layerInspector()->layerSection();
    const QUuid bar = rig.layerID(QStringLiteral("Bar"));
    // Reads the draft anew on each call, so it never returns an old copy. It takes the name from
    // position 1 first, which keeps it working after the layer is renamed below.
    const auto layer = [&] { return InspectorRig::layerNamed(rig.editable(), rig.editable().layers[1].name); };

    // Both values go beyond the 1920 wide canvas on purpose: a layer may start left of it and be
    // wider than it, so neither field may clamp to the canvas.
    ViewRig::type(section->xField()->field(), QStringLiteral("-250"));
    ViewRig::type(section->widthField()->field(), QStringLiteral("4000"));
    QCOMPARE(layer().frame, (LayerFrame{-250, 200, 4000, 150}));
    // The control works in percent and the layer stores a fraction, so 37 is written as 0.37.
    ViewRig::type(section->opacity()->field(), QStringLiteral("37"));
    QCOMPARE(layer().opacity, 0.37);
    rig.click(section->hidden());
    QVERIFY(layer().isHidden);
    section->nameField()->setFocus();
    section->nameField()->selectAll();
    QTest::keyClicks(section->nameField(), QStringLiteral("Banner"));
    QCOMPARE(layer().name, QStringLiteral("Banner"));
    ViewRig::type(rig.view->layerInspector()->fadeDuration()->field(), QStringLiteral("0.5"));
    QCOMPARE(layer().fadeIn, 0.5);
    // The list follows: the name, the badge's fade.
    QCOMPARE(rig.view->layerList()->model()->rows()[5].name, QStringLiteral("Banner"));
    QCOMPARE(rig.view->layerList()->model()->rows()[5].fadeIn, 0.5);
    QCOMPARE(layer().id, bar);

    // An opacity stored elsewhere shows as a whole percentage.
    rig.editElsewhere([](Template &t) { t.layers[1].opacity = 0.125; });
    // 0.125 is 12.5 percent, which rounds up to 13. Only the display is rounded.
    QCOMPARE(section->opacity()->value(), 13.0);
}

void TestInspectorView::tickerHasNoRotation()
{
    ViewRig rig;
    rig.view->show();
    // The rotation is given to the ticker on purpose: hiding the row must leave the stored value
    // alone, as the last check confirms.
    rig.editElsewhere([](Template &t) { t.layers[4].rotation = 30; });
    rig.select(QStringLiteral("News"));
    QVERIFY(rig.view->layerInspector()->layerSection()->rotation()->isHidden());
    rig.select(QStringLiteral("Time"));
    QVERIFY(!rig.view->layerInspector()->layerSection()->rotation()->isHidden());
    // The kind changing under the inspector follows too.
    rig.editElsewhere([](Template &t) { t.layers[5].content = TickerContent{}; });
    QVERIFY(rig.view->layerInspector()->layerSection()->rotation()->isHidden());
    QCOMPARE(rig.view->layerInspector()->layerSection()->section()->header(), QStringLiteral("Layer \u00B7 Ticker"));
    QCOMPARE(rig.editable().layers[4].rotation, 30.0);
}

void TestInspectorView::alignButtonsMoveTheFrame()
{
    ViewRig rig;
    rig.view->show();
    rig.select(QStringLiteral("Bar"));
    rig.editElsewhere([](Template &t) {
        // Wider than the canvas, so centring has to give a negative x: (1920 - 2000) / 2 = -40.
        // Vertically it is (1080 - 810) / 2 = 135. The size stays as it was until stretch replaces
        // the whole frame.
        t.layers[1].frame = {10, 20, 2000, 810};
        t.layers[1].rotation = 45;
    });
    LayerSection *section = rig.view->layerInspector()->layerSection();
    using Align = LayerInspectorRules::Align;
    rig.click(section->alignButton(Align::centreX));
    rig.click(section->alignButton(Align::centreY));
    QCOMPARE(rig.editable().layers[1].frame, (LayerFrame{-40, 135, 2000, 810}));
    rig.click(section->alignButton(Align::stretch));
    QCOMPARE(rig.editable().layers[1].frame, (LayerFrame{0, 0, 1920, 1080}));
    // Aligning works on the unrotated frame, so the 45 degrees neither affect the result nor get
    // reset by stretch.
    QCOMPARE(rig.editable().layers[1].rotation, 45.0);
}

void TestInspectorView::shadowRowsFollowTheToggle()
{
    ViewRig rig;
    rig.view->show();
    rig.select(QStringLiteral("Name"));
    ShadowSection *shadow = rig.view->layerInspector()->shadowSection();
    // With the shadow off, the toggle is the only row shown. The comparison covers order as well
    // as membership, so a new shadow row must be added to the list below too.
    QCOMPARE(shadow->section()->rows()->shownRows(), QList<QWidget *>{shadow->toggle()});

    rig.click(shadow->toggle());
    QVERIFY(rig.editable().layers[2].shadow.enabled);
    QCOMPARE(shadow->section()->rows()->shownRows(),
             (QList<QWidget *>{shadow->toggle(), shadow->colourRow(), shadow->blur(), shadow->offsetX(),
                               shadow->offsetY()}));
    ViewRig::type(shadow->blur()->field(), QStringLiteral("30"));
    QCOMPARE(rig.editable().layers[2].shadow.radius, 30.0);

    // Off keeps what was set; on again shows it.
    rig.click(shadow->toggle());
    QVERIFY(!rig.editable().layers[2].shadow.enabled);
    QCOMPARE(rig.editable().layers[2].shadow.radius, 30.0);
    QCOMPARE(shadow->section()->rows()->shownRows(), QList<QWidget *>{shadow->toggle()});
    // Turned on through the model this time, so the rows must appear because of the refresh and
    // not because of the toggle's own click.
    rig.editElsewhere([](Template &t) { t.layers[2].shadow.enabled = true; });
    QVERIFY(shadow->blur()->isVisible());
    QCOMPARE(shadow->blur()->value(), 30.0);
}

void TestInspectorView::lateWriteForAGoneLayerDoesNothing()
{
    InspectorRig rig;
    const QUuid bar = rig.layerID(QStringLiteral("Bar"));
    // A free-standing inspector is used because the full view would drop it as soon as its layer
    // went away. It is declared after the rig, so it is destroyed before the model it refers to.
    LayerInspector inspector(rig.model(), LayerLens(rig.model(), rig.show.id, bar));
    inspector.show();
    QVERIFY(QTest::qWaitForWindowActive(&inspector));
    // The clicks land while the layer is there.
    QTest::mouseClick(inspector.shadowSection()->toggle(), Qt::LeftButton);
    QVERIFY(LayerLens(rig.model(), rig.show.id, bar).read()->shadow.enabled);
    // Another layer moves into the gone layer's place.
    rig.editElsewhere([&](Template &t) { t.layers.removeAt(1); });
    const Template before = rig.editable();
    inspector.refresh();

    inspector.layerSection()->nameField()->setFocus();
    QTest::keyClicks(inspector.layerSection()->nameField(), QStringLiteral("late"));
    ViewRig::type(inspector.layerSection()->xField()->field(), QStringLiteral("5"));
    QTest::mouseClick(inspector.shadowSection()->toggle(), Qt::LeftButton);
    QTest::mouseClick(inspector.layerSection()->alignButton(LayerInspectorRules::Align::stretch), Qt::LeftButton);
    // Four ways of writing are tried: text, a number, a toggle and an align button. None of them
    // may touch the remaining layers or bring the deleted one back.
    QCOMPARE(rig.editable(), before);
}

void TestInspectorView::backgroundKindRowsAndCancelledPicture()
{
    ViewRig rig;
    rig.view->show();
    BackgroundSection *background = rig.view->backgroundSection();
    // Index 0 stands for a template with no background of its own, so none of the detail rows
    // apply.
    QCOMPARE(background->typeSegments()->currentIndex(), 0);
    QVERIFY(background->colourRow()->isHidden());
    QVERIFY(background->gradientEditor()->isHidden());
    QVERIFY(background->pictureRow()->isHidden());
    QVERIFY(background->warning()->isHidden());

    background->setKind(BackgroundKind::color);
    QCOMPARE(rig.editable().background->kind, BackgroundKind::color);
    QCOMPARE(background->typeSegments()->currentIndex(), 1);
    // The segments and the pop-up are two pickers for the same choice and must agree, whichever of
    // them is in use.
    QCOMPARE(background->typePopUp()->currentIndex(), 1);
    QVERIFY(background->colourRow()->isVisible());
    // The template has a webcam layer: no warning.
    QVERIFY(background->warning()->isHidden());

    // A cancelled panel: nothing written, the picker back on Colour.
    rig.pause();
    const Template before = rig.editable();
    // With no chosen path, the rig's picture panel answers as if the user had cancelled it.
    rig.pictures.chosen.reset();
    rig.click(background->typeSegments(), background->typeSegments()->segmentRect(3).center());
    QCOMPARE(rig.pictures.panels, 1);
    QCOMPARE(rig.editable(), before);
    QCOMPARE(background->typeSegments()->currentIndex(), 1);
    // Emits the signal that a user's choice sends, since setting the index from code doesn't emit
    // activated. The panel count going from 1 to 2 shows that the pop-up takes the same route as
    // the segments.
    background->typePopUp()->activated(3);
    QCOMPARE(rig.pictures.panels, 2);
    QCOMPARE(background->typePopUp()->currentIndex(), 1);
    QCOMPARE(rig.editable(), before);

    rig.pictures.chosen = QStringLiteral("/home/me/sunset.png");
    background->setKind(BackgroundKind::image);
    QVERIFY(background->pictureRow()->isVisible());
    QCOMPARE(background->fitPopUp()->currentIndex(), 1); // fill
    background->fitPopUp()->activated(2);
    QCOMPARE(rig.editable().background->fit, ImageFit::stretch);

    background->setKind(BackgroundKind::gradient);
    QVERIFY(background->gradientEditor()->isVisible());
    QVERIFY(background->pictureRow()->isHidden());
}

void TestInspectorView::makeWebcamSmallerSelectsTheNewLayer()
{
    ViewRig rig;
    rig.view->show();
    rig.editElsewhere([](Template &t) {
        // The warning needs both conditions: a background that covers the picture and no webcam
        // layer. Removing the first layer takes away the sample's webcam, and the colour supplies
        // the background.
        t.layers.removeFirst();
        TemplateBackground colour;
        colour.kind = BackgroundKind::color;
        t.background = colour;
    });
    BackgroundSection *background = rig.view->backgroundSection();
    QVERIFY(background->warning()->isVisible());
    rig.click(background->makeWebcamSmallerButton());
    // The new layer goes in at the front of the list, which is the back of the picture, so the
    // existing layers stay above it. In the layer list that is the last row.
    const Layer webcam = rig.editable().layers.first();
    QVERIFY(std::holds_alternative<CameraContent>(webcam.content));
    QCOMPARE(rig.selection->selectedLayerID(), std::optional<QUuid>(webcam.id));
    QVERIFY(background->warning()->isHidden());
    QCOMPARE(rig.view->layerInspector()->layerID(), webcam.id);
    QCOMPARE(rig.view->layerList()->model()->rows().last().id, webcam.id);
}

// Click focus at most keeps Tab moving between text fields. It also lets the editor's key handling
// tell typing from commands by looking at the focused widget.
void TestInspectorView::controlsTakeFocusByClickTextFieldsByTab()
{
    ViewRig rig;
    rig.select(QStringLiteral("Bar"));
    // findChildren also returns hidden children, so the view needn't be shown to reach the
    // controls of the selected layer.
    rig.editElsewhere([](Template &t) { t.layers[1].shadow.enabled = true; });
    QList<QWidget *> clickOnly;
    for (QAbstractButton *button : rig.view->findChildren<QAbstractButton *>())
        clickOnly << button;
    for (QSlider *slider : rig.view->findChildren<QSlider *>())
        clickOnly << slider;
    for (QComboBox *box : rig.view->findChildren<QComboBox *>())
        clickOnly << box;
    // Guards against an empty pass: if the search found next to nothing, the loop below would
    // succeed without checking much.
    QVERIFY(clickOnly.size() > 20);
    for (QWidget *control : clickOnly) {
        // The recorder has its own click-focus design.
        if (qobject_cast<HotkeyRecorder *>(control))
            continue;
        QVERIFY2(control->focusPolicy() == Qt::ClickFocus || control->focusPolicy() == Qt::NoFocus,
                 qPrintable(control->metaObject()->className() + QStringLiteral(" ") + control->accessibleName()
                            + control->toolTip()));
    }
    // The editor's keys leave text fields and the layer rows alone.
    for (QLineEdit *field : rig.view->findChildren<QLineEdit *>()) {
        QVERIFY(field->focusPolicy() & Qt::TabFocus);
        QCOMPARE(EditorKeyFilter::focusKind(field), FocusKind::text);
    }
    QCOMPARE(EditorKeyFilter::focusKind(rig.view->layerList()->rows()), FocusKind::itemView);
    // An item view hands its mouse input to its viewport, so the viewport has to be classed the
    // same way as the view itself.
    QCOMPARE(EditorKeyFilter::focusKind(rig.view->layerList()->rows()->viewport()), FocusKind::itemView);
}

void TestInspectorView::templateGoneLeavesTheColumnQuiet()
{
    ViewRig rig;
    rig.showActive();
    const QUuid bar = rig.layerID(QStringLiteral("Bar"));
    rig.select(QStringLiteral("Bar"));
    // The template is deleted while its column is open.
    QList<Template> rest = rig.model().templates();
    // The model is given a list without this template, so the view still holds an id that no
    // longer leads anywhere.
    rest.removeIf([&](const Template &t) { return t.id == rig.show.id; });
    rig.model().setTemplates(rest);
    QVERIFY(!rig.model().editableTemplate(rig.show.id));
    rig.view->refresh();
    QVERIFY(!rig.view->layerInspector());

    // Its controls write nothing anywhere.
    const QList<Template> templates = rig.model().templates();
    QLineEdit *name = rig.view->templateSection()->nameField();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("late"));
    rig.view->backgroundSection()->setKind(BackgroundKind::color);
    rig.view->backgroundSection()->makeWebcamSmaller();
    // The layer id belonged to the deleted template, so duplicating it has to do nothing.
    rig.view->layerList()->duplicateLayer(bar);
    QCOMPARE(rig.model().templates(), templates);
    // Checked as well as the template list, because a write could create a draft for the missing
    // id without adding a template.
    QVERIFY(!rig.model().editableTemplate(rig.show.id));
}

void TestInspectorView::wheelOverUnfocusedControlsScrollsAndWritesNothing()
{
    ViewRig rig;
    // Short enough to make the column overflow, so that a wheel turn has something to scroll.
    rig.view->resize(300, 400);
    rig.view->show();
    QScrollBar *column = rig.view->scrollArea()->verticalScrollBar();
    for (const QString &layer : {QStringLiteral("Name"), QStringLiteral("Bar"), QStringLiteral("Logo"),
                                 QStringLiteral("Time"), QStringLiteral("Webcam")}) {
        rig.select(layer);
        // Delivers the layout requests left by the new inspector, so the scroll range and the
        // control positions are current before the wheel turns.
        QCoreApplication::sendPostedEvents();
        const Template before = rig.editable();
        const TemplateDrafts drafts = rig.model().drafts();
        QList<QWidget *> controls;
        for (QComboBox *box : rig.view->findChildren<QComboBox *>())
            controls << box;
        for (QSlider *slider : rig.view->findChildren<QSlider *>())
            controls << slider;
        QVERIFY(!controls.isEmpty());
        for (QWidget *control : std::as_const(controls)) {
            // Controls in hidden rows are found too, but the user can't point at them, so they are
            // passed over.
            if (!control->isVisible())
                continue;
            const QString what = layer + QStringLiteral(": ") + control->accessibleName();
            // A focused control is allowed to take the wheel, so this precondition keeps the check
            // below meaningful.
            QVERIFY2(!control->hasFocus(), qPrintable(what));
            const auto *box = qobject_cast<QComboBox *>(control);
            const int index = box ? box->currentIndex() : -1;
            // Back to the top before each control. Any position above 0 afterwards then comes from
            // this one turn.
            column->setValue(0);
            turnWheel(control);
            // The column scrolled instead of the control changing.
            QVERIFY2(column->maximum() == 0 || column->value() > 0, qPrintable(what));
            // Pop-ups are compared by index here. A slider that moved would show up in the
            // template comparison after the loop.
            if (box)
                QCOMPARE(box->currentIndex(), index);
        }
        QCOMPARE(rig.editable(), before);
        QCOMPARE(rig.model().drafts(), drafts);
        // Catches a change that was written and then reversed, which would leave the template
        // equal but still fill the undo history.
        QVERIFY(!rig.model().canUndo(rig.show.id));
    }
}

void TestInspectorView::wheelOverFocusedPopUpChooses()
{
    // The control the user is working with takes the wheel.
    ViewRig rig;
    rig.select(QStringLiteral("Bar"));
    rig.showActive();
    QComboBox *shape = nullptr;
    // Takes the first visible pop-up with an entry below the current one. On the last entry, a
    // turn downwards would have nowhere to go and the test would prove nothing.
    for (QComboBox *box : rig.view->layerInspector()->findChildren<QComboBox *>())
        if (!shape && box->isVisible() && box->currentIndex() + 1 < box->count())
            shape = box;
    QVERIFY(shape);
    const int index = shape->currentIndex();
    // Focus is given as a click would give it. This needs the active window from showActive(), or
    // hasFocus() stays false.
    shape->setFocus(Qt::MouseFocusReason);
    QVERIFY(shape->hasFocus());
    turnWheel(shape);
    // One notch down moves on by one entry, and the undo check shows that the choice was written
    // to the template, not just displayed.
    QCOMPARE(shape->currentIndex(), index + 1);
    QVERIFY(rig.model().canUndo(rig.show.id));
}

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestInspectorView)
#include "tst_inspectorview.moc"
