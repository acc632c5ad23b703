/*
 * Checks the mouse arithmetic of the canvas without a window: what a press takes hold of, how a
 * frame moves, resizes and snaps, and what hovering shows. Most tests call the static functions of
 * CanvasDrag on plain templates and frames. The last one drives a CanvasDrag object through a
 * whole gesture, a run of change() calls closed by end(), where the start frame and the guides on
 * show are kept between calls. New frames and templates come back as results, and the template
 * passed in is left as it was.
 */
#include "Quorvel/editor/CanvasDrag.h"
#include "Quorvel/editor/CanvasSnapping.h"

#include <QTest>

using namespace quorvel;

namespace {

Layer shapeLayer(const QString &name, const LayerFrame &frame, bool hidden = false)
{
    Layer layer(name, ShapeContent{}, frame);
    layer.isHidden = hidden;
    return layer;
}

// A big layer below, the selected one above it, and a small one on top of
// the selected one's middle.
struct Scene {
    Template tpl;
    Layer back = shapeLayer(QStringLiteral("Back"), {0, 0, 1000, 800});
    // This spans 200 to 600 across and 200 to 400 down, so the point (400, 300) lies in Back,
    // Selected and Top at once and shows which of them wins.
    Layer selected = shapeLayer(QStringLiteral("Selected"), {200, 200, 400, 200});
    Layer top = shapeLayer(QStringLiteral("Top"), {350, 250, 100, 100});
    Layer hidden = shapeLayer(QStringLiteral("Hidden"), {1200, 200, 300, 300}, true);
    // Later layers lie in front. The template receives copies with the same ids, so a test can
    // change the template and still compare with the original members.
    Scene() { tpl.layers << back << selected << top << hidden; }
};

// Only the smart guides are switched off. The canvas's own edges still attract, as the guide at
// 1920 in dragRunsFromStartFrame shows.
CanvasGridSettings noSnapping()
{
    CanvasGridSettings grid;
    grid.smartGuides = false;
    return grid;
}

} // namespace

class CanvasDragTest : public QObject {
    Q_OBJECT
private slots:
    void beginDrag_data();
    void beginDrag();
    void resize_data();
    void resize();
    void resizeSnapsOnlyMovingEdges();
    void moveStep();
    void stillStepLeavesLayerUnsnapped();
    void withFrameWritesOnlyChanges();
    void hover_data();
    void hover();
    void dragRunsFromStartFrame();
};

void CanvasDragTest::beginDrag_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("newSelection"); // "-" unchanged, "" none
    QTest::addColumn<int>("cursor");
    // The point is 5 units out from the corner (200, 200) and above the frame itself, where only
    // Back lies. The handles of the selection have to be tried before the layers are searched.
    QTest::newRow("handle of the selected layer beats the layer below") << "Selected" << QPointF(205, 195) << "resize"
                                                                        << "Selected"
                                                                        << "-" << int(CanvasCursor::resizeTopLeft);
    QTest::newRow("bottom-right handle") << "Selected" << QPointF(600, 400) << "resize"
                                         << "Selected"
                                         << "-" << int(CanvasCursor::resizeBottomRight);
    // Top is in front at this point, yet the selected layer keeps the press, so a covered layer
    // can still be dragged.
    QTest::newRow("inside the selected layer under another moves it") << "Selected" << QPointF(400, 300) << "move"
                                                                      << "Selected"
                                                                      << "-" << int(CanvasCursor::closedHand);
    QTest::newRow("another layer is selected and moved") << "Selected" << QPointF(800, 600) << "move"
                                                         << "Back"
                                                         << "Back" << int(CanvasCursor::closedHand);
    QTest::newRow("topmost layer when nothing is selected") << "" << QPointF(400, 300) << "move"
                                                            << "Top"
                                                            << "Top" << int(CanvasCursor::closedHand);
    QTest::newRow("empty canvas clears the selection") << "Selected" << QPointF(1800, 1000) << "idle"
                                                       << ""
                                                       << "" << -1;
    // A press that hits nothing reports a change of selection to none even when nothing was
    // selected.
    QTest::newRow("a hidden layer cannot be hit") << "" << QPointF(1300, 300) << "idle"
                                                  << ""
                                                  << "" << -1;
    // Hiding takes a layer out of the search by point, but the selected layer is tried before that
    // search and so can still be moved.
    QTest::newRow("a hidden selected layer moves from inside") << "Hidden" << QPointF(1300, 300) << "move"
                                                               << "Hidden"
                                                               << "-" << int(CanvasCursor::closedHand);
    QTest::newRow("a hidden selected layer keeps its handles") << "Hidden" << QPointF(1500, 500) << "resize"
                                                               << "Hidden"
                                                               << "-" << int(CanvasCursor::resizeBottomRight);
    QTest::newRow("a selection naming no layer counts as none") << "gone" << QPointF(400, 300) << "move"
                                                                << "Top"
                                                                << "Top" << int(CanvasCursor::closedHand);
}

void CanvasDragTest::beginDrag()
{
    QFETCH(QString, selection);
    QFETCH(QPointF, point);
    QFETCH(QString, mode);
    QFETCH(QString, layer);
    QFETCH(QString, newSelection);
    QFETCH(int, cursor);
    const Scene scene;
    const auto idOf = [&](const QString &name) -> std::optional<QUuid> {
        if (name.isEmpty())
            return std::nullopt;
        for (const Layer &l : scene.tpl.layers)
            if (l.name == name)
                return l.id;
        // A name that no layer has gets a fresh id, which matches nothing in the template. The
        // "gone" row uses this for a selection whose layer no longer exists.
        return QUuid::createUuid();
    };
    const CanvasDrag::Begin begin = CanvasDrag::beginDrag(scene.tpl, idOf(selection), point, 10);
    const QString kind = begin.mode.kind == CanvasDragMode::Kind::move ? "move"
        : begin.mode.kind == CanvasDragMode::Kind::resize              ? "resize"
                                                                       : "idle";
    QCOMPARE(kind, mode);
    if (!layer.isEmpty()) {
        QCOMPARE(begin.mode.layerID, *idOf(layer));
        // The mode carries the frame as it was at the press, and the later steps are computed from
        // that copy.
        QCOMPARE(begin.mode.start, CanvasGeometry::selectedLayer(scene.tpl, idOf(layer))->frame);
    }
    QCOMPARE(begin.changesSelection, newSelection != "-");
    // An empty optional in the selection means "select nothing", so it has to be read together
    // with changesSelection; "-" and "" in the table keep the two cases apart.
    if (begin.changesSelection)
        QCOMPARE(begin.selection, idOf(newSelection));
    // -1 stands for no cursor given, as with a press on empty canvas.
    QCOMPARE(begin.cursor ? int(*begin.cursor) : -1, cursor);
}

void CanvasDragTest::resize_data()
{
    QTest::addColumn<int>("corner");
    QTest::addColumn<QRectF>("start");
    QTest::addColumn<QPointF>("translation");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QRectF>("result");
    const int tl = int(CanvasCorner::topLeft), tr = int(CanvasCorner::topRight), bl = int(CanvasCorner::bottomLeft),
              br = int(CanvasCorner::bottomRight);
    QTest::newRow("bottom-right grows") << br << QRectF(100, 100, 400, 200) << QPointF(50, 30) << false
                                        << QRectF(100, 100, 450, 230);
    // The right edge at 500 and the bottom at 300 stay put: the corner goes to (150, 130), which
    // leaves 350 by 170.
    QTest::newRow("top-left moves its edges")
        << tl << QRectF(100, 100, 400, 200) << QPointF(50, 30) << false << QRectF(150, 130, 350, 170);
    // The moving edges stop 8 short of the fixed ones, at 500 - 8 = 492 and 300 - 8 = 292, so the
    // frame never turns inside out.
    QTest::newRow("top-left past the opposite corner stops at 8 by 8")
        << tl << QRectF(100, 100, 400, 200) << QPointF(900, 900) << false << QRectF(492, 292, 8, 8);
    // Each axis is limited on its own: the left edge would reach 700 and stops at 492, and the
    // bottom would reach 0 and stops at 108.
    QTest::newRow("bottom-left past the right edge")
        << bl << QRectF(100, 100, 400, 200) << QPointF(600, -300) << false << QRectF(492, 100, 8, 8);
    QTest::newRow("top-right keeps the left and bottom edges")
        << tr << QRectF(100, 100, 400, 200) << QPointF(-500, 500) << false << QRectF(100, 292, 8, 8);
    // The width leads: 400 + 100 = 500, and the height follows as 500 * 200 / 400 = 250.
    QTest::newRow("shift keeps 2:1") << br << QRectF(100, 100, 400, 200) << QPointF(100, 0) << true
                                     << QRectF(100, 100, 500, 250);
    // The width becomes 300 and the height 150 whatever the vertical movement of 77 says. As the
    // bottom stays at 300, the top has to be 150.
    QTest::newRow("shift keeps 2:1 from the top")
        << tl << QRectF(100, 100, 400, 200) << QPointF(100, 77) << true << QRectF(200, 150, 300, 150);
    // The width stops at 8 and the height follows as 4, so the proportion takes precedence over
    // the minimum height.
    QTest::newRow("shift below the minimum follows the width")
        << br << QRectF(100, 100, 400, 200) << QPointF(-500, 0) << true << QRectF(100, 100, 8, 4);
    // A height of 0 gives no usable ratio, so both edges move freely: the width is 500, and the
    // height of 2 is raised to 8.
    QTest::newRow("shift with no height keeps no proportion")
        << br << QRectF(100, 100, 400, 0) << QPointF(100, 2) << true << QRectF(100, 100, 500, 8);
}

void CanvasDragTest::resize()
{
    QFETCH(int, corner);
    QFETCH(QRectF, start);
    QFETCH(QPointF, translation);
    QFETCH(bool, shift);
    QFETCH(QRectF, result);
    // Alt: no snapping, so the maths shows on its own.
    CanvasGuides guides{{1}, {2}};
    // The guides go in filled with stale values, so finding them empty afterwards proves that
    // resize clears them even when it does not snap. In the modifiers the first flag is Alt and
    // the second Shift.
    const LayerFrame frame
        = CanvasDrag::resize({start.x(), start.y(), start.width(), start.height()}, CanvasCorner(corner), translation,
                             {true, shift}, SnapLines{{0, 960, 1920}, {0, 540, 1080}}, {}, 7, &guides);
    QCOMPARE(QRectF(frame.x, frame.y, frame.width, frame.height), result);
    QVERIFY(guides.isEmpty());
}

void CanvasDragTest::resizeSnapsOnlyMovingEdges()
{
    const SnapLines lines{{0, 960, 1920, 103}, {0, 540, 1080, 104}};
    CanvasGridSettings grid;
    grid.snapToGrid = true;
    CanvasGuides guides;
    // Bottom-right: the right edge (955) snaps to 960, the bottom (321) to
    // the grid (320); the fixed left and top edges stay off the lines near
    // them (103, 104).
    const LayerFrame frame
        = CanvasDrag::resize({100, 100, 400, 200}, CanvasCorner::bottomRight, {455, 21}, {}, lines, grid, 7, &guides);
    // The right edge goes from 955 to 960, giving a width of 860, and the bottom from 321 to 320,
    // giving a height of 220.
    QCOMPARE(QRectF(frame.x, frame.y, frame.width, frame.height), QRectF(100, 100, 860, 220));
    QCOMPARE(guides.xs, QList<double>{960});
    // Snapping to the grid shows no guide; only a snap to a line does.
    QVERIFY(guides.ys.isEmpty());
    // Shift: the vertical edge does not snap; it follows the width.
    const LayerFrame kept = CanvasDrag::resize({100, 100, 400, 200}, CanvasCorner::bottomRight, {455, 21},
                                               {false, true}, lines, grid, 7, &guides);
    // The height comes from the width after snapping: 860 * 200 / 400 = 430.
    QCOMPARE(QRectF(kept.x, kept.y, kept.width, kept.height), QRectF(100, 100, 860, 430));
    QCOMPARE(guides.xs, QList<double>{960});
    QVERIFY(guides.ys.isEmpty());
}

void CanvasDragTest::moveStep()
{
    Template tpl;
    const Layer layer = shapeLayer(QStringLiteral("L"), {100, 100, 200, 100});
    tpl.layers << layer;
    const CanvasDragMode mode = CanvasDragMode::move(layer.id, layer.frame);
    // 758 + 100 = 858, centre 958: snaps to the centre line.
    const CanvasDrag::Step snapped = CanvasDrag::step(mode, tpl, {758, 33}, {}, {}, 7);
    QCOMPARE(snapped.frame->x, 860.0);
    QCOMPARE(snapped.frame->y, 133.0);
    QCOMPARE(snapped.guides.xs, QList<double>{960});
    // Alt: the origin as the mouse has it, no guides; Shift changes nothing.
    const CanvasDrag::Step free = CanvasDrag::step(mode, tpl, {758, 33}, {true, true}, {}, 7);
    QCOMPARE(free.frame->x, 858.0);
    QVERIFY(free.guides.isEmpty());
    QCOMPARE(CanvasDrag::step(mode, tpl, {758, 33}, {false, true}, {}, 7).frame->x, 860.0);
    // An idle mode gives no frame at all, so the optional has to be checked before use.
    QVERIFY(!CanvasDrag::step(CanvasDragMode::idle(), tpl, {758, 33}, {}, {}, 7).frame);
}

void CanvasDragTest::stillStepLeavesLayerUnsnapped()
{
    // Off the grid and beside snap lines: the step of a plain click gives
    // the start frame, not a snapped one.
    Template tpl;
    // The centre is at 853 + 103 = 956, only 4 from the centre line at 960, so a step that snapped
    // would visibly shift the layer.
    const Layer layer = shapeLayer(QStringLiteral("L"), {853, 101, 206, 97});
    tpl.layers << layer;
    CanvasGridSettings grid;
    grid.snapToGrid = true;
    for (const CanvasDragMode &mode : {CanvasDragMode::move(layer.id, layer.frame),
                                       CanvasDragMode::resize(layer.id, CanvasCorner::topLeft, layer.frame)}) {
        const CanvasDrag::Step still = CanvasDrag::step(mode, tpl, {0, 0}, {}, grid, 7);
        QCOMPARE(*still.frame, layer.frame);
        QVERIFY(still.guides.isEmpty());
        // An unchanged frame yields no template, so a plain click leaves nothing to write.
        QVERIFY(!CanvasDrag::withFrame(tpl, layer.id, *still.frame));
    }
    // A resize click on a layer under the minimum size changes nothing either.
    const Layer tiny = shapeLayer(QStringLiteral("T"), {10, 10, 3, 4});
    // At 3 by 4 the layer is under the minimum of 8, and applying that limit would enlarge it on a
    // mere click. The layer is not in tpl either: the frame comes from the mode.
    const CanvasDrag::Step still = CanvasDrag::step(
        CanvasDragMode::resize(tiny.id, CanvasCorner::bottomRight, tiny.frame), tpl, {}, {}, grid, 7);
    QCOMPARE(*still.frame, tiny.frame);
}

void CanvasDragTest::withFrameWritesOnlyChanges()
{
    Template tpl;
    const Layer a = shapeLayer(QStringLiteral("A"), {1, 2, 3, 4});
    const Layer b = shapeLayer(QStringLiteral("B"), {5, 6, 7, 8});
    tpl.layers << a << b;
    QVERIFY(!CanvasDrag::withFrame(tpl, b.id, b.frame));
    // An id that no layer has also gives nothing, rather than a copy without changes.
    QVERIFY(!CanvasDrag::withFrame(tpl, QUuid::createUuid(), {0, 0, 1, 1}));
    // One differing field is enough, here the height going from 8 to 9, and the other layer must
    // come through untouched.
    const std::optional<Template> changed = CanvasDrag::withFrame(tpl, b.id, {5, 6, 7, 9});
    QVERIFY(changed);
    QCOMPARE(changed->layers[0], a);
    QCOMPARE(changed->layers[1].frame, (LayerFrame{5, 6, 7, 9}));
}

void CanvasDragTest::hover_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("dragging");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("hovered");
    // The point is 2 units outside the corner (600, 400), so the handle answers although the frame
    // does not contain it.
    QTest::newRow("over a handle of the selected layer")
        << false << QPointF(598, 402) << false << true << int(CanvasCursor::resizeBottomRight) << "Selected";
    // Hovering names the topmost layer here, while a press at the same point with the same
    // selection takes hold of Selected.
    QTest::newRow("over the top layer") << false << QPointF(400, 300) << false << true << int(CanvasCursor::openHand)
                                        << "Top";
    QTest::newRow("over nothing") << false << QPointF(1800, 1000) << false << true << int(CanvasCursor::arrow) << "";
    QTest::newRow("over a hidden layer") << false << QPointF(1300, 300) << false << true << int(CanvasCursor::arrow)
                                         << "";
    // When changes is false the other two results carry nothing, and whatever is shown at the
    // moment stays.
    QTest::newRow("moving during a drag does nothing") << false << QPointF(400, 300) << true << false << -1 << "";
    QTest::newRow("leaving") << true << QPointF() << false << true << int(CanvasCursor::arrow) << "";
    // The hovered layer is cleared but no cursor is given, so the one set by the drag remains
    // while the mouse is outside.
    QTest::newRow("leaving during a drag keeps the cursor") << true << QPointF() << true << true << -1 << "";
}

void CanvasDragTest::hover()
{
    QFETCH(bool, left);
    QFETCH(QPointF, point);
    QFETCH(bool, dragging);
    QFETCH(bool, changes);
    QFETCH(int, cursor);
    QFETCH(QString, hovered);
    const Scene scene;
    // An empty point stands for the mouse having left the canvas.
    const CanvasDrag::Hover hover = CanvasDrag::hover(
        scene.tpl, scene.selected.id, left ? std::nullopt : std::optional<QPointF>(point), dragging, 10);
    QCOMPARE(hover.changes, changes);
    QCOMPARE(hover.cursor ? int(*hover.cursor) : -1, cursor);
    // An empty name matches no layer, so the expected value then stays empty too.
    std::optional<QUuid> expected;
    for (const Layer &layer : scene.tpl.layers)
        if (layer.name == hovered)
            expected = layer.id;
    QCOMPARE(hover.hovered, expected);
}

void CanvasDragTest::dragRunsFromStartFrame()
{
    Scene scene;
    CanvasDrag drag;
    const CanvasGridSettings grid = noSnapping();
    const double scale = 2; // snapping reaches 3.5 units
    // Only Back lies under this point. Every change() receives the same start together with the
    // whole movement since then, not the movement since the last call.
    const QPointF start(900, 700);
    // The first change begins the drag and selects; it moves nothing.
    const CanvasDrag::Change first = drag.change(scene.tpl, std::nullopt, start, {0, 0}, {}, grid, scale);
    QVERIFY(first.began);
    QCOMPARE(first.began->selection, std::optional<QUuid>(scene.back.id));
    QCOMPARE(*first.frame, scene.back.frame);
    // Later changes start from the frame at the beginning, whatever the
    // template holds now.
    scene.tpl.layers[0].frame.x = 5000;
    const CanvasDrag::Change second = drag.change(scene.tpl, scene.back.id, start, {10.5, -5}, {}, grid, scale);
    QVERIFY(!second.began);
    // The result is 0 + 10.5 and not 5000 + 10.5. Building on the template's current frame would
    // add the movement again at each change. The top at -5 also stays unsnapped, being more than
    // 3.5 from 0.
    QCOMPARE(*second.frame, (LayerFrame{10.5, -5, 1000, 800}));
    // Near the canvas's right edge: snapping shows a guide, Alt takes it away.
    const CanvasDrag::Change third = drag.change(scene.tpl, scene.back.id, start, {917, 20}, {}, grid, scale);
    QVERIFY(third.guidesChanged);
    // The right edge is at 917 + 1000 = 1917, 3 short of 1920 and within the reach of 3.5, so x
    // moves on to 920.
    QCOMPARE(third.frame->x, 920.0);
    QCOMPARE(drag.guides().xs, QList<double>{1920});
    const CanvasDrag::Change fourth
        = drag.change(scene.tpl, scene.back.id, start, {917, 20}, {true, false}, grid, scale);
    QVERIFY(fourth.guidesChanged);
    QCOMPARE(fourth.frame->x, 917.0);
    QVERIFY(drag.guides().isEmpty());
    // There was no guide before and there is none now, so this is false: the flag tells of a
    // difference from the previous change, not of guides being present.
    QVERIFY(!drag.change(scene.tpl, scene.back.id, start, {918, 20}, {true, false}, grid, scale).guidesChanged);
    // Puts a guide back on show, so that end() meets a running drag with a guide still to clear.
    drag.change(scene.tpl, scene.back.id, start, {917, 20}, {}, grid, scale);
    QVERIFY(drag.end());
    QVERIFY(!drag.isActive());
    QVERIFY(drag.guides().isEmpty());
    // The drag is already over and its guides are gone, so a second call returns false.
    QVERIFY(!drag.end());
}

// This runs on a QCoreApplication and needs no display, so a test added here must not create
// widgets.
QTEST_GUILESS_MAIN(CanvasDragTest)
#include "tst_canvasdrag.moc"
