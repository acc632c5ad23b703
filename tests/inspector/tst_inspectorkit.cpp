/*
 * Tests the building blocks that the inspector's sections share: silent setters for widgets, rows,
 * the segmented control, colour wells, lenses and the registry of content inspectors. The widget
 * tests compare signal counts with what is shown, because a widget that reports a change made by
 * the program would write it back to the model. The lens tests go through an InspectorRig: a lens
 * is built from ids, reads the template as it is at that moment, and writes back one field at a
 * time. Some tests deliver deferred deletions by hand, since widgets are retired first and deleted
 * later.
 */
#include "Quorvel/app/LayerLens.h"
#include "Quorvel/app/TemplateLens.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/ColourWell.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/ContentLens.h"
#include "Quorvel/inspector/FillEditors.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorPart.h"
#include "Quorvel/inspector/InspectorRows.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/SegmentedControl.h"
#include "tests/inspector/InspectorRig.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

class TestInspectorKit : public QObject {
    Q_OBJECT
private slots:
    void showHelpersAreSilentAndKeepTheCursor();
    void retiredWidgetIsHiddenAtOnceAndDeletedLater();
    void sectionRowsFollowTheirVisibility();
    void segmentedControlShowsNoneAndNeverChoosesByItself();
    void colourWellsShareOneDialog();
    void fieldLensProjectsAndWritesOneUndoStep();
    void contentLensReadsTheCaseOrItsDefault_data();
    void contentLensReadsTheCaseOrItsDefault();
    void contentLensWritesTheContentOnly();
    void lensesOfAGoneLayerDoNothing();
    void contentInspectorsByKind();
    void fillEditorSlotShowsTheFill();
};

void TestInspectorKit::showHelpersAreSilentAndKeepTheCursor()
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *box = new QComboBox(&window);
    box->addItems({QStringLiteral("a"), QStringLiteral("b")});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Evening"));
    field->setCursorPosition(3);
    // The spies start after the typing, so their counts hold only what the helpers cause.
    QSignalSpy edited(field, &QLineEdit::textChanged);
    QSignalSpy chosen(box, &QComboBox::currentIndexChanged);

    // The same text leaves the field (and its cursor) alone.
    InspectorKit::showText(field, QStringLiteral("Evening"));
    QCOMPARE(field->cursorPosition(), 3);
    // A different one is set without a signal; the cursor stays where it was.
    InspectorKit::showText(field, QStringLiteral("Evening Show"));
    QCOMPARE(field->text(), QStringLiteral("Evening Show"));
    QCOMPARE(field->cursorPosition(), 3);
    // Goes to a real entry first, so that the step to -1 is a change too; neither may emit
    // currentIndexChanged.
    InspectorKit::showIndex(box, 1);
    InspectorKit::showIndex(box, -1);
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(edited.count(), 0);
    QCOMPARE(chosen.count(), 0);
}

void TestInspectorKit::retiredWidgetIsHiddenAtOnceAndDeletedLater()
{
    QWidget window;
    QPointer<QWidget> part = new QWidget(&window);
    window.show();
    InspectorKit::retire(part);
    // The QPointer turns null only when the widget is destroyed. It is still set here, so code
    // running inside one of the widget's own signals can finish before the widget goes.
    QVERIFY(part);
    QVERIFY(!part->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!part);
    // Null is accepted, so a caller need not check whether it has a part to retire.
    InspectorKit::retire(nullptr);
}

void TestInspectorKit::sectionRowsFollowTheirVisibility()
{
    InspectorSection section(QStringLiteral("Shadow"));
    auto *on = new QWidget;
    auto *colour = new QWidget;
    auto *blur = new QWidget;
    section.addRow(on);
    section.addRow(colour);
    section.addRow(blur);
    section.show();
    QCOMPARE(section.rows()->rowCount(), 3);
    // Hiding a row takes it out of shownRows but not out of the section; shown again, it returns
    // to its old place between the other two.
    colour->hide();
    QCOMPARE(section.rows()->shownRows(), (QList<QWidget *>{on, blur}));
    colour->show();
    QCOMPARE(section.rows()->shownRows(), (QList<QWidget *>{on, colour, blur}));

    QPointer<QWidget> gone = blur;
    // removeRow drops the row from the count at once, while the widget itself lives until the
    // deferred deletion below.
    section.rows()->removeRow(blur);
    QCOMPARE(section.rows()->rowCount(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!gone);
    // A row deleted by its owner leaves the list.
    delete colour;
    QCOMPARE(section.rows()->shownRows(), (QList<QWidget *>{on}));
}

void TestInspectorKit::segmentedControlShowsNoneAndNeverChoosesByItself()
{
    SegmentedControl control({QStringLiteral("Colour"), QStringLiteral("Gradient"), QStringLiteral("Picture")});
    // The segments' rectangles depend on the control's size, and the clicks below aim at their
    // centres.
    control.resize(control.sizeHint());
    control.show();
    QCOMPARE(control.currentIndex(), -1);
    QSignalSpy activated(&control, &SegmentedControl::activated);

    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(2).center());
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 2);
    // The owner decides what is shown: nothing was written, nothing changes.
    QCOMPARE(control.currentIndex(), -1);

    control.setCurrentIndex(1);
    QCOMPARE(control.currentIndex(), 1);
    // The chosen segment again reports nothing; out of range shows none.
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(1).center());
    QCOMPARE(activated.count(), 1);
    // The three segments have the indexes 0 to 2, so 7 clears the choice instead of being clamped
    // to the last one.
    control.setCurrentIndex(7);
    QCOMPARE(control.currentIndex(), -1);
    // segmentAt is the inverse of segmentRect: the centre of segment 0 leads back to 0.
    QCOMPARE(control.segmentAt(control.segmentRect(0).center()), 0);
}

void TestInspectorKit::colourWellsShareOneDialog()
{
    QWidget window;
    auto *solid = new ColourWell(false, &window);
    auto *clear = new ColourWell(true, &window);
    window.show();
    QSignalSpy solidPicked(solid, &ColourWell::colorPicked);
    QSignalSpy clearPicked(clear, &ColourWell::colorPicked);

    // Opening makes this well the one the shared dialog serves. The dialog has no buttons, so each
    // change of its current colour is a pick straight away and there is nothing to confirm.
    solid->openDialog();
    QColorDialog *dialog = ColourWell::dialog();
    QVERIFY(dialog);
    QVERIFY(dialog->testOption(QColorDialog::DontUseNativeDialog));
    QVERIFY(dialog->testOption(QColorDialog::NoButtons));
    QVERIFY(!dialog->isModal());
    // The opacity of 40 is dropped on the way: the well ends up with 10, 20, 30 at full opacity.
    dialog->setCurrentColor(QColor(10, 20, 30, 40));
    QCOMPARE(solidPicked.count(), 1);
    // A well without opacity picks solid colours.
    QCOMPARE(solid->color(), QColor(10, 20, 30));

    clear->openDialog();
    // The second well gets the same dialog object and takes it over, so from here on the first
    // well's count must stay at 1.
    QCOMPARE(ColourWell::dialog(), dialog);
    QVERIFY(clear->ownsDialog());
    QVERIFY(!solid->ownsDialog());
    dialog->setCurrentColor(QColor(50, 60, 70, 80));
    QCOMPARE(solidPicked.count(), 1);
    // Only the last pick is compared; how many signals come before it is left open.
    QVERIFY(!clearPicked.isEmpty());
    QCOMPARE(clearPicked.last().at(0).value<QColor>(), QColor(50, 60, 70, 80));
    QCOMPARE(clear->color(), QColor(50, 60, 70, 80));

    // The dialog goes away with the well it serves.
    delete clear;
    QVERIFY(!dialog->isVisible());
    // With its owner gone, a change in the dialog must not fall back to the well that had it
    // before.
    dialog->setCurrentColor(Qt::red);
    QCOMPARE(solidPicked.count(), 1);
}

void TestInspectorKit::fieldLensProjectsAndWritesOneUndoStep()
{
    InspectorRig rig;
    const LayerLens layer(rig.model(), rig.show.id, rig.layerID(QStringLiteral("Bar")));
    // Lenses chain: the layer's lens gives one for its frame, and that one gives one for x.
    // Writing at the end of the chain changes the stored layer.
    const FieldLens<LayerFrame> frame = layerField(layer).member(&Layer::frame);
    const FieldLens<double> x = frame.member(&LayerFrame::x);

    QCOMPARE(*x.read(), 100.0);
    QVERIFY(x.write(140));
    QCOMPARE(layer.read()->frame.x, 140.0);
    // The width next to x is untouched, so the write replaced one number and not the frame as a
    // whole.
    QCOMPARE(layer.read()->frame.width, 300.0);
    QVERIFY(rig.model().canUndo(rig.show.id));
    // One undo brings x back from 140 to 100, so the write was a single step.
    rig.model().undo(rig.show.id);
    QCOMPARE(layer.read()->frame.x, 100.0);

    // The template's own fields through the template lens.
    const FieldLens<double> crossFade
        = templateField(TemplateLens(rig.model(), rig.show.id)).member(&Template::transitionDuration);
    QVERIFY(crossFade.write(1.5));
    QCOMPARE(rig.editable().transitionDuration, 1.5);
}

void TestInspectorKit::contentLensReadsTheCaseOrItsDefault_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("text");
    QTest::newRow("text layer") << QStringLiteral("Name") << QStringLiteral("Anna Berg");
    // The expected text is taken from a default TextContent, so the rows keep up with a changed
    // default.
    QTest::newRow("shape layer: default") << QStringLiteral("Bar") << TextContent{}.text;
    QTest::newRow("webcam: default") << QStringLiteral("Webcam") << TextContent{}.text;
}

void TestInspectorKit::contentLensReadsTheCaseOrItsDefault()
{
    QFETCH(QString, layer);
    QFETCH(QString, text);
    InspectorRig rig;
    // Only layers that hold text are changed. Bar and Webcam hold other cases, so they must still
    // read the default text and not this one.
    rig.editElsewhere([](Template &t) {
        for (Layer &l : t.layers)
            if (auto *content = std::get_if<TextContent>(&l.content))
                content->text = QStringLiteral("Anna Berg");
    });
    const LayerLens lens(rig.model(), rig.show.id, rig.layerID(layer));
    const Layer before = *lens.read();
    QCOMPARE(contentLens<TextContent>(lens).read()->text, text);
    // Reading never writes.
    QCOMPARE(*lens.read(), before);
}

void TestInspectorKit::contentLensWritesTheContentOnly()
{
    InspectorRig rig;
    const QUuid id = rig.layerID(QStringLiteral("Bar"));
    rig.editElsewhere([&](Template &t) {
        for (Layer &l : t.layers)
            if (l.id == id) {
                // Gives the fields around the content values of their own, so that a write which
                // rebuilt the layer from defaults would show in the comparison below.
                l.rotation = 12;
                l.opacity = 0.5;
                l.fadeIn = 2;
                l.shadow.enabled = true;
            }
    });
    const LayerLens lens(rig.model(), rig.show.id, id);
    const Layer before = *lens.read();

    // A write through a mismatched case makes the content that case.
    QVERIFY(
        contentLens<ClockContent>(lens).edit([](ClockContent &clock) { clock.format = QStringLiteral("HH:mm:ss"); }));
    Layer after = *lens.read();
    QCOMPARE(std::get<ClockContent>(after.content).format, QStringLiteral("HH:mm:ss"));
    // With the old content put back into the copy, whatever still differs would be a change
    // outside the content.
    after.content = before.content;
    QCOMPARE(after, before);

    // The layer is a clock by now, so this write must start from the stored content: the format
    // set before survives next to the new padding.
    QVERIFY(contentLens<ClockContent>(lens).member(&ClockContent::padding).write(20));
    QCOMPARE(std::get<ClockContent>(lens.read()->content).padding, 20.0);
    QCOMPARE(std::get<ClockContent>(lens.read()->content).format, QStringLiteral("HH:mm:ss"));
}

void TestInspectorKit::lensesOfAGoneLayerDoNothing()
{
    InspectorRig rig;
    const QUuid id = rig.layerID(QStringLiteral("Name"));
    const LayerLens lens(rig.model(), rig.show.id, id);
    const FieldLens<TextContent> text = contentLens<TextContent>(lens);
    // The lenses were made while the layer existed. They hold its id, not the layer, so each read
    // or write looks it up again and now finds nothing.
    rig.editElsewhere([&](Template &t) { t.layers.removeIf([&](const Layer &l) { return l.id == id; }); });
    const Template before = rig.editable();

    QVERIFY(!text.read());
    QVERIFY(!text.write(TextContent{}));
    QVERIFY(!layerField(lens).member(&Layer::opacity).write(0.2));
    QCOMPARE(rig.editable(), before);
}

namespace {

// A type of its own lets the test tell parts made by its maker from other inspectors with a
// dynamic_cast.
class CountingPart : public InspectorPart {
public:
    using InspectorPart::InspectorPart;
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

} // namespace

void TestInspectorKit::contentInspectorsByKind()
{
    InspectorRig rig;
    const ContentInspectorContext context{rig.model(), LayerLens(rig.model(), rig.show.id, rig.layerID("Time"))};
    QWidget parent;
    QUuid seen;
    ContentInspectors::setMaker(contentCase<ClockContent>(),
                                [&seen](const ContentInspectorContext &c, QWidget *p) -> InspectorPart * {
                                    seen = c.layer.layerID();
                                    return new CountingPart(p);
                                });
    InspectorPart *made = ContentInspectors::make(contentCase<ClockContent>(), context, &parent);
    QVERIFY(made);
    QCOMPARE(made->parentWidget(), &parent);
    QCOMPARE(seen, rig.layerID("Time"));
    // Another kind is not made by the clock's maker; out of range is none.
    QVERIFY(!dynamic_cast<CountingPart *>(ContentInspectors::make(contentCase<TickerContent>(), context, &parent)));
    QVERIFY(!ContentInspectors::make(99, context, &parent));
    // An empty maker takes the kind out of the registry, so make returns null again. It also drops
    // the lambda, which refers to the local variable seen and must not be called after this
    // function returns.
    ContentInspectors::setMaker(contentCase<ClockContent>(), {});
    QVERIFY(!ContentInspectors::make(contentCase<ClockContent>(), context, &parent));
}

void TestInspectorKit::fillEditorSlotShowsTheFill()
{
    InspectorRig rig;
    const LayerLens lens(rig.model(), rig.show.id, rig.layerID(QStringLiteral("Bar")));
    const Template before = rig.editable();
    // Made without a parent, so the pointer here owns it.
    std::unique_ptr<InspectorPart> editor(
        FillEditors::make(QStringLiteral("Fill"), contentLens<ShapeContent>(lens).member(&ShapeContent::fill), false));
    QVERIFY(editor);
    editor->refresh();
    editor->resize(280, editor->sizeHint().height());
    // Rendering into a picture runs the painting code without a window, so painting is covered by
    // the checks below as well.
    editor->grab();
    // Showing writes nothing.
    QCOMPARE(rig.editable(), before);
    // This also catches an undo step recorded for a write that left the values equal.
    QVERIFY(!rig.model().canUndo(rig.show.id));
}

QTEST_MAIN(TestInspectorKit)
#include "tst_inspectorkit.moc"
