/*
 * Checks how a template's layers map onto an on-screen canvas and when that canvas has to be
 * repainted. Expected values are worked out by hand from a 1920 by 1080 template space, and the
 * fit, outline and label tests carry them through a scale into view points. A slot ending in _data
 * fills a table and the slot of the same name fetches its columns by name, so renaming a column
 * means changing both. No state passes between tests: those that need layers build them with
 * shapeLayer and hand them straight to the geometry or redraw functions.
 */
#include "Quorvel/editor/CanvasGeometry.h"
#include "Quorvel/editor/CanvasRedraw.h"

#include <QTest>

using namespace quorvel;

namespace {

// The tests compare ids after copying the returned layer into a template, so they rely on a copy
// keeping the id of its source.
Layer shapeLayer(const LayerFrame &frame, double rotation = 0, bool hidden = false)
{
    Layer layer(QStringLiteral("Shape"), ShapeContent{}, frame);
    layer.rotation = rotation;
    layer.isHidden = hidden;
    return layer;
}

} // namespace

// Qt Test finds tests through the private slots, so a new test has to be declared here to run, and
// a table slot must match its test's name plus _data.
class CanvasGeometryTest : public QObject {
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
    void rotatedHit_data();
    void rotatedHit();
    void layerAtTakesTopmostVisible();
    void handleAtOrderAndTolerance();
    void selectedLayerNamesNoLayer();
    void dragLabel_data();
    void dragLabel();
    void dragLabelCentre();
    void pictureWidth();
    void outlineTurnsAboutCentre();
    void needsRedraw_data();
    void needsRedraw();
};

void CanvasGeometryTest::fit_data()
{
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<QRectF>("canvas");
    // The margins leave 500 - 20 = 480 of height, and 480 × 16 / 9 = 853.33 fits within 1000, so
    // height decides and the canvas is centred on x = 500.
    QTest::newRow("height-limited keeps 10 above and below")
        << QSizeF(1000, 500) << QRectF(500 - 853.3333333333333 / 2, 10, 853.3333333333333, 480);
    // Height would allow 980 × 16 / 9 = 1742, wider than the area, so the width of 800 decides:
    // 450 high, with (1000 - 450) / 2 = 275 above.
    QTest::newRow("width-limited") << QSizeF(800, 1000) << QRectF(0, 275, 800, 450);
    // Taking off the margins leaves 5, which is raised to the minimum of 10; centring then gives a
    // top of 12.5 - 5 = 7.5.
    QTest::newRow("25 high gives 10 high")
        << QSizeF(1000, 25) << QRectF(500 - 17.77777777777778 / 2, 7.5, 17.77777777777778, 10);
    // The minimum height beats the width limit too, so the canvas overhangs an empty area and its
    // left and top go negative.
    QTest::newRow("no room still 10 high") << QSizeF(0, 0) << QRectF(-17.77777777777778 / 2, -5, 17.77777777777778, 10);
    QTest::newRow("exact 16:9 plus margins") << QSizeF(1920, 1100) << QRectF(0, 10, 1920, 1080);
}

void CanvasGeometryTest::fit()
{
    QFETCH(QSizeF, area);
    QFETCH(QRectF, canvas);
    const CanvasFit fit = CanvasGeometry::fit(area);
    // The expected sizes include recurring fractions such as 853.33, so the sides are compared
    // within 1e-9, and a failure prints the rectangle that was returned.
    QVERIFY2(qAbs(fit.canvas.left() - canvas.left()) < 1e-9 && qAbs(fit.canvas.top() - canvas.top()) < 1e-9
                 && qAbs(fit.canvas.width() - canvas.width()) < 1e-9
                 && qAbs(fit.canvas.height() - canvas.height()) < 1e-9,
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(fit.canvas.left())
                            .arg(fit.canvas.top())
                            .arg(fit.canvas.width())
                            .arg(fit.canvas.height())));
    QCOMPARE(fit.scale, fit.canvas.width() / 1920);
}

void CanvasGeometryTest::rotatedHit_data()
{
    QTest::addColumn<double>("rotation");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("inside");
    // A 400 × 100 layer centred at (500, 300).
    QTest::newRow("unrotated, inside the long side") << 0.0 << QPointF(650, 300) << true;
    QTest::newRow("unrotated, above the short side") << 0.0 << QPointF(500, 360) << false;
    // (700, 350) is exactly the bottom right corner, so both far edges belong to the layer.
    QTest::newRow("unrotated, edge counts") << 0.0 << QPointF(700, 350) << true;
    // Turned by 90 degrees about its centre, the layer covers x 450 to 550 and y 100 to 500.
    QTest::newRow("90 degrees, along the turned long side") << 90.0 << QPointF(500, 450) << true;
    QTest::newRow("90 degrees, where the unturned frame was") << 90.0 << QPointF(650, 300) << false;
    // This row fixes the direction of rotation: the offset (100, 100) turned back by 45 degrees
    // becomes (141.4, 0), within the half length of 200. Turned the other way it would be (0,
    // 141.4), outside the half height of 50.
    QTest::newRow("45 degrees, along the diagonal") << 45.0 << QPointF(600, 400) << true;
    QTest::newRow("45 degrees, the unturned corner") << 45.0 << QPointF(695, 345) << false;
}

void CanvasGeometryTest::rotatedHit()
{
    QFETCH(double, rotation);
    QFETCH(QPointF, point);
    QFETCH(bool, inside);
    QCOMPARE(CanvasGeometry::layerContains(shapeLayer({300, 250, 400, 100}, rotation), point), inside);
}

void CanvasGeometryTest::layerAtTakesTopmostVisible()
{
    Template tpl;
    const Layer bottom = shapeLayer({0, 0, 500, 500});
    const Layer middle = shapeLayer({100, 100, 300, 300});
    const Layer hiddenTop = shapeLayer({0, 0, 1920, 1080}, 0, true);
    // Later entries lie on top. The hidden layer covers the whole canvas, so it would win all
    // three lookups if it were not skipped.
    tpl.layers << bottom << middle << hiddenTop;
    QCOMPARE(CanvasGeometry::layerAt(tpl, {200, 200})->id, middle.id);
    QCOMPARE(CanvasGeometry::layerAt(tpl, {50, 50})->id, bottom.id);
    QVERIFY(!CanvasGeometry::layerAt(tpl, {1000, 1000}));
}

void CanvasGeometryTest::handleAtOrderAndTolerance()
{
    // A layer 4 units wide: every corner is within reach; the first in
    // handle order wins.
    const Layer thin = shapeLayer({100, 100, 4, 4});
    // The bottom right corner at (104, 104) is nearer to this point, yet topLeft is expected:
    // order decides, not distance.
    QCOMPARE(CanvasGeometry::handleAt(thin, {103, 103}, 10), CanvasCorner::topLeft);
    const Layer layer = shapeLayer({100, 100, 200, 100});
    QCOMPARE(CanvasGeometry::handleAt(layer, {300, 100}, 10), CanvasCorner::topRight);
    // The point is 10 off the corner (100, 200) on both axes, about 14.1 in a straight line, so
    // the tolerance applies per axis and includes its limit.
    QCOMPARE(CanvasGeometry::handleAt(layer, {110, 190}, 10), CanvasCorner::bottomLeft);
    QCOMPARE(CanvasGeometry::handleAt(layer, {290, 210}, 10), CanvasCorner::bottomRight);
    QVERIFY(!CanvasGeometry::handleAt(layer, {310.5, 200}, 10));
    // Handles stay on the unturned frame's corners.
    const Layer turned = shapeLayer({100, 100, 200, 100}, 90);
    // The turned outline covers x 150 to 250 and y 50 to 250, so with a tolerance of 1 only an
    // unturned corner can match here.
    QCOMPARE(CanvasGeometry::handleAt(turned, {100, 100}, 1), CanvasCorner::topLeft);
}

void CanvasGeometryTest::selectedLayerNamesNoLayer()
{
    Template tpl;
    tpl.layers << shapeLayer({0, 0, 10, 10}, 0, true);
    // Lookup by id finds a hidden layer, unlike the hit test in layerAt.
    QCOMPARE(CanvasGeometry::selectedLayer(tpl, tpl.layers[0].id)->id, tpl.layers[0].id);
    QVERIFY(!CanvasGeometry::selectedLayer(tpl, QUuid::createUuid()));
    QVERIFY(!CanvasGeometry::selectedLayer(tpl, std::nullopt));
}

void CanvasGeometryTest::dragLabel_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<QString>("text");
    QTest::newRow("full canvas") << 0.0 << 0.0 << 1920.0 << 1080.0 << QStringLiteral("0, 0  \u00B7  1920 \u00D7 1080");
    QTest::newRow("fractions truncate") << 12.9 << 7.5 << 100.99 << 8.01
                                        << QStringLiteral("12, 7  \u00B7  100 \u00D7 8");
    // Rounding down would give -13 for -12.7; cutting off the fraction gives -12, and -0.4 becomes
    // a plain 0 with no minus sign.
    QTest::newRow("negatives truncate toward zero")
        << -12.7 << -0.4 << 40.0 << 30.0 << QStringLiteral("-12, 0  \u00B7  40 \u00D7 30");
}

void CanvasGeometryTest::dragLabel()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(QString, text);
    QCOMPARE(CanvasGeometry::dragLabelText({x, y, w, h}), text);
}

void CanvasGeometryTest::dragLabelCentre()
{
    // The x is the scaled middle of the frame, (100 + 200) × 0.5 = 150; the y is 14 points above
    // its scaled top, 200 × 0.5 - 14 = 86.
    QCOMPARE(CanvasGeometry::dragLabelCentre({100, 200, 400, 50}, 0.5), QPointF(150, 86));
    // Never closer than 12 points to the top.
    QCOMPARE(CanvasGeometry::dragLabelCentre({0, 10, 100, 50}, 0.5), QPointF(25, 12));
}

void CanvasGeometryTest::pictureWidth()
{
    QCOMPARE(CanvasGeometry::pictureWidth(1000, 2, false), 2000.0);
    // Passing true caps the result at 1600; the next case, 700 × 2 = 1400, is under the cap and
    // stays as it is.
    QCOMPARE(CanvasGeometry::pictureWidth(1000, 2, true), 1600.0);
    QCOMPARE(CanvasGeometry::pictureWidth(700, 2, true), 1400.0);
}

void CanvasGeometryTest::outlineTurnsAboutCentre()
{
    // Scaled by 0.5 the frame is 100 by 50 around (100, 75); a quarter turn keeps that centre and
    // swaps the sides to 50 by 100.
    const QPolygonF outline = CanvasGeometry::outline(shapeLayer({100, 100, 200, 100}, 90), 0.5);
    const QRectF bounds = outline.boundingRect();
    QVERIFY(qAbs(bounds.center().x() - 100) < 1e-9 && qAbs(bounds.center().y() - 75) < 1e-9);
    QVERIFY(qAbs(bounds.width() - 50) < 1e-9 && qAbs(bounds.height() - 100) < 1e-9);
    // A layer of no size still shows a point-sized outline.
    QVERIFY(qAbs(CanvasGeometry::outline(shapeLayer({10, 10, 0, 0}), 0.5).boundingRect().width() - 1) < 1e-9);
}

void CanvasGeometryTest::needsRedraw_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("dragging");
    QTest::addColumn<bool>("camera");
    QTest::addColumn<double>("sinceActivation");
    QTest::addColumn<bool>("needed");
    QTest::newRow("still shape") << "shape" << false << false << false << 100.0 << false;
    QTest::newRow("camera shown") << "shape" << false << false << true << 100.0 << true;
    // Dragging overrides both reasons to redraw that this row sets, the ticker and the camera
    // flag.
    QTest::newRow("dragging pauses even with camera") << "ticker" << false << true << true << 0.0 << false;
    QTest::newRow("ticker") << "ticker" << false << false << false << 100.0 << true;
    QTest::newRow("clock") << "clock" << false << false << false << 100.0 << true;
    QTest::newRow("video") << "video" << false << false << false << 100.0 << true;
    // Here "camera" is the layer's kind, while the camera column is a separate flag passed to
    // needsRedraw.
    QTest::newRow("webcam") << "camera" << false << false << false << 100.0 << true;
    QTest::newRow("hidden ticker") << "ticker" << true << false << false << 100.0 << false;
    QTest::newRow("animated picture") << "animated" << false << false << false << 100.0 << true;
    QTest::newRow("still picture") << "picture" << false << false << false << 100.0 << false;
    // The fade ends at delay 0.5 plus duration 2, so 2.5 after activation: 1.0 is still inside it
    // and 3.0 is past it.
    QTest::newRow("fading in") << "fading" << false << false << false << 1.0 << true;
    QTest::newRow("faded in") << "fading" << false << false << false << 3.0 << false;
    QTest::newRow("hidden and fading") << "fading" << true << false << false << 1.0 << false;
}

void CanvasGeometryTest::needsRedraw()
{
    QFETCH(QString, kind);
    QFETCH(bool, hidden);
    QFETCH(bool, dragging);
    QFETCH(bool, camera);
    QFETCH(double, sinceActivation);
    QFETCH(bool, needed);
    Layer layer = shapeLayer({0, 0, 100, 100}, 0, hidden);
    // A kind that matches no branch, such as "shape", keeps the ShapeContent from shapeLayer.
    if (kind == "ticker")
        layer.content = TickerContent{};
    else if (kind == "clock")
        layer.content = ClockContent{};
    else if (kind == "video")
        layer.content = VideoContent{};
    else if (kind == "camera")
        layer.content = CameraContent{};
    else if (kind == "animated" || kind == "picture") {
        ImageContent image;
        image.assetID = kind == "animated" ? QStringLiteral("moving.gif") : QStringLiteral("still.png");
        layer.content = image;
    } else if (kind == "fading") {
        layer.fadeDelay = 0.5;
        layer.fadeIn = 2;
    }
    Template tpl;
    tpl.layers << layer;
    // Stands in for reading image files: 12 frames make a picture animated, a single frame makes
    // it still.
    const auto frames = [](const QString &assetID) { return assetID == QLatin1String("moving.gif") ? 12 : 1; };
    // Activation is at 100 and the current time follows it, so a sinceActivation of 1.0 is passed
    // as 101.
    QCOMPARE(CanvasRedraw::needsRedraw(tpl, dragging, camera, 100, 100 + sinceActivation, frames), needed);
}

// Runs under a QCoreApplication, so tests added here cannot rely on a GUI application. The moc
// include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(CanvasGeometryTest)
#include "tst_canvasgeometry.moc"
