/*
 * Drives the fill editor through its segments, pop-up, buttons, sliders and menu, and checks both
 * the stored fill and the rows that show it. Except in the last test, a fill is put into the
 * host's bar first, and then an editor bound to that fill is shown. Edits go from the editor
 * through the bound member into the host's template, and barContent() reads them back. Undo is
 * checked by comparing the whole fill with a copy taken before the edit.
 */
#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/FitContainer.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/GlassMenuButton.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/ColourWell.h"
#include "Quorvel/inspector/FillEditor.h"
#include "Quorvel/inspector/FillEditors.h"
#include "Quorvel/inspector/FillOps.h"
#include "Quorvel/inspector/FillStopRow.h"
#include "Quorvel/inspector/GradientPreview.h"
#include "Quorvel/inspector/SegmentedControl.h"
#include "Quorvel/inspector/StyleEditorRules.h"
#include "tests/inspector/EditorHost.h"

#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QSlider>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Makes one stop per location, in the order given and without sorting. Colours are taken by index
// from a list of five, so a sixth stop would be red again. Stops get fresh ids, so two calls with
// the same arguments give stops with different ids.
Fill gradientOf(FillKind kind, const QList<double> &locations)
{
    Fill fill;
    fill.kind = kind;
    fill.angle = 45;
    // Differs from the five stop colours below, so a stop's colour written here by mistake would
    // change the fill.
    fill.color = RGBA{0.2, 0.4, 0.6, 1};
    const QList<RGBA> colours{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};
    for (int i = 0; i < locations.size(); ++i)
        fill.stops.append(GradientStop{QUuid::createUuid(), colours[i % colours.size()], locations[i]});
    return fill;
}

// isHidden() tells whether the row itself was hidden. isVisible() would also depend on its parents
// and on the window being on screen.
bool shown(QWidget *row)
{
    return !row->isHidden();
}

} // namespace

// Holds no fields: what a test sets up lives in its own EditorHost and is gone when the test
// returns, so the tests don't depend on their order.
class TestFillEditor : public QObject {
    Q_OBJECT

private slots:
    void rowsFollowTheKind_data();
    void rowsFollowTheKind();
    void clearFillWithoutNoneShowsNoKindAndWritesNothing();
    void pickingAKindKeepsColourAndStops();
    void addStopIsOneUndoStep();
    void removeButtonsNeedThreeStops();
    void stopRowsEditTheirStopById();
    void reverseMakesNewRows();
    void presetFromTheMenuIsOneUndoStep();
    void theSlotMakesTheEditor();
};

// The flags are the visibility expected after the pick: colour for the colour row, gradient for
// the preview, buttons and stop rows together, angle for the angle row. Linear and radial differ
// in the angle alone.
void TestFillEditor::rowsFollowTheKind_data()
{
    QTest::addColumn<FillKind>("kind");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("gradient");
    QTest::addColumn<bool>("angle");
    QTest::newRow("none") << FillKind::clear << false << false << false;
    QTest::newRow("solid") << FillKind::solid << true << false << false;
    QTest::newRow("linear") << FillKind::linear << false << true << true;
    QTest::newRow("radial") << FillKind::radial << false << true << false;
}

// Starts from the same linear fill with three stops for each table row, so the "linear" row picks
// the kind that is already stored.
void TestFillEditor::rowsFollowTheKind()
{
    QFETCH(FillKind, kind);
    QFETCH(bool, colour);
    QFETCH(bool, gradient);
    QFETCH(bool, angle);

    EditorHost host;
    host.setBar([](ShapeContent &c) { c.fill = gradientOf(FillKind::linear, {0, 0.5, 1}); });
    // The last argument is what allowsNone() reports. fillKindIndex must get the same flag, or the
    // index would not match the entries the picker offers.
    auto *editor = host.show(new FillEditor(QStringLiteral("Fill"), host.bar().member(&ShapeContent::fill), true));
    // Picked by the user, in the segments.
    editor->kindSegments()->activated(StyleEditorRules::fillKindIndex(kind, true));
    // Read with no turn of the event loop since the pick, so the write has to be done by the time
    // activated returns.
    QCOMPARE(host.barContent().fill.kind, kind);

    // Segments and pop-up are two forms of one picker and must agree, whichever of them the
    // present width shows.
    QCOMPARE(editor->kindSegments()->currentIndex(), StyleEditorRules::fillKindIndex(kind, true));
    QCOMPARE(editor->kindPopUp()->currentIndex(), StyleEditorRules::fillKindIndex(kind, true));
    QVERIFY(shown(editor->kindPicker()));
    QCOMPARE(shown(editor->colourRow()), colour);
    QCOMPARE(shown(editor->preview()), gradient);
    QCOMPARE(shown(editor->angleRow()), angle);
    QCOMPARE(shown(editor->buttonRow()), gradient);
    // Stop rows exist for every kind, here three even for none and solid, and are merely hidden.
    // The count also keeps the loop below from passing over an empty list.
    QCOMPARE(editor->stopRows().size(), 3);
    for (FillStopRow *row : editor->stopRows())
        QCOMPARE(shown(row), gradient);
}

// A clear fill in an editor that doesn't offer None matches no entry. The editor must show that as
// no choice at all and must not turn the fill into a solid one just by displaying it.
void TestFillEditor::clearFillWithoutNoneShowsNoKindAndWritesNothing()
{
    EditorHost host;
    host.setBar([](ShapeContent &c) { c.fill = Fill::none(); });
    // Taken after setBar but before the editor exists, so a write made while the editor is being
    // built would be noticed too.
    const Template before = host.rig.editable();
    const bool couldUndo = host.canUndo();

    auto *editor
        = host.show(new FillEditor(QStringLiteral("Text fill"), host.bar().member(&ShapeContent::fill), false));
    editor->refresh();
    QCOMPARE(editor->kindSegments()->count(), 3);
    QCOMPARE(editor->kindSegments()->label(0), QStringLiteral("Solid"));
    QCOMPARE(editor->kindPopUp()->count(), 3);
    // -1 means nothing is selected; 0 would claim that the fill is solid.
    QCOMPARE(editor->kindSegments()->currentIndex(), -1);
    QCOMPARE(editor->kindPopUp()->currentIndex(), -1);
    QVERIFY(!shown(editor->colourRow()));
    QVERIFY(!shown(editor->preview()));
    QVERIFY(!shown(editor->buttonRow()));
    // Resizing switches between the picker's forms; neither writes.
    editor->window()->resize(200, 900);
    // Lets the layout settle at width 200 before 600 replaces it.
    QCoreApplication::processEvents();
    editor->window()->resize(600, 900);
    QCoreApplication::processEvents();
    editor->refresh();
    QCOMPARE(host.rig.editable(), before);
    // Compared as well as the template, since writing back an equal value could still add an undo
    // step.
    QCOMPARE(host.canUndo(), couldUndo);

    // The pop-up form writes as the segments do.
    editor->kindPopUp()->activated(2);
    // Without None the entries are solid 0, linear 1 and radial 2.
    QCOMPARE(host.barContent().fill.kind, FillKind::radial);
}

// Goes from linear through solid and clear back to linear and expects the starting fill again. A
// pick may change the kind only: colour, angle and stops have to survive kinds that don't show
// them.
void TestFillEditor::pickingAKindKeepsColourAndStops()
{
    EditorHost host;
    const Fill gradient = gradientOf(FillKind::linear, {0, 1});
    host.setBar([&](ShapeContent &c) { c.fill = gradient; });
    auto *editor = host.show(new FillEditor(QStringLiteral("Fill"), host.bar().member(&ShapeContent::fill), true));
    editor->pickKind(StyleEditorRules::fillKindIndex(FillKind::solid, true));
    editor->pickKind(StyleEditorRules::fillKindIndex(FillKind::clear, true));
    editor->pickKind(StyleEditorRules::fillKindIndex(FillKind::linear, true));
    QCOMPARE(host.barContent().fill, gradient);
}

// The gaps between 0, 0.2 and 1 are 0.2 and 0.8. The new stop goes to the middle of the wider one,
// (0.2 + 1) / 2 = 0.6, and is stored last.
void TestFillEditor::addStopIsOneUndoStep()
{
    EditorHost host;
    host.setBar([](ShapeContent &c) { c.fill = gradientOf(FillKind::linear, {0, 0.2, 1}); });
    const Fill before = host.barContent().fill;
    auto *editor = host.show(new FillEditor(QStringLiteral("Fill"), host.bar().member(&ShapeContent::fill), true));
    QTest::mouseClick(editor->addStopButton(), Qt::LeftButton);
    const Fill after = host.barContent().fill;
    QCOMPARE(after.stops.size(), 4);
    // QCOMPARE allows doubles a small relative difference, so the computed middle need not equal
    // 0.6 to the last bit.
    QCOMPARE(after.stops.last().location, 0.6);
    QCOMPARE(editor->stopRows().size(), 4);
    host.undo();
    QCOMPARE(host.barContent().fill, before);
}

// Two stops are the least a gradient keeps. With three each row can be removed; once the middle
// one is gone, both remaining buttons must be off.
void TestFillEditor::removeButtonsNeedThreeStops()
{
    EditorHost host;
    host.setBar([](ShapeContent &c) { c.fill = gradientOf(FillKind::linear, {0, 0.5, 1}); });
    auto *editor = host.show(new FillEditor(QStringLiteral("Fill"), host.bar().member(&ShapeContent::fill), true));
    for (FillStopRow *row : editor->stopRows())
        QVERIFY(row->removeButton()->isEnabled());
    // Read before the click, since the fill no longer holds this id afterwards.
    const QUuid middle = host.barContent().fill.stops[1].id;
    QTest::mouseClick(editor->stopRows()[1]->removeButton(), Qt::LeftButton);
    QCOMPARE(host.barContent().fill.stops.size(), 2);
    QVERIFY(host.barContent().fill.stops[0].id != middle && host.barContent().fill.stops[1].id != middle);
    QCOMPARE(editor->stopRows().size(), 2);
    for (FillStopRow *row : editor->stopRows())
        QVERIFY(!row->removeButton()->isEnabled());
    // Even when asked directly, two stops stay.
    editor->removeStop(host.barContent().fill.stops[0].id);
    QCOMPARE(host.barContent().fill.stops.size(), 2);
}

// Stores 0.9 before 0.1, so stored order and order by location differ. Edits through the second
// row must reach the second stored stop and leave the first one's location and colour alone.
void TestFillEditor::stopRowsEditTheirStopById()
{
    EditorHost host;
    host.setBar([](ShapeContent &c) { c.fill = gradientOf(FillKind::radial, {0.9, 0.1}); });
    auto *editor = host.show(new FillEditor(QStringLiteral("Fill"), host.bar().member(&ShapeContent::fill), true));
    QCOMPARE(editor->stopRows().size(), 2);
    // Rows in stored order, whatever the locations.
    FillStopRow *second = editor->stopRows()[1];
    QCOMPARE(second->percent()->text(), QStringLiteral("10%"));
    QCOMPARE(second->stopId(), host.barContent().fill.stops[1].id);

    // The slider counts ten-thousandths: 2900 / 10000 = 0.29.
    second->slider()->setValue(2900);
    QCOMPARE(host.barContent().fill.stops[1].location, 0.29);
    QCOMPARE(host.barContent().fill.stops[0].location, 0.9);
    // The same rows show the new value.
    QCOMPARE(editor->stopRows()[1], second);
    QCOMPARE(second->percent()->text(), QStringLiteral("29%"));

    emit second->well()->colorPicked(QColor::fromRgbF(0, 0, 0, 0));
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    QCOMPARE(host.barContent().fill.stops[1].color, (RGBA{0, 0, 0, 0}));
    QCOMPARE(host.barContent().fill.stops[0].color, (RGBA{1, 0, 0, 1}));
}

// Reversing gives the stops new ids besides mirroring 0.2 to 0.8 and 0.9 to 0.1, so the rows are
// replaced, whereas a slider move keeps them.
void TestFillEditor::reverseMakesNewRows()
{
    EditorHost host;
    host.setBar([](ShapeContent &c) { c.fill = gradientOf(FillKind::linear, {0.2, 0.9}); });
    auto *editor = host.show(new FillEditor(QStringLiteral("Fill"), host.bar().member(&ShapeContent::fill), true));
    // A QPointer becomes null when its row is deleted, so the checks below can't touch freed
    // memory.
    const QPointer<FillStopRow> old = editor->stopRows()[0];
    QTest::mouseClick(editor->reverseButton(), Qt::LeftButton);
    const Fill reversed = host.barContent().fill;
    QCOMPARE(reversed.stops[0].location, 1 - 0.2);
    QCOMPARE(reversed.stops[1].location, 1 - 0.9);
    QCOMPARE(editor->stopRows().size(), 2);
    QVERIFY(editor->stopRows()[0] != old.data());
    QCOMPARE(editor->stopRows()[0]->stopId(), reversed.stops[0].id);
    // The old rows are gone from sight at once and deleted later.
    QVERIFY(!old || old->isHidden() || !old->isVisibleTo(editor));
    // Turns the event loop until the deferred deletion has run.
    QTRY_VERIFY(!old);
}

// Triggers the menu's action without opening the menu. The divider takes action index 4, so title
// 4 belongs to action 5.
void TestFillEditor::presetFromTheMenuIsOneUndoStep()
{
    EditorHost host;
    host.setBar([](ShapeContent &c) { c.fill = gradientOf(FillKind::linear, {0, 1}); });
    const Fill before = host.barContent().fill;
    auto *editor = host.show(new FillEditor(QStringLiteral("Fill"), host.bar().member(&ShapeContent::fill), true));
    const QList<QAction *> actions = editor->presetsButton()->menu()->actions();
    QStringList titles;
    for (QAction *action : actions)
        if (!action->isSeparator())
            titles << action->text();
    QCOMPARE(titles.size(), 6);
    QCOMPARE(actions[4]->isSeparator(), true);
    QCOMPARE(titles[4], QStringLiteral("Soft edges (radial)"));

    actions[5]->trigger(); // "Soft edges (radial)"
    const Fill soft = host.barContent().fill;
    QCOMPARE(soft.kind, FillKind::radial);
    // The angle was 45. The preset resets it even though a radial fill shows no angle row, and the
    // undo below must bring it back.
    QCOMPARE(soft.angle, 0.0);
    QCOMPARE(soft.stops[0].location, 0.35);
    QCOMPARE(soft.color, before.color);
    QVERIFY(shown(editor->preview()));
    QVERIFY(!shown(editor->angleRow()));
    host.undo();
    QCOMPARE(host.barContent().fill, before);
}

void TestFillEditor::theSlotMakesTheEditor()
{
    // Every place that makes a fill editor through the slot gets this one.
    EditorHost host;
    // Nothing else owns the part here. Declared after host, it is destroyed before the host whose
    // fill it is bound to.
    std::unique_ptr<InspectorPart> made(
        FillEditors::make(QStringLiteral("Gradient"), host.bar().member(&ShapeContent::fill), true));
    // Null if the slot made some other class, in which case the QVERIFY ends the test before the
    // pointer is used.
    auto *editor = qobject_cast<FillEditor *>(made.get());
    QVERIFY(editor);
    QCOMPARE(editor->title(), QStringLiteral("Gradient"));
    QVERIFY(editor->allowsNone());
}

// Widgets need a full QApplication. The moc output is included below because the Q_OBJECT class is
// declared in a source file.
QTEST_MAIN(TestFillEditor)
#include "tst_filleditor.moc"
