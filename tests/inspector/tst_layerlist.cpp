/*
 * Exercises the layer list over a template that the test rig holds open: its row model, its drag
 * and drop, its toolbar and its context menu. A template keeps its layers back to front while the
 * rows run front to back, so index 0 of the layers is the last row. Most tests act on the view or
 * send events to its rows, then read the result from the template and the shared selection. Those
 * two show a change at once; the rows are read again only after refresh(). A snapshot of the
 * template taken first and compared afterwards is how the tests show that an action did nothing.
 */
#include "Quorvel/app/TemplateLens.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/inspector/LayerListModel.h"
#include "Quorvel/inspector/LayerListView.h"
#include "Quorvel/inspector/LayerRowDelegate.h"
#include "Quorvel/inspector/LayerRowRules.h"
#include "Quorvel/inspector/LayerRowsView.h"
#include "tests/inspector/InspectorRig.h"

#include <QMenu>
#include <QMimeData>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The rig's open template with layers A, B, C in drawing order (C in front),
// and the layer list over it.
struct ListRig : InspectorRig {
    // The layers are put in place before the view is built, so a test can read the rows straight
    // away without a refresh.
    ListRig()
    {
        // The three frames differ in position by 10 each way, so a frame identifies its layer and
        // a shifted copy can be told from the original.
        editElsewhere([](Template &t) {
            t.layers = {layerOf("A", ShapeContent{}, {0, 0, 100, 100}), layerOf("B", TextContent{}, {10, 10, 100, 100}),
                        layerOf("C", ClockContent{}, {20, 20, 100, 100})};
        });
        pause();
        list = std::make_unique<LayerListView>(model(), TemplateLens(model(), show.id), *selection);
        list->resize(300, 400);
    }

    // Read from the template itself, so it is current right after an edit.
    QStringList drawingOrder() { return layerNames(editable()); }
    // Read from the row model, so after an edit it needs a refresh() first.
    QStringList listed()
    {
        QStringList names;
        for (const LayerListModel::Row &row : list->model()->rows())
            names << row.name;
        return names;
    }
    // Empty when nothing is selected. The id it holds need not belong to a layer: some tests
    // select an id that no layer has.
    std::optional<QUuid> selected() { return selection->selectedLayerID(); }
    QUuid id(const QString &name) { return layerID(name); }

    // Held by pointer so that a test can destroy the view early and keep a menu it made. As a
    // member of the derived struct it is destroyed before the selection and model in the base,
    // which it was built on.
    std::unique_ptr<LayerListView> list;
};

// Matches the whole text and gives nullptr when nothing matches. A submenu is found by its title
// too; menu() on the result then leads into it.
QAction *actionNamed(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// Sends a drop of `text` onto the row of `target`, as a drag would end.
bool dropOnto(LayerRowsView *rows, const QString &text, const QUuid &target)
{
    // On the stack is enough here: sendEvent() returns only after the event was handled, so the
    // data outlives all three events.
    QMimeData mime;
    mime.setText(text);
    const QPoint at = rows->rowRect(rows->layerModel()->rowOf(target)).center();
    // Qt hands moves and drops only to the widget a drag entered.
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(rows->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(rows->viewport(), &move);
    QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(rows->viewport(), &drop);
    // Tells whether the rows took the text, not whether anything changed; a layer dropped onto
    // itself is accepted and moves nothing.
    return drop.isAccepted();
}

} // namespace

// QTest runs the private slots in the order declared here. A slot ending in _data is not a test of
// its own but fills the table for the test of the same name. The class has no fields, so tests
// pass nothing to each other through it.
class TestLayerList : public QObject {
    Q_OBJECT
private slots:
    void listsFrontMostFirst();
    void rowsFollowTheTemplateWithoutAReset_data();
    void rowsFollowTheTemplateWithoutAReset();
    void emptyTemplateShowsTheHint();
    void toolbarFollowsTheSelection();
    void clickSelectsAndEyeHides();
    void rowPartsHaveTheirHelp();
    void moveLayer_data();
    void moveLayer();
    void dropParsesTheFirstLine();
    void dropIndicatorShowsWhereTheLayerLands();
    void forwardAndBackwardStopAtTheEnds();
    void duplicateSelectsTheCopy();
    void deleteClearsOnlyItsOwnSelection();
    void pasteOffsetsOnAnEqualFrame();
    void pasteOfASecondWebcamAddsNothing();
    void contextMenuOffersTargetsByFolder();
    void contextMenuActionAfterItsLayerWentDoesNothing();
    void rowsAreAnItemViewThatAnswersNoKeys();
};

void TestLayerList::listsFrontMostFirst()
{
    ListRig rig;
    QCOMPARE(rig.listed(), (QStringList{"C", "B", "A"}));
    // Asks isHidden() because the list is not shown in this test: isVisible() would be false here
    // whether or not the hint had been hidden.
    QVERIFY(rig.list->emptyText()->isHidden());
    // Renamed elsewhere: the list follows on refresh.
    rig.editElsewhere([](Template &t) { t.layers[0].name = QStringLiteral("Backdrop"); });
    // The renamed layer is at index 0, the rearmost, so the new name turns up in the last row.
    rig.list->refresh();
    QCOMPARE(rig.listed(), (QStringList{"C", "B", "Backdrop"}));
}

// Each string is a whole template and its last letter is the top row. "ABCD" to "BCDA" therefore
// turns the rows D, C, B, A into A, D, C, B.
void TestLayerList::rowsFollowTheTemplateWithoutAReset_data()
{
    QTest::addColumn<QString>("before"); // drawing order, one letter per layer
    QTest::addColumn<QString>("after");
    QTest::newRow("same") << "ABC"
                          << "ABC";
    QTest::newRow("moved to the front") << "ABCD"
                                        << "BCDA";
    QTest::newRow("moved to the back") << "ABCD"
                                       << "DABC";
    QTest::newRow("swapped") << "ABCD"
                             << "ABDC";
    QTest::newRow("reversed") << "ABCDE"
                              << "EDCBA";
    QTest::newRow("removed") << "ABCD"
                             << "AD";
    QTest::newRow("inserted") << "AD"
                              << "ABCD";
    // C and E go, F and G come, and the three that stay, A, B and D, end up in reverse order, so
    // all kinds of change meet in one update.
    QTest::newRow("removed, inserted and moved") << "ABCDE"
                                                 << "FDBAG";
    QTest::newRow("all new") << "ABC"
                             << "XYZ";
    QTest::newRow("emptied") << "ABC"
                             << "";
    QTest::newRow("filled") << ""
                            << "ABC";
}

// Fills a model with one order, switches it to the other and compares it with rows built afresh. A
// model reset would make attached views lose their selection and persistent indexes, so the change
// has to arrive without one.
void TestLayerList::rowsFollowTheTemplateWithoutAReset()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    // One id per letter, names carry the letter.
    QHash<QChar, Layer> layers;
    for (const QChar letter : before + after)
        if (!layers.contains(letter))
            layers.insert(letter, layerOf(QString(letter), ShapeContent{}));
    // Both orders draw on the same hash, so a letter found in both is the same layer with the same
    // id: it stayed or moved, and was not replaced.
    const auto layersOf = [&](const QString &order) {
        QList<Layer> list;
        for (const QChar letter : order)
            list << layers.value(letter);
        return list;
    };
    LayerListModel model;
    model.setRows(LayerListModel::rowsFor(layersOf(before)));
    // Counting starts after the first setRows(), so only the step from before to after is
    // measured.
    int resets = 0;
    connect(&model, &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });
    // A hidden flag changes on the way too.
    QList<Layer> target = layersOf(after);
    // The "emptied" case has no layer to change, and first() must not be called on an empty list.
    // In the "same" case this flag is the only difference the update has to carry.
    if (!target.isEmpty())
        target.first().isHidden = true;
    model.setRows(LayerListModel::rowsFor(target));
    QCOMPARE(model.rows(), LayerListModel::rowsFor(target));
    QCOMPARE(model.rowCount(), int(target.size()));
    // Checks the mapping through the model's public data as well: with four layers, row 0 must
    // show target[3] and row 3 must show target[0].
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.data(model.index(row), Qt::DisplayRole).toString(), target[target.size() - 1 - row].name);
    QCOMPARE(resets, 0);
}

void TestLayerList::emptyTemplateShowsTheHint()
{
    ListRig rig;
    // Shown first because isVisible() is true only for a widget whose parents are shown as well.
    rig.list->show();
    rig.editElsewhere([](Template &t) { t.layers.clear(); });
    rig.list->refresh();
    QVERIFY(rig.listed().isEmpty());
    QVERIFY(rig.list->emptyText()->isVisible());
    QCOMPARE(rig.list->emptyText()->text(), QStringLiteral("No layers yet. Use the Add buttons above the canvas."));
    QVERIFY(!rig.list->toolbar()->isVisible());
    // A selection the template no longer has still shows the toolbar.
    rig.selection->setSelectedLayerID(QUuid::createUuid());
    rig.list->refresh();
    // The toolbar has to stay within reach here, as its Delete button is what clears such a
    // selection.
    QVERIFY(rig.list->toolbar()->isVisible());
}

void TestLayerList::toolbarFollowsTheSelection()
{
    ListRig rig;
    rig.list->show();
    QVERIFY(!rig.list->toolbar()->isVisible());
    rig.selection->setSelectedLayerID(rig.id("B"));
    rig.list->refresh();
    QVERIFY(rig.list->toolbar()->isVisible());
    QCOMPARE(rig.list->duplicateButton()->toolTip().contains(QStringLiteral("(Ctrl+D)")), true);
    QCOMPARE(rig.list->deleteButton()->toolTip().contains(QStringLiteral("(Backspace)")), true);
    // The buttons are never disabled and act on the selection.
    QTest::mouseClick(rig.list->forwardButton(), Qt::LeftButton);
    // B trades places with C, the next layer in front of it.
    QCOMPARE(rig.drawingOrder(), (QStringList{"A", "C", "B"}));
    // The test does not call refresh() between the clicks, so this one must work from the order
    // the first click left in the template.
    QTest::mouseClick(rig.list->backwardButton(), Qt::LeftButton);
    QCOMPARE(rig.drawingOrder(), (QStringList{"A", "B", "C"}));
}

void TestLayerList::clickSelectsAndEyeHides()
{
    ListRig rig;
    rig.list->show();
    LayerRowsView *rows = rig.list->rows();
    const QRect rowB = rows->rowRect(rows->layerModel()->rowOf(rig.id("B")));
    // Sent to the viewport, since that is the widget of a scroll area that receives the mouse and
    // whose coordinates rowRect() is used with.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rowB.center());
    QCOMPARE(rig.selected(), std::optional<QUuid>(rig.id("B")));

    // Called directly to test the toggle alone; a real click on the eye is tested with the row
    // parts.
    rig.list->toggleHidden(rig.id("A"));
    QVERIFY(rig.editable().layers[0].isHidden);
    rig.list->refresh();
    QVERIFY(rig.list->model()->rows().last().hidden);
    rig.list->toggleHidden(rig.id("A"));
    QVERIFY(!rig.editable().layers[0].isHidden);
    // Hiding does not select.
    QCOMPARE(rig.selected(), std::optional<QUuid>(rig.id("B")));
}

void TestLayerList::rowPartsHaveTheirHelp()
{
    ListRig rig;
    rig.editElsewhere([](Template &t) {
        // The fade gives A a badge and the flag below turns B's eye to its other state, while C
        // stays plain for comparison.
        t.layers[0].fadeIn = 0.5;
        t.layers[1].isHidden = true;
    });
    rig.list->refresh();
    rig.list->show();
    LayerRowsView *rows = rig.list->rows();
    LayerRowDelegate *delegate = rows->rowDelegate();
    // Takes a pointer to one rectangle of the geometry and asks for the help at its centre. An
    // empty rectangle means the row does not have that part; asking anyway could hit whatever lies
    // at that point, so the answer is an empty string.
    const auto helpOf = [&](const QString &name, QRect LayerRowRules::Geometry::*part) {
        const QModelIndex index = rows->layerModel()->index(rows->layerModel()->rowOf(rig.id(name)));
        const QRect row = rows->rowRect(index.row());
        const QRect rect = delegate->geometry(row, index).*part;
        return rect.isEmpty() ? QString() : delegate->helpAt(row, index, rect.center());
    };
    QCOMPARE(helpOf("A", &LayerRowRules::Geometry::badge), QStringLiteral("Fades in over 0.5 s"));
    QCOMPARE(helpOf("C", &LayerRowRules::Geometry::badge), QString());
    QCOMPARE(helpOf("A", &LayerRowRules::Geometry::handle), QStringLiteral("Drag to reorder"));
    QCOMPARE(helpOf("A", &LayerRowRules::Geometry::eye), QStringLiteral("Hide this layer"));
    // The eye's help names what a click would do, not the current state: B is hidden, so it offers
    // to show it.
    QCOMPARE(helpOf("B", &LayerRowRules::Geometry::eye), QStringLiteral("Show this layer"));
    QCOMPARE(helpOf("B", &LayerRowRules::Geometry::name), QStringLiteral("Click to select \u00B7 drag to reorder"));

    // A click on the eye flips it without selecting.
    const QRect eye = delegate
                          ->geometry(rows->rowRect(rows->layerModel()->rowOf(rig.id("B"))),
                                     rows->layerModel()->index(rows->layerModel()->rowOf(rig.id("B"))))
                          .eye;
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, eye.center());
    QVERIFY(!rig.editable().layers[1].isHidden);
    // Nothing was selected when this test began, so a click that also selected the row would show
    // up here.
    QVERIFY(!rig.selected());
}

// The rule behind the table is that the dragged layer ends up at the index the target had. A onto
// C goes to index 2 and gives B, C, A; C onto A goes to index 0 and gives C, A, B. Whether it
// lands in front of or behind the target follows from the direction of the move.
void TestLayerList::moveLayer_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("A onto C: just in front") << "A"
                                             << "C" << QStringList{"B", "C", "A"};
    QTest::newRow("C onto A: just behind") << "C"
                                           << "A" << QStringList{"C", "A", "B"};
    QTest::newRow("B onto C") << "B"
                              << "C" << QStringList{"A", "C", "B"};
    QTest::newRow("B onto A") << "B"
                              << "A" << QStringList{"B", "A", "C"};
}

void TestLayerList::moveLayer()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(QStringList, order);
    ListRig rig;
    rig.list->moveLayer(rig.id(dragged), rig.id(target));
    QCOMPARE(rig.drawingOrder(), order);
    // Moving also selects the moved layer, although nothing was selected before.
    QCOMPARE(rig.selected(), std::optional<QUuid>(rig.id(dragged)));
    // One undo step brings the order back.
    rig.model().undo(rig.show.id);
    QCOMPARE(rig.drawingOrder(), (QStringList{"A", "B", "C"}));
}

// Separates two outcomes: text that is not a layer's payload is refused, while a valid id is
// accepted even if there is nothing to move. A drop that does move a layer must match what
// moveLayer() does.
void TestLayerList::dropParsesTheFirstLine()
{
    ListRig rig;
    rig.list->show();
    LayerRowsView *rows = rig.list->rows();
    // One comparison with this snapshot covers the four drops that follow, so none of them may
    // alter the template.
    const Template before = rig.editable();

    // Not an id: refused, nothing changes.
    QVERIFY(!dropOnto(rows, QStringLiteral("Lower third"), rig.id("C")));
    // QUuid's own parser takes ids in braces, but a drop wrapped that way must still be refused.
    QVERIFY(
        !dropOnto(rows, QStringLiteral("{") + LayerRowRules::payload(rig.id("A")) + QStringLiteral("}"), rig.id("C")));
    // Onto itself, or a layer of no template: accepted, nothing changes.
    QVERIFY(dropOnto(rows, LayerRowRules::payload(rig.id("C")), rig.id("C")));
    QVERIFY(dropOnto(rows, LayerRowRules::payload(QUuid::createUuid()), rig.id("C")));
    QCOMPARE(rig.editable(), before);
    // The drag moves before each drop may have set a target; it has to be gone once the drop is
    // over, or the indicator would stay on screen.
    QVERIFY(!rows->dropTargetID());

    QVERIFY(dropOnto(rows, LayerRowRules::payload(rig.id("A")), rig.id("C")));
    QCOMPARE(rig.drawingOrder(), (QStringList{"B", "C", "A"}));
    QCOMPARE(rig.selected(), std::optional<QUuid>(rig.id("A")));
    QVERIFY(!rows->dropTargetID());
}

void TestLayerList::dropIndicatorShowsWhereTheLayerLands()
{
    ListRig rig;
    rig.list->show();
    LayerRowsView *rows = rig.list->rows();
    // Declared outside the lambda so that the data outlasts the events, which only point to it.
    QMimeData mime;
    // Enters and moves as a drag would but never drops, so the indicator stays up to be inspected.
    const auto hover = [&](const QString &dragged, const QString &target) {
        mime.setText(LayerRowRules::payload(rig.id(dragged)));
        const QPoint at = rows->rowRect(rows->layerModel()->rowOf(rig.id(target))).center();
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(rows->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(rows->viewport(), &move);
    };
    // The top row (C) dragged down onto A lands below A's row.
    hover("C", "A");
    QCOMPARE(rows->dropTargetID(), std::optional<QUuid>(rig.id("A")));
    // The rows are C, B, A. C would take A's place at the back and become the last row, so the
    // line belongs under A.
    QCOMPARE(rows->dropEdge(), std::optional(LayerRowRules::DropEdge::bottom));
    // Dragged up, above the target's row.
    hover("A", "B");
    QCOMPARE(rows->dropTargetID(), std::optional<QUuid>(rig.id("B")));
    // A would take B's index, giving B, A, C and thus the rows C, A, B: the line belongs above B.
    QCOMPARE(rows->dropEdge(), std::optional(LayerRowRules::DropEdge::top));
    // Renders the rows while the indicator is up, so its painting code runs too; the picture
    // itself is not checked.
    rows->grab();
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(rows->viewport(), &leave);
    // Leaving the viewport without a drop must also clear the target.
    QVERIFY(!rows->dropTargetID());
}

void TestLayerList::forwardAndBackwardStopAtTheEnds()
{
    ListRig rig;
    const Template before = rig.editable();
    // C is already in front, A is already at the back and the third id belongs to no layer, so
    // each of the three calls must leave the template as it is.
    rig.list->bringForward(rig.id("C"));
    rig.list->sendBackward(rig.id("A"));
    rig.list->bringForward(QUuid::createUuid());
    QCOMPARE(rig.editable(), before);
    // One call moves a layer by one place: A, B, C becomes B, A, C, and sending C back then gives
    // B, C, A.
    rig.list->bringForward(rig.id("A"));
    QCOMPARE(rig.drawingOrder(), (QStringList{"B", "A", "C"}));
    rig.list->sendBackward(rig.id("C"));
    QCOMPARE(rig.drawingOrder(), (QStringList{"B", "C", "A"}));
    // Unlike a drag, these two do not select the layer they move.
    QVERIFY(!rig.selected());
}

void TestLayerList::duplicateSelectsTheCopy()
{
    ListRig rig;
    rig.list->duplicateLayer(rig.id("B"));
    // The copy goes directly in front of its original, not to the front of the template, so it is
    // found at index 2.
    QCOMPARE(rig.drawingOrder(), (QStringList{"A", "B", "B Copy", "C"}));
    const Layer copy = rig.editable().layers[2];
    QCOMPARE(rig.selected(), std::optional<QUuid>(copy.id));
    // B's frame starts at 10, 10; the copy is shifted by 30 both ways and keeps its size.
    QCOMPARE(copy.frame, (LayerFrame{40, 40, 100, 100}));
    rig.list->duplicateLayer(copy.id);
    // Copying the copy appends the suffix again, and the new layer lands in front of the layer it
    // was made from.
    QCOMPARE(rig.drawingOrder(), (QStringList{"A", "B", "B Copy", "B Copy Copy", "C"}));
    rig.list->refresh();
    QCOMPARE(rig.listed(), (QStringList{"C", "B Copy Copy", "B Copy", "B", "A"}));
}

void TestLayerList::deleteClearsOnlyItsOwnSelection()
{
    ListRig rig;
    rig.selection->setSelectedLayerID(rig.id("B"));
    rig.list->deleteLayer(rig.id("A"));
    QCOMPARE(rig.drawingOrder(), (QStringList{"B", "C"}));
    // Deleting another layer leaves the selection alone, even though B's index changes from 1 to
    // 0.
    QCOMPARE(rig.selected(), std::optional<QUuid>(rig.id("B")));
    rig.list->deleteLayer(rig.id("B"));
    QCOMPARE(rig.drawingOrder(), (QStringList{"C"}));
    QVERIFY(!rig.selected());

    // The toolbar on a selection no layer has: only Delete acts, clearing it.
    rig.list->show();
    const QUuid gone = QUuid::createUuid();
    rig.selection->setSelectedLayerID(gone);
    rig.list->refresh();
    const Template before = rig.editable();
    for (IconButton *button : {rig.list->forwardButton(), rig.list->backwardButton(), rig.list->duplicateButton()})
        QTest::mouseClick(button, Qt::LeftButton);
    // The other three buttons ignore an id that no layer has, and they do not clear it either.
    QCOMPARE(rig.selected(), std::optional<QUuid>(gone));
    QTest::mouseClick(rig.list->deleteButton(), Qt::LeftButton);
    QVERIFY(!rig.selected());
    // Delete removed only the selection; there was no layer to take out of the template.
    QCOMPARE(rig.editable(), before);
}

void TestLayerList::pasteOffsetsOnAnEqualFrame()
{
    ListRig rig;
    // A hidden layer's frame counts too.
    rig.editElsewhere([](Template &t) { t.layers[1].isHidden = true; });
    // B keeps its frame at 10, 10 while hidden, so the paste below meets an equal frame and has to
    // shift.
    rig.list->copyLayer(rig.id("B"));
    QCOMPARE(rig.model().layerClipboard().size(), 1);
    rig.list->pasteLayers();
    // A copy of the template, which is why it is read again after the second paste.
    Template tpl = rig.editable();
    QCOMPARE(tpl.layers.size(), 4);
    QCOMPARE(tpl.layers.last().frame, (LayerFrame{40, 40, 100, 100}));
    QCOMPARE(rig.selected(), std::optional<QUuid>(tpl.layers.last().id));
    // Again: measured from the clipboard layer, so the same spot.
    rig.list->pasteLayers();
    tpl = rig.editable();
    // 10 plus 30 gives 40 once more, not 70: the first pasted layer already sits at 40, 40, but
    // that does not push the second one further. The two are told apart by their ids.
    QCOMPARE(tpl.layers.last().frame, (LayerFrame{40, 40, 100, 100}));
    QVERIFY(tpl.layers[3].id != tpl.layers[4].id);

    // Into a template without that frame: where it was.
    const QUuid guestID = rig.guest.id;
    // A second view on another template, sharing the model and the selection. It can paste what
    // the first view copied because the clipboard belongs to the model.
    LayerListView other(rig.model(), TemplateLens(rig.model(), guestID), *rig.selection);
    other.pasteLayers();
    QCOMPARE(rig.editable(guestID).layers.last().frame, (LayerFrame{10, 10, 100, 100}));
}

void TestLayerList::pasteOfASecondWebcamAddsNothing()
{
    // Uses the plain rig, whose template already holds a webcam layer, instead of the three layers
    // of ListRig.
    InspectorRig rig;
    LayerListView list(rig.model(), TemplateLens(rig.model(), rig.show.id), *rig.selection);
    list.copyLayer(rig.layerID(QStringLiteral("Webcam")));
    // Another layer is selected first, so that a paste which adds nothing can also be seen to
    // leave the selection alone.
    rig.selection->setSelectedLayerID(rig.layerID(QStringLiteral("Bar")));
    const Template before = rig.editable();
    list.pasteLayers();
    QCOMPARE(rig.editable(), before);
    QCOMPARE(rig.selection->selectedLayerID(), std::optional<QUuid>(rig.layerID(QStringLiteral("Bar"))));
}

void TestLayerList::contextMenuOffersTargetsByFolder()
{
    ListRig rig;
    // Made without a parent, so the test owns the menu and deletes it.
    std::unique_ptr<QMenu> menu(rig.list->makeContextMenu(rig.id("B"), nullptr));
    QStringList titles;
    // Separators are written as "-" so that one comparison covers the entries, their order and
    // their grouping.
    for (QAction *action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(titles,
             (QStringList{"Copy", "Paste", "Copy to Template", "-", "Duplicate", "Bring Forward", "Send Backward", "-",
                          "Delete"}));
    // Nothing has been copied yet, so there is nothing to paste.
    QVERIFY(!actionNamed(menu.get(), "Paste")->isEnabled());

    // Loose targets first (no built-in one, not the open one), then folders.
    QMenu *copyTo = actionNamed(menu.get(), "Copy to Template")->menu();
    QVERIFY(copyTo->isEnabled());
    QStringList targets;
    for (QAction *action : copyTo->actions())
        targets << action->text();
    QCOMPARE(targets, (QStringList{"Morning Call", "Interviews"}));
    QMenu *folder = actionNamed(copyTo, "Interviews")->menu();
    QCOMPARE(folder->actions().size(), 1);
    QCOMPARE(folder->actions().first()->text(), QStringLiteral("Guest"));

    // The copy goes to the target, without touching the open template.
    const Template open = rig.editable();
    folder->actions().first()->trigger();
    // The guest template ends up with B alone, so the copy is its first layer.
    QCOMPARE(layerNames(rig.editable(rig.guest.id)), QStringList{"B"});
    QCOMPARE(rig.editable(), open);
    // Copying to a template goes past the clipboard, so it neither fills it nor would make Paste
    // available.
    QVERIFY(rig.model().layerClipboard().isEmpty());

    // With something copied, Paste is offered.
    actionNamed(menu.get(), "Copy")->trigger();
    std::unique_ptr<QMenu> again(rig.list->makeContextMenu(rig.id("B"), nullptr));
    QVERIFY(actionNamed(again.get(), "Paste")->isEnabled());
}

void TestLayerList::contextMenuActionAfterItsLayerWentDoesNothing()
{
    ListRig rig;
    rig.selection->setSelectedLayerID(rig.id("C"));
    std::unique_ptr<QMenu> menu(rig.list->makeContextMenu(rig.id("B"), nullptr));
    // Index 1 is B, the layer the menu was made for. C stays selected, so an action that fell back
    // to the selection would change something and be noticed.
    rig.editElsewhere([&](Template &t) { t.layers.removeAt(1); });
    const Template before = rig.editable();
    for (const char *title : {"Duplicate", "Bring Forward", "Send Backward", "Delete", "Copy"})
        actionNamed(menu.get(), title)->trigger();
    // The first entry is a loose template rather than a folder, so it can be triggered directly.
    actionNamed(menu.get(), "Copy to Template")->menu()->actions().first()->trigger();
    QCOMPARE(rig.editable(), before);
    QVERIFY(rig.editable(rig.other.id).layers.isEmpty());
    QVERIFY(rig.model().layerClipboard().isEmpty());
    QCOMPARE(rig.selected(), std::optional<QUuid>(rig.id("C")));

    // The list itself gone: the menu does nothing.
    std::unique_ptr<QMenu> orphan(rig.list->makeContextMenu(rig.id("C"), nullptr));
    // The menu has no parent and so outlives the view. C is still in the template, so a Delete
    // that still worked would show in the comparison below.
    rig.list.reset();
    actionNamed(orphan.get(), "Delete")->trigger();
    QCOMPARE(rig.editable(), before);
}

void TestLayerList::rowsAreAnItemViewThatAnswersNoKeys()
{
    ListRig rig;
    // An item view normally moves its current row with the arrow keys, which is why the key press
    // below has to be tested.
    QVERIFY(qobject_cast<QAbstractItemView *>(rig.list->rows()));
    rig.selection->setSelectedLayerID(rig.id("B"));
    // B is the middle row, so Down would have somewhere to go if the rows answered it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.list->rows(), &press);
    QCOMPARE(rig.selected(), std::optional<QUuid>(rig.id("B")));
    QCOMPARE(rig.drawingOrder(), (QStringList{"A", "B", "C"}));
    // With click focus a button can be pressed with the mouse, but the Tab key passes over it.
    for (IconButton *button :
         {rig.list->forwardButton(), rig.list->backwardButton(), rig.list->duplicateButton(), rig.list->deleteButton()})
        QCOMPARE(button->focusPolicy(), Qt::ClickFocus);
}

// Supplies main() with the application object that widgets and events need. The moc include after
// it is required because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(TestLayerList)
#include "tst_layerlist.moc"
