/*
 * Checks how a dragged frame is pulled onto nearby lines and how the grid and guides become
 * drawable lines. Candidate lines come from the canvas and, with smart guides on, from the other
 * visible layers; the smallest offset within tolerance moves the frame, and grid rounding applies
 * on an axis only when no line is near. Guides then report the lines that the moved frame touches.
 * Some tests pass snapMove a template and the dragged layer's id, others pass ready-made
 * SnapLines, which leaves the collecting of candidates out of the case.
 */
#include "Quorvel/editor/CanvasSnapping.h"

#include <QTest>

using namespace quorvel;

namespace {

Layer shapeLayer(const LayerFrame &frame, bool hidden = false)
{
    Layer layer(QStringLiteral("Shape"), ShapeContent{}, frame);
    layer.isHidden = hidden;
    return layer;
}

// The defaults leave the grid off, so a test that passes one argument sees line snapping alone.
CanvasGridSettings settings(bool smartGuides, bool snapToGrid = false, double gridSize = 40)
{
    CanvasGridSettings grid;
    grid.smartGuides = smartGuides;
    grid.snapToGrid = snapToGrid;
    grid.gridSize = gridSize;
    return grid;
}

} // namespace

// The slots go from the single steps (candidates, nearest offset, rounding) to whole moves and
// then to drawing, so the first failure in a run tends to point at the lowest broken step.
class CanvasSnappingTest : public QObject {
    Q_OBJECT
private slots:
    void candidatesLeaveOutSelfAndHidden();
    void nearestSnap_data();
    void nearestSnap();
    void gridRound_data();
    void gridRound();
    void centreSnapsWithoutSmartGuides();
    void edgeSnapsToNeighbour();
    void guidesAtBothEdgesBetweenTwoLines();
    void gridFallbackMovesLeftEdge();
    void noLineNoGridFollowsExactly();
    void snapValue();
    void gridLines_data();
    void gridLines();
    void guideLinesCrossCanvas();
};

void CanvasSnappingTest::candidatesLeaveOutSelfAndHidden()
{
    Template tpl;
    const Layer dragged = shapeLayer({100, 100, 200, 100});
    const Layer other = shapeLayer({500, 600, 100, 40});
    const Layer hidden = shapeLayer({1000, 50, 10, 10}, true);
    tpl.layers << dragged << other << hidden;
    const SnapLines off = CanvasSnapping::snapCandidates(tpl, dragged.id, false);
    // The canvas's edges and centre are offered even with smart guides off.
    QCOMPARE(off.xs, (QList<double>{0, 960, 1920}));
    QCOMPARE(off.ys, (QList<double>{0, 540, 1080}));
    const SnapLines on = CanvasSnapping::snapCandidates(tpl, dragged.id, true);
    // The other layer adds its left, centre and right: 500, 550 and 600. The list comparison also
    // checks order, which matters because nearestSnap settles ties by the earlier candidate.
    // Neither the dragged layer's 100, 200, 300 nor the hidden layer's 1000, 1005, 1010 may
    // appear.
    QCOMPARE(on.xs, (QList<double>{0, 960, 1920, 500, 550, 600}));
    QCOMPARE(on.ys, (QList<double>{0, 540, 1080, 600, 620, 640}));
}

void CanvasSnappingTest::nearestSnap_data()
{
    QTest::addColumn<QList<double>>("moving");
    QTest::addColumn<QList<double>>("candidates");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("snaps");
    QTest::addColumn<double>("offset");
    // The result is a signed offset to add to the moving position: 95 is 5 away and 103 is 3 away,
    // so +3 wins.
    QTest::newRow("nearest wins") << QList<double>{100} << QList<double>{95, 103} << 7.0 << true << 3.0;
    QTest::newRow("equal distance: earlier candidate")
        << QList<double>{100} << QList<double>{104, 96} << 7.0 << true << 4.0;
    // 100 to 103 and 150 to 147 are both 3 apart; the position listed first decides, giving +3 and
    // not -3.
    QTest::newRow("equal distance: earlier moving position")
        << QList<double>{100, 150, 200} << QList<double>{103, 147} << 7.0 << true << 3.0;
    // All three positions are 2 from a line, so the left edge decides and the frame moves by -2,
    // not +2.
    QTest::newRow("left edge over centre and right edge")
        << QList<double>{100, 150, 200} << QList<double>{98, 152, 202} << 7.0 << true << -2.0;
    QTest::newRow("tolerance is inclusive") << QList<double>{100} << QList<double>{107} << 7.0 << true << 7.0;
    QTest::newRow("beyond tolerance") << QList<double>{100} << QList<double>{107.01} << 7.0 << false << 0.0;
    // No snap is an empty optional rather than 0, because 0 is also the offset of a frame already
    // on a line.
    QTest::newRow("no candidates") << QList<double>{100} << QList<double>{} << 7.0 << false << 0.0;
}

void CanvasSnappingTest::nearestSnap()
{
    QFETCH(QList<double>, moving);
    QFETCH(QList<double>, candidates);
    QFETCH(double, tolerance);
    QFETCH(bool, snaps);
    QFETCH(double, offset);
    const std::optional<double> result = CanvasSnapping::nearestSnap(moving, candidates, tolerance);
    QCOMPARE(result.has_value(), snaps);
    // The offset column is only a filler in rows that do not snap, so it is read only when a value
    // is expected.
    if (snaps)
        QCOMPARE(*result, offset);
}

void CanvasSnappingTest::gridRound_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("rounded");
    QTest::newRow("130 down to 120") << 130.0 << 40.0 << 120.0;
    // 140 / 40 = 3.5, a half, which goes up to 4 steps.
    QTest::newRow("140 up to 160") << 140.0 << 40.0 << 160.0;
    QTest::newRow("half away from zero") << 20.0 << 40.0 << 40.0;
    QTest::newRow("negative half away from zero") << -20.0 << 40.0 << -40.0;
    QTest::newRow("size 0 rounds to whole units") << 12.5 << 0.0 << 13.0;
    // A true step of 0.25 would give 12.5; with the step raised to 1 the result is 12.
    QTest::newRow("size below 1 counts as 1") << 12.4 << 0.25 << 12.0;
}

void CanvasSnappingTest::gridRound()
{
    QFETCH(double, value);
    QFETCH(double, size);
    QFETCH(double, rounded);
    QCOMPARE(CanvasSnapping::gridRound(value, size), rounded);
}

void CanvasSnappingTest::centreSnapsWithoutSmartGuides()
{
    Template tpl;
    const Layer dragged = shapeLayer({0, 0, 200, 100});
    // This layer's left and top equal those of the moved frame, so it would match at distance 0 if
    // it were a candidate. The results below show that it is ignored while smart guides are off.
    tpl.layers << dragged << shapeLayer({855, 300, 10, 10});
    // Centre at 955: 5 from the canvas's centre line.
    const CanvasSnapping::Move move
        = CanvasSnapping::snapMove(tpl, dragged.id, settings(false), {855, 300, 200, 100}, 7);
    // The shift that brings the centre from 955 to 960 is applied to the left edge: 855 + 5 = 860.
    QCOMPARE(move.x, 860.0);
    QCOMPARE(move.guides.xs, QList<double>{960});
    QCOMPARE(move.y, 300.0);
    QVERIFY(move.guides.ys.isEmpty());
}

void CanvasSnappingTest::edgeSnapsToNeighbour()
{
    Template tpl;
    const Layer dragged = shapeLayer({100, 100, 200, 100});
    const Layer neighbour = shapeLayer({300, 400, 150, 100});
    tpl.layers << dragged << neighbour;
    // The left edge comes 4 from the neighbour's right edge (450); its own
    // old position (100) is no candidate.
    const CanvasSnapping::Move move
        = CanvasSnapping::snapMove(tpl, dragged.id, settings(true), {454, 103, 200, 100}, 7);
    QCOMPARE(move.x, 450.0);
    // The dragged layer's own old top at 100 is only 3 away, yet y stays put because the layer is
    // no candidate for itself.
    QCOMPARE(move.y, 103.0);
    QCOMPARE(move.guides.xs, QList<double>{450});
    // With smart guides off the neighbour does not pull.
    QCOMPARE(CanvasSnapping::snapMove(tpl, dragged.id, settings(false), {454, 103, 200, 100}, 7).x, 454.0);
}

void CanvasSnappingTest::guidesAtBothEdgesBetweenTwoLines()
{
    // The lines at 400 and 700 are as far apart as the frame is wide, so moving 402 to 400 also
    // puts the right edge on 700.
    const SnapLines lines{{0, 960, 1920, 400, 700}, {0, 540, 1080}};
    const CanvasSnapping::Move move = CanvasSnapping::snapMove(lines, settings(true), {402, 40, 300, 100}, 7);
    QCOMPARE(move.x, 400.0);
    QCOMPARE(move.guides.xs, (QList<double>{400, 700}));
    // A frame centred on the canvas shows its centre and, fitting the canvas,
    // both edges.
    const CanvasSnapping::Move full = CanvasSnapping::snapMove(lines, settings(true), {3, -2, 1920, 1080}, 7);
    // The axes snap separately, x by -3 and y by +2, and guides are listed for all the frame
    // positions that then lie on a line, not just for the one that caused the snap.
    QCOMPARE(full.guides.xs, (QList<double>{0, 960, 1920}));
    QCOMPARE(full.guides.ys, (QList<double>{0, 540, 1080}));
}

void CanvasSnappingTest::gridFallbackMovesLeftEdge()
{
    const SnapLines lines{{0, 960, 1920}, {0, 540, 1080}};
    // Only the left and top edges are rounded: 130 / 40 = 3.25 gives 120 and 150 / 40 = 3.75 gives
    // 160. The right edge, at 185, is left off the grid.
    const CanvasSnapping::Move a = CanvasSnapping::snapMove(lines, settings(false, true), {130, 150, 65, 30}, 7);
    QCOMPARE(a.x, 120.0);
    QCOMPARE(a.y, 160.0);
    QVERIFY(a.guides.isEmpty());
    // A snap line near wins over the grid.
    const CanvasSnapping::Move b = CanvasSnapping::snapMove(lines, settings(false, true), {5, 150, 65, 30}, 7);
    QCOMPARE(b.x, 0.0);
    QCOMPARE(b.guides.xs, QList<double>{0});
    // A grid-rounded edge gets a guide only when it lands on a line.
    const CanvasSnapping::Move c = CanvasSnapping::snapMove(lines, settings(false, true), {930, 150, 100, 30}, 7);
    // 930 / 40 = 23.25 rounds to 920. The frame's edges and centre are then at 920, 970 and 1020,
    // none of them on a line.
    QCOMPARE(c.x, 920.0);
    QVERIFY(c.guides.xs.isEmpty());
    const CanvasSnapping::Move d = CanvasSnapping::snapMove(lines, settings(false, true), {945, 150, 200, 30}, 7);
    // The left edge is 15 from the centre line, too far to snap, but 945 / 40 = 23.6 rounds to 24
    // steps, which is 960.
    QCOMPARE(d.x, 960.0);
    QCOMPARE(d.guides.xs, QList<double>{960});
}

void CanvasSnappingTest::noLineNoGridFollowsExactly()
{
    const SnapLines lines{{0, 960, 1920}, {0, 540, 1080}};
    const CanvasSnapping::Move move = CanvasSnapping::snapMove(lines, settings(true), {123.25, 222.5, 100, 50}, 7);
    // Without a snap the fractions survive; the position is not rounded to whole units.
    QCOMPARE(move.x, 123.25);
    QCOMPARE(move.y, 222.5);
    QVERIFY(move.guides.isEmpty());
}

void CanvasSnappingTest::snapValue()
{
    const QList<double> lines{0, 960, 1920};
    // Works on a single position instead of a whole frame: 955 is 5 from 960, within the tolerance
    // of 7, so the value and its guide are both 960.
    const CanvasSnapping::Edge snapped = CanvasSnapping::snapValue(lines, 955, 7, settings(true, true));
    QCOMPARE(snapped.value, 960.0);
    QCOMPARE(snapped.guide, std::optional<double>(960));
    // No line is within 7 of 505, so the grid takes over: 505 / 40 = 12.6 gives 13 steps, 520,
    // with no guide since 520 is not a line.
    const CanvasSnapping::Edge grid = CanvasSnapping::snapValue(lines, 505, 7, settings(true, true));
    QCOMPARE(grid.value, 520.0);
    QVERIFY(!grid.guide);
    const CanvasSnapping::Edge free = CanvasSnapping::snapValue(lines, 505, 7, settings(true, false));
    QCOMPARE(free.value, 505.0);
    QVERIFY(!free.guide);
}

void CanvasSnappingTest::gridLines_data()
{
    QTest::addColumn<double>("canvasWidth");
    QTest::addColumn<double>("gridSize");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("horizontal");
    // Spacing = grid size × canvas width / 1920.
    QTest::newRow("767 points at size 10: under 4 points, nothing") << 767.0 << 10.0 << 0 << 0;
    // 768 / 4 makes 192 columns and 432 / 4 makes 108 rows; leaving out the outer edges gives one
    // line fewer each way, 191 and 107.
    QTest::newRow("768 points at size 10: exactly 4") << 768.0 << 10.0 << 191 << 107;
    QTest::newRow("1920 at 40: none on the edges") << 1920.0 << 40.0 << 47 << 26;
    QTest::newRow("1920 at 120") << 1920.0 << 120.0 << 15 << 8;
}

void CanvasSnappingTest::gridLines()
{
    QFETCH(double, canvasWidth);
    QFETCH(double, gridSize);
    QFETCH(int, vertical);
    QFETCH(int, horizontal);
    const QSizeF size(canvasWidth, canvasWidth * 9 / 16);
    const double spacing = gridSize * canvasWidth / 1920;
    const CanvasSnapping::GridLines grid = CanvasSnapping::gridLines(size, spacing);
    int v = 0, h = 0;
    for (const QLineF &line : grid.lines) {
        // A line along the left or top edge would start at (0, 0) and fail here; the next check
        // rules out the right and bottom edges.
        QVERIFY(line.x1() > 0 || line.y1() > 0);
        QVERIFY(line.x1() < size.width() && line.y1() < size.height());
        (line.x1() == line.x2() ? v : h)++;
    }
    QCOMPARE(v, vertical);
    QCOMPARE(h, horizontal);
    // A grid too dense to draw drops its centre cross as well.
    if (vertical == 0) {
        QVERIFY(grid.centre.isEmpty());
    } else {
        // The centre cross stands on its own, also between grid lines.
        QCOMPARE(grid.centre.size(), 2);
        QCOMPARE(grid.centre[0], QLineF(size.width() / 2, 0, size.width() / 2, size.height()));
        // At 1920 wide with size 40 this line is at 540, which is 13.5 steps down and so between
        // two grid lines.
        QCOMPARE(grid.centre[1], QLineF(0, size.height() / 2, size.width(), size.height() / 2));
    }
}

void CanvasSnappingTest::guideLinesCrossCanvas()
{
    // Guides are in template units and are scaled to view points: 960 × 0.5 = 480 across the full
    // height. The guide at 1080 lands on the bottom edge at 540 and is still drawn, unlike a grid
    // line. Vertical guides come first in the result.
    const QList<QLineF> lines = CanvasSnapping::guideLines({{960}, {540, 1080}}, 0.5, {960, 540});
    QCOMPARE(lines, (QList<QLineF>{QLineF(480, 0, 480, 540), QLineF(0, 270, 960, 270), QLineF(0, 540, 960, 540)}));
}

QTEST_GUILESS_MAIN(CanvasSnappingTest)
#include "tst_canvassnapping.moc"
