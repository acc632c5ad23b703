/*
 * Renders layers into small bitmaps and checks single pixels, alpha sums and the bounds of what
 * was drawn. Most tests build a Layer, pass it through `paintLayer`, which has
 * LayerBitmap::rasterize supply the painter and LayerPainter::draw fill it, and then read the
 * image back with the probe helpers. Others call the static parts of LayerPainter directly, such
 * as paths, gradient stops and padded bounds. Frames and sample points are mostly chosen so that
 * edges fall on whole pixels, which allows exact alpha values.
 */
#include "tests/pipeline/PixelProbe.h"

#include "Quorvel/pipeline/LayerBitmap.h"
#include "Quorvel/pipeline/LayerPainter.h"
#include "Quorvel/pipeline/ShadowBlur.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace quorvel;
using namespace pixelprobe;

namespace {

// Draws with design points = pixels × 1/scale over `area`.
QImage paint(const QRectF &area, double scale, const std::function<void(QPainter &)> &draw)
{
    // The result is empty when the bitmap is refused, for instance because it would be too large.
    // The null image returned then has no pixels and no size.
    const std::optional<LayerBitmap> bitmap = LayerBitmap::rasterize(area, scale, draw);
    if (!bitmap)
        return {};
    return bitmap->image;
}

QImage paintLayer(const Layer &layer, const QRectF &area, double scale, const PictureProvider &pictures = {})
{
    // The same scale goes to the bitmap and to `draw`. The painter already maps design points to
    // pixels, yet `draw` is told the scale as well, so the two must agree.
    return paint(area, scale,
                 [&](QPainter &p) { LayerPainter::draw(p, layer, std::nullopt, std::nullopt, scale, pictures); });
}

// The stroke is switched off so that only the fill leaves pixels. Tests that want an outline put
// one into the content afterwards.
Layer shapeLayer(ShapeType type, const Fill &fill, const LayerFrame &frame, double cornerRadius = 0)
{
    ShapeContent shape;
    shape.shape = type;
    shape.fill = fill;
    shape.cornerRadius = cornerRadius;
    shape.stroke.enabled = false;
    return Layer(QStringLiteral("shape"), shape, frame);
}

// Starts from a linear fill and then replaces the kind, so linear and radial fills share the same
// two stops and their pixels can be judged alike.
Fill twoColours(FillKind kind, const RGBA &first, const RGBA &last, double angle = 0)
{
    Fill fill = Fill::linear({first, last}, angle);
    fill.kind = kind;
    return fill;
}

const RGBA red{1, 0, 0, 1};
const RGBA blue{0, 0, 1, 1};
const RGBA green{0, 1, 0, 1};

// Nearly opaque and clearly more red than blue. The margin of 60 is loose because enlarging a
// picture of two pixels can mix the colours well away from their border.
bool isRedDominant(const Premultiplied &p)
{
    return p.a > 240 && p.r > p.b + 60;
}
bool isBlueDominant(const Premultiplied &p)
{
    return p.a > 240 && p.b > p.r + 60;
}

// A picture of two pixels: red on the left, blue on the right.
QImage redBluePicture()
{
    // Both pixels are opaque, so their straight and premultiplied values are the same and can be
    // stored as they are.
    QImage picture(2, 1, QImage::Format_ARGB32_Premultiplied);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(0, 0, 255, 255));
    return picture;
}

} // namespace

class TestLayerPainter : public QObject {
    Q_OBJECT
private slots:
    void solidRectangleCoverage_data();
    void solidRectangleCoverage();
    void strokeWidth_data();
    void strokeWidth();
    void linearDirection_data();
    void linearDirection();
    void gradientStopsNormalised_data();
    void gradientStopsNormalised();
    void gradientWithoutStopsPaintsItsColour();
    void gradientInterpolatesStraightColours();
    void radialFillsTheInscribedEllipse();
    void shapeOutlines();
    void cornerRadiusMask();
    void pictureFit_data();
    void pictureFit();
    void pictureCornersFollowTheFit();
    void missingPictureShowsDashedBox();
    void shadowFallsByItsOffset_data();
    void shadowFallsByItsOffset();
    void shadowBlurSpreads();
    void shadowIsCastOncePerLayer();
    void boxWidthsApproximateTheGaussian();
    void paddedBounds_data();
    void paddedBounds();
    void bitmapsStayWithinTheLimit_data();
    void bitmapsStayWithinTheLimit();
    void bitmapOriginsAreWholePixels();
    void cameraShapes();
};

void TestLayerPainter::solidRectangleCoverage_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRect>("expected");
    // The frame starts at (2, 3) and is 6 × 4, so columns 2 to 7 and rows 3 to 6 are covered. At
    // scale 2 the position and the size both double.
    QTest::newRow("scale 1") << 1.0 << QRect(2, 3, 6, 4);
    QTest::newRow("scale 2") << 2.0 << QRect(4, 6, 12, 8);
}

void TestLayerPainter::solidRectangleCoverage()
{
    QFETCH(double, scale);
    QFETCH(QRect, expected);
    const Layer layer = shapeLayer(ShapeType::rectangle, Fill::solid(RGBA{0, 0.5, 1, 1}), LayerFrame{2, 3, 6, 4});
    const QImage image = paintLayer(layer, QRectF(0, 0, 10, 10), scale);
    QCOMPARE(image.size(), QSize(int(10 * scale), int(10 * scale)));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Premultiplied p = premultipliedAt(image, x, y);
            if (expected.contains(x, y)) {
                QCOMPARE(p.a, 255);
                QCOMPARE(p.r, 0);
                // Half of 255 is 127.5, which may be stored as 127 or 128, so the green channel
                // gets one step of tolerance while the others are exact.
                QVERIFY(qAbs(p.g - 128) <= 1);
                QCOMPARE(p.b, 255);
            } else {
                // The edges lie on pixel borders at both scales, so a neighbouring pixel with even
                // slight alpha means that the rectangle was shifted or softened.
                QCOMPARE(p.a, 0);
            }
        }
    }
}

void TestLayerPainter::strokeWidth_data()
{
    QTest::addColumn<double>("width");
    // The widths are even so that half of each is a whole number of pixels. An odd width would
    // leave partly covered pixels, and the exact 0 or 255 below would fail.
    QTest::newRow("2") << 2.0;
    QTest::newRow("4") << 4.0;
    QTest::newRow("6") << 6.0;
}

void TestLayerPainter::strokeWidth()
{
    QFETCH(double, width);
    // With no fill, the inside of the frame stays transparent and the inner edge of the outline
    // can be seen.
    Layer layer = shapeLayer(ShapeType::rectangle, Fill::none(), LayerFrame{10, 10, 20, 20});
    std::get<ShapeContent>(layer.content).stroke = Stroke{true, RGBA{0, 0, 0, 1}, width};
    const QImage image = paintLayer(layer, QRectF(0, 0, 40, 40), 1);
    // The outline is centred on the edge: half inside, half outside.
    const int half = int(width / 2);
    // Row 20 crosses the middle of the frame, away from its top and bottom outlines, so it meets
    // just the left and right ones. For width 6 these cover columns 7 to 12 and 27 to 32.
    const int row = 20;
    for (int x = 0; x < 40; ++x) {
        const bool onLeft = x >= 10 - half && x < 10 + half;
        const bool onRight = x >= 30 - half && x < 30 + half;
        QCOMPARE(alphaAt(image, x, row), onLeft || onRight ? 255 : 0);
    }
}

void TestLayerPainter::linearDirection_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPoint>("firstAt");
    QTest::addColumn<QPoint>("lastAt");
    QTest::addColumn<QPoint>("middleAt");
    // A 200 × 100 rectangle: the ends of the gradient reach its edges or corners.
    QTest::newRow("0: left to right") << 0.0 << QPoint(0, 50) << QPoint(199, 50) << QPoint(100, 10);
    // In the upright rows the middle sample lies near an edge rather than at the centre, which
    // also shows that the colour stays the same across the gradient's direction.
    QTest::newRow("90: top to bottom") << 90.0 << QPoint(100, 0) << QPoint(100, 99) << QPoint(10, 50);
    QTest::newRow("180: right to left") << 180.0 << QPoint(199, 50) << QPoint(0, 50) << QPoint(100, 90);
    QTest::newRow("270: bottom to top") << 270.0 << QPoint(100, 99) << QPoint(100, 0) << QPoint(190, 50);
    QTest::newRow("45: corner to corner") << 45.0 << QPoint(0, 0) << QPoint(199, 99) << QPoint(100, 50);
    // Negative angles are accepted: with y pointing down, -45 starts at the lower left corner.
    QTest::newRow("-45: lower left to upper right") << -45.0 << QPoint(0, 99) << QPoint(199, 0) << QPoint(100, 50);
}

void TestLayerPainter::linearDirection()
{
    QFETCH(double, angle);
    QFETCH(QPoint, firstAt);
    QFETCH(QPoint, lastAt);
    QFETCH(QPoint, middleAt);
    const Layer layer
        = shapeLayer(ShapeType::rectangle, twoColours(FillKind::linear, red, blue, angle), LayerFrame{0, 0, 200, 100});
    const QImage image = paintLayer(layer, QRectF(0, 0, 200, 100), 1);
    const Premultiplied first = premultipliedAt(image, firstAt.x(), firstAt.y());
    const Premultiplied last = premultipliedAt(image, lastAt.x(), lastAt.y());
    const Premultiplied middle = premultipliedAt(image, middleAt.x(), middleAt.y());
    // The sampled pixel's centre lies slightly inside the end of the gradient, so the colour is
    // close to the stop's but need not equal it.
    QVERIFY2(first.r >= 245 && first.b <= 10, qPrintable(QStringLiteral("first %1,%2").arg(first.r).arg(first.b)));
    QVERIFY2(last.b >= 245 && last.r <= 10, qPrintable(QStringLiteral("last %1,%2").arg(last.r).arg(last.b)));
    QVERIFY2(qAbs(middle.r - middle.b) <= 12, qPrintable(QStringLiteral("middle %1,%2").arg(middle.r).arg(middle.b)));
}

void TestLayerPainter::gradientStopsNormalised_data()
{
    QTest::addColumn<QList<GradientStop>>("stops");
    QTest::addColumn<QList<double>>("locations");
    QTest::addColumn<QList<QColor>>("colours");
    const QColor r = red.qColor(), g = green.qColor(), b = blue.qColor();
    QTest::newRow("none: the fill's colour throughout")
        << QList<GradientStop>{} << QList<double>{0, 1} << QList<QColor>{g, g};
    // A lone stop keeps its place and is repeated at 1, so the result still has two entries.
    QTest::newRow("one stop held over the whole length")
        << QList<GradientStop>{{QUuid(), red, 0.3}} << QList<double>{0.3, 1} << QList<QColor>{r, r};
    QTest::newRow("out of range clamped") << QList<GradientStop>{{QUuid(), red, -0.5}, {QUuid(), blue, 1.2}}
                                          << QList<double>{0, 1} << QList<QColor>{r, b};
    QTest::newRow("out of order sorted") << QList<GradientStop>{{QUuid(), blue, 0.9},
                                                                {QUuid(), red, 0.1},
                                                                {QUuid(), green, 0.5}}
                                         << QList<double>{0.1, 0.5, 0.9} << QList<QColor>{r, g, b};
    // Two stops at one place make a hard edge from red to blue. Sorting must be stable, or the two
    // sides could change places.
    QTest::newRow("equal locations keep their order") << QList<GradientStop>{{QUuid(), red, 0.5}, {QUuid(), blue, 0.5}}
                                                      << QList<double>{0.5, 0.5} << QList<QColor>{r, b};
}

void TestLayerPainter::gradientStopsNormalised()
{
    QFETCH(QList<GradientStop>, stops);
    QFETCH(QList<double>, locations);
    QFETCH(QList<QColor>, colours);
    Fill fill = Fill::linear({}, 0);
    // Green differs from the red and blue of the other rows, so the row without stops shows that
    // the colour comes from the fill itself.
    fill.color = green;
    fill.stops = stops;
    const QGradientStops result = LayerPainter::gradientStops(fill);
    // The sizes are compared first because the loop below indexes the expected lists by the
    // result's length.
    QCOMPARE(result.size(), locations.size());
    for (qsizetype i = 0; i < result.size(); ++i) {
        QCOMPARE(result[i].first, locations[i]);
        QCOMPARE(result[i].second, colours[i]);
    }
}

void TestLayerPainter::gradientWithoutStopsPaintsItsColour()
{
    for (FillKind kind : {FillKind::linear, FillKind::radial}) {
        // The angle of 30 must make no difference, as both ends of the gradient have the same
        // colour. The three sample points include two opposite corners to show that nothing is
        // left unpainted.
        Fill fill = Fill::linear({}, 30);
        fill.kind = kind;
        fill.color = RGBA{0, 1, 0, 1};
        fill.stops = {};
        // A fill without stops counts as invisible, so it is painted directly.
        const QImage image = paint(QRectF(0, 0, 20, 10), 1, [&](QPainter &p) {
            LayerPainter::paintFill(fill, p, std::nullopt, QRectF(0, 0, 20, 10));
        });
        for (const QPoint &at : {QPoint(0, 0), QPoint(10, 5), QPoint(19, 9)}) {
            const Premultiplied pixel = premultipliedAt(image, at.x(), at.y());
            QCOMPARE(pixel.g, 255);
            QCOMPARE(pixel.r, 0);
            QCOMPARE(pixel.a, 255);
        }
    }
}

void TestLayerPainter::gradientInterpolatesStraightColours()
{
    // Red fading to transparent white: halfway the colour is pink at half
    // alpha, not a darker red.
    const Fill fill = twoColours(FillKind::linear, red, RGBA{1, 1, 1, 0});
    // With 101 columns the centre of pixel 50 is at 50.5, exactly halfway along the gradient.
    const Layer layer = shapeLayer(ShapeType::rectangle, fill, LayerFrame{0, 0, 101, 4});
    const QImage image = paintLayer(layer, QRectF(0, 0, 101, 4), 1);
    const Premultiplied middle = premultipliedAt(image, 50, 2);
    QVERIFY2(qAbs(middle.a - 128) <= 3, qPrintable(QString::number(middle.a)));
    QVERIFY2(qAbs(middle.r - 128) <= 3, qPrintable(QString::number(middle.r)));
    // Halfway the straight colour is (1, 0.5, 0.5) at alpha 0.5, so premultiplied green is 0.25,
    // about 64. Blending premultiplied stops would give green 0, since transparent white is stored
    // as zeros. This is therefore the channel that tells the two methods apart.
    QVERIFY2(qAbs(middle.g - 64) <= 3, qPrintable(QString::number(middle.g)));
}

void TestLayerPainter::radialFillsTheInscribedEllipse()
{
    const Layer layer
        = shapeLayer(ShapeType::rectangle, twoColours(FillKind::radial, red, blue), LayerFrame{0, 0, 200, 100});
    const QImage image = paintLayer(layer, QRectF(0, 0, 200, 100), 1);
    // The ellipse has its centre at (100, 50) and radii 100 and 50. Pixel (150, 50) is 50 of 100
    // away and (100, 75) is 25 of 50, so both are halfway although their distances in pixels
    // differ.
    const Premultiplied centre = premultipliedAt(image, 100, 50);
    QVERIFY(centre.r >= 250 && centre.b <= 5);
    // Halfway to the ellipse's edge along both radii: halfway in colour.
    for (const QPoint &at : {QPoint(150, 50), QPoint(100, 75), QPoint(49, 50)}) {
        const Premultiplied p = premultipliedAt(image, at.x(), at.y());
        QVERIFY2(qAbs(p.r - p.b) <= 14, qPrintable(QStringLiteral("%1,%2").arg(p.r).arg(p.b)));
    }
    // The last colour covers the corners beyond the ellipse.
    for (const QPoint &at : {QPoint(0, 0), QPoint(199, 99), QPoint(100, 0)}) {
        const Premultiplied p = premultipliedAt(image, at.x(), at.y());
        QVERIFY(p.b >= 245 && p.r <= 10);
    }

    // A rectangle without width has an ellipse with a zero radius, for which no gradient can be
    // worked out. Nothing may be drawn, not even the last colour.
    const QImage empty = paint(QRectF(0, 0, 10, 10), 1, [&](QPainter &p) {
        LayerPainter::paintFill(twoColours(FillKind::radial, red, blue), p, QRectF(0, 0, 10, 10), QRectF(5, 0, 0, 10));
    });
    QVERIFY(inkBounds(empty).isEmpty());
}

void TestLayerPainter::shapeOutlines()
{
    const QRectF rect(0, 0, 200, 100);
    // A radius beyond half the short side rounds no further than a capsule.
    const QPainterPath huge = LayerPainter::shapePath(ShapeType::roundedRectangle, 500, rect);
    const QPainterPath capsule = LayerPainter::shapePath(ShapeType::capsule, 0, rect);
    QCOMPARE(huge, capsule);
    // The left cap is centred at (50, 50) with radius 50. The point (3, 3) is about 66 away and so
    // outside, while (50, 1) is 49 away and inside.
    QVERIFY(!capsule.contains(QPointF(3, 3)));
    QVERIFY(capsule.contains(QPointF(50, 1)));

    const QPainterPath plain = LayerPainter::shapePath(ShapeType::roundedRectangle, 0, rect);
    // A radius of zero must give the very same path as the plain rectangle, without leftover arcs
    // of no size at the corners.
    QCOMPARE(plain, LayerPainter::shapePath(ShapeType::rectangle, 0, rect));

    const QPainterPath ellipse = LayerPainter::shapePath(ShapeType::ellipse, 0, rect);
    QVERIFY(ellipse.contains(QPointF(100, 1)));
    // Measured in radii from the centre, (10, 10) is 0.9 across and 0.8 down. 0.81 + 0.64 = 1.45
    // is more than 1, so the point lies outside.
    QVERIFY(!ellipse.contains(QPointF(10, 10)));

    // The triangle points up on screen: apex at the top centre, base at the bottom.
    const Layer triangle = shapeLayer(ShapeType::triangle, Fill::solid(red), LayerFrame{0, 0, 40, 40});
    const QImage image = paintLayer(triangle, QRectF(0, 0, 40, 40), 1);
    // At the apex the triangle is only about a pixel wide and may cover the pixel in part, so any
    // alpha will do; near the base corners it has to be almost full.
    QCOMPARE(alphaAt(image, 20, 1) > 0, true);
    QCOMPARE(alphaAt(image, 1, 1), 0);
    QCOMPARE(alphaAt(image, 38, 1), 0);
    QCOMPARE(alphaAt(image, 1, 39) > 200, true);
    QCOMPARE(alphaAt(image, 38, 39) > 200, true);
}

void TestLayerPainter::cornerRadiusMask()
{
    const Layer layer = shapeLayer(ShapeType::roundedRectangle, Fill::solid(red), LayerFrame{0, 0, 40, 40}, 10);
    const QImage image = paintLayer(layer, QRectF(0, 0, 40, 40), 1);
    // Pixel (1, 1) is wholly cut: its innermost point (2, 2) is about 11.3 from the arc's centre
    // at (10, 10), beyond the radius of 10. Pixel (5, 5) is well inside.
    for (const QPoint &corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 39), QPoint(39, 39), QPoint(1, 1)})
        QCOMPARE(alphaAt(image, corner.x(), corner.y()), 0);
    for (const QPoint &inside : {QPoint(20, 0), QPoint(0, 20), QPoint(39, 20), QPoint(20, 39), QPoint(5, 5)})
        QCOMPARE(alphaAt(image, inside.x(), inside.y()), 255);
    // The arc's edge is smooth: some pixel on it is partly covered.
    bool partly = false;
    // Walks down the diagonal from the corner. The arc crosses it at 10 - 7.07, about 2.93, so the
    // partly covered pixel is expected near (2, 2).
    for (int i = 0; i < 6; ++i)
        partly = partly || (alphaAt(image, i, i) > 0 && alphaAt(image, i, i) < 255);
    QVERIFY(partly);
}

void TestLayerPainter::pictureFit_data()
{
    // The fit travels through the table as an int and is cast back to ImageFit in the test.
    QTest::addColumn<int>("fit");
    QTest::addColumn<QSizeF>("frame");
    QTest::addColumn<QRect>("covered"); // pixels at scale 20, frame at (20, 20)
    // The 2 × 1 picture into a 1 × 1 frame.
    QTest::newRow("fit 1x1") << int(ImageFit::fit) << QSizeF(1, 1) << QRect(20, 25, 20, 10);
    // At scale 20 the frame is 20 × 20 pixels. Fitting the 2 × 1 picture gives 20 × 10, centred 5
    // rows down, as in the row above. Filling makes it 40 × 20, and the sides must be cut at the
    // frame.
    QTest::newRow("fill 1x1") << int(ImageFit::fill) << QSizeF(1, 1) << QRect(20, 20, 20, 20);
    QTest::newRow("stretch 1x1") << int(ImageFit::stretch) << QSizeF(1, 1) << QRect(20, 20, 20, 20);
    // …and into a 1 × 2 frame.
    QTest::newRow("fit 1x2") << int(ImageFit::fit) << QSizeF(1, 2) << QRect(20, 35, 20, 10);
    // The frame is 20 × 40 pixels, so the filling picture is 80 × 40 and only its middle 20
    // columns remain. The border between red and blue still falls in the centre.
    QTest::newRow("fill 1x2") << int(ImageFit::fill) << QSizeF(1, 2) << QRect(20, 20, 20, 40);
    QTest::newRow("stretch 1x2") << int(ImageFit::stretch) << QSizeF(1, 2) << QRect(20, 20, 20, 40);
}

void TestLayerPainter::pictureFit()
{
    QFETCH(int, fit);
    QFETCH(QSizeF, frame);
    QFETCH(QRect, covered);
    ImageContent content;
    content.assetID = QStringLiteral("two.png");
    content.fit = ImageFit(fit);
    const Layer layer(QStringLiteral("picture"), content, LayerFrame{1, 1, frame.width(), frame.height()});
    // The drawing area is 60 × 80 pixels, larger than the frame on all sides, so a picture that
    // spills over shows in the ink bounds. The provider answers only to the one id, which checks
    // that the layer's asset id reaches it.
    const QImage image = paintLayer(layer, QRectF(0, 0, 3, 4), 20, [](const QString &id) -> std::optional<QImage> {
        if (id == QLatin1String("two.png"))
            return redBluePicture();
        return std::nullopt;
    });
    QCOMPARE(inkBounds(image), covered);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Full alpha is required up to the edge: smoothing while enlarging must not fade the
            // border pixels into the transparent surroundings.
            if (covered.contains(x, y))
                QCOMPARE(alphaAt(image, x, y), 255);
        }
    }
    // The picture's left half shows on the left, the right half on the right.
    const int row = covered.center().y();
    // Sampling one pixel in from each end keeps away from the colour border, and would also catch
    // a picture drawn mirrored.
    QVERIFY(isRedDominant(premultipliedAt(image, covered.left() + 1, row)));
    QVERIFY(isBlueDominant(premultipliedAt(image, covered.right() - 1, row)));
}

void TestLayerPainter::pictureCornersFollowTheFit()
{
    QImage picture(4, 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(qRgba(0, 255, 0, 255));
    // fit: the drawn picture (100 × 50, centred) gets the round corners.
    QImage image = paint(QRectF(0, 0, 100, 100), 1, [&](QPainter &p) {
        LayerPainter::drawImage(picture, ImageFit::fit, p, 10, QRectF(0, 0, 100, 100));
    });
    // The 4 × 2 picture becomes 100 × 50 and starts at row 25. Its own corners, such as (0, 25)
    // and (99, 74), are therefore the rounded ones; rounding the frame instead would leave them
    // square.
    QCOMPARE(inkBounds(image), QRect(0, 25, 100, 50));
    QCOMPARE(alphaAt(image, 0, 25), 0);
    QCOMPARE(alphaAt(image, 99, 74), 0);
    QCOMPARE(alphaAt(image, 0, 50), 255);
    QCOMPARE(alphaAt(image, 50, 25), 255);
    // fill: the frame gets them.
    image = paint(QRectF(0, 0, 100, 100), 1, [&](QPainter &p) {
        LayerPainter::drawImage(picture, ImageFit::fill, p, 10, QRectF(0, 0, 100, 100));
    });
    QCOMPARE(inkBounds(image), QRect(0, 0, 100, 100));
    QCOMPARE(alphaAt(image, 0, 0), 0);
    QCOMPARE(alphaAt(image, 99, 99), 0);
    QCOMPARE(alphaAt(image, 50, 0), 255);
    // The cut corners are smooth: some pixel on the arc is partly covered.
    bool partly = false;
    // Here the frame's corner is rounded with radius 10, so the same diagonal walk from (0, 0)
    // meets the arc.
    for (int i = 0; i < 6; ++i)
        partly = partly || (alphaAt(image, i, i) > 0 && alphaAt(image, i, i) < 255);
    QVERIFY(partly);
    // A picture without pixels draws nothing.
    image = paint(QRectF(0, 0, 10, 10), 1, [&](QPainter &p) {
        LayerPainter::drawImage(QImage(), ImageFit::stretch, p, 0, QRectF(0, 0, 10, 10));
    });
    QVERIFY(inkBounds(image).isEmpty());
}

void TestLayerPainter::missingPictureShowsDashedBox()
{
    ImageContent content;
    content.assetID = QStringLiteral("gone.png");
    const Layer layer(QStringLiteral("picture"), content, LayerFrame{0, 0, 60, 40});
    const PictureProvider nothing = [](const QString &) -> std::optional<QImage> { return std::nullopt; };
    const QImage image = paintLayer(layer, QRectF(0, 0, 60, 40), 1, nothing);
    // Grey at a quarter alpha inside…
    const Premultiplied inside = premultipliedAt(image, 30, 20);
    // A quarter of 255 is about 64. The colour is stored premultiplied, so mid grey at that alpha
    // reads 32.
    QVERIFY(qAbs(inside.a - 64) <= 1);
    QVERIFY(qAbs(inside.r - 32) <= 1);
    // …a light line just inside the frame, dashed 12 on and 8 off.
    QVERIFY(alphaAt(image, 6, 1) > 150);
    // The dashes start at the left edge: 0 to 12 is drawn, 12 to 20 is a gap and 20 to 32 is drawn
    // again. Columns 6 and 22 therefore hit the line and column 16 shows only the box behind it.
    QCOMPARE(premultipliedAt(image, 16, 1).a, inside.a);
    QVERIFY(alphaAt(image, 22, 1) > 150);
    // Row 4 is already clear of the line, which bounds its thickness.
    QCOMPARE(alphaAt(image, 6, 4), inside.a);
    QCOMPARE(inkBounds(image), QRect(0, 0, 60, 40));

    // Without an id, and without a provider, the same look.
    const Layer bare(QStringLiteral("picture"), ImageContent{}, LayerFrame{0, 0, 60, 40});
    // `paintLayer` passes an empty provider here, so a layer must be drawable with no function to
    // ask. Comparing whole images also checks the dashes.
    QCOMPARE(paintLayer(bare, QRectF(0, 0, 60, 40), 1), image);
    QCOMPARE(paintLayer(layer, QRectF(0, 0, 60, 40), 1), image);
}

void TestLayerPainter::shadowFallsByItsOffset_data()
{
    QTest::addColumn<double>("rotation");
    QTest::addColumn<double>("scale");
    QTest::newRow("upright") << 0.0 << 1.0;
    QTest::newRow("upright at scale 2") << 0.0 << 2.0;
    QTest::newRow("turned a quarter") << 90.0 << 1.0;
}

void TestLayerPainter::shadowFallsByItsOffset()
{
    QFETCH(double, rotation);
    QFETCH(double, scale);
    // A 20 × 20 square, so a quarter turn keeps its outline; the shadow still
    // falls right and down on screen.
    Layer layer = shapeLayer(ShapeType::rectangle, Fill::solid(red), LayerFrame{20, 20, 20, 20});
    layer.rotation = rotation;
    // With a radius of 0 the shadow is a sharp blue copy of the square, moved 30 right and 40
    // down. It covers 50 to 70 across and 60 to 80 down, so it does not touch the red square.
    layer.shadow = ShadowStyle{true, RGBA{0, 0, 1, 1}, 0, 30, 40};
    const QImage image = paintLayer(layer, QRectF(0, 0, 100, 100), scale);
    const auto at = [&](double x, double y) { return premultipliedAt(image, int(x * scale), int(y * scale)); };
    QCOMPARE(at(30, 30).r, 255); // the square
    const Premultiplied shadow = at(60, 70);
    QCOMPARE(shadow.b, 255);
    QCOMPARE(shadow.a, 255);
    QCOMPARE(at(80, 70).a, 0); // beyond the shadow's right edge
    QCOMPARE(at(60, 45).a, 0); // above it
    // Square and shadow together reach from 20 to 70 across and from 20 to 80 down, which gives 50
    // × 60 design points. An offset that turned with the layer would move the shadow and change
    // these bounds.
    QCOMPARE(inkBounds(image), QRect(int(20 * scale), int(20 * scale), int(50 * scale), int(60 * scale)));
}

void TestLayerPainter::shadowBlurSpreads()
{
    Layer layer = shapeLayer(ShapeType::rectangle, Fill::solid(red), LayerFrame{20, 20, 20, 20});
    // The offset of 60 puts the shadow at rows 80 to 99, far enough below the square at rows 20 to
    // 39 to be measured alone.
    layer.shadow = ShadowStyle{true, RGBA{0, 0, 0, 1}, 0, 0, 60};
    const QImage hard = paintLayer(layer, QRectF(0, 0, 120, 140), 1);
    layer.shadow.radius = 10; // sigma 5 pixels
    const QImage soft = paintLayer(layer, QRectF(0, 0, 120, 140), 1);

    // Starts at row 60, below the square, so that only the shadow is counted. Around the hard
    // shadow at least 20 pixels, four sigmas, stay free on each side, so hardly any of the blur is
    // cut off and the sums can be compared.
    const QRect shadowArea(0, 60, 120, 80);
    // The blur spreads the shadow beyond the square's outline…
    QCOMPARE(alphaAt(hard, 30, 76), 0);
    QVERIFY(alphaAt(soft, 30, 76) > 20);
    QVERIFY(alphaAt(soft, 30, 76) < 128);
    QVERIFY(alphaAt(soft, 30, 90) > 200); // the middle, where the blur barely reaches
    QVERIFY(alphaAt(soft, 30, 90) > alphaAt(soft, 30, 82));
    // The blurred shadow must leave ink at least 8 pixels beyond the sharp one on all four sides,
    // not just on the side sampled above.
    QVERIFY(inkBounds(soft.copy(shadowArea)).contains(inkBounds(hard.copy(shadowArea)).adjusted(-8, -8, 8, 8)));
    // …softly: alpha falls off steadily across the edge…
    int previous = 256;
    // Goes upwards from just inside the shadow's top edge at row 80 to ten rows outside it. The
    // alpha may stay level but must not rise, which would show as a band in the blur.
    for (int y = 82; y >= 70; --y) {
        const int alpha = alphaAt(soft, 30, y);
        QVERIFY(alpha <= previous);
        previous = alpha;
    }
    // …and neither loses nor adds coverage.
    const double ratio = double(alphaSum(soft, shadowArea)) / double(alphaSum(hard, shadowArea));
    // A blur only moves coverage about, so the alpha sums should match; the 2% leaves room for
    // rounding in each pixel.
    QVERIFY2(qAbs(ratio - 1) < 0.02, qPrintable(QString::number(ratio)));
}

void TestLayerPainter::shadowIsCastOncePerLayer()
{
    // Fill and outline overlap; the layer still casts one shadow of half
    // alpha, not a darker one where the two pieces overlap.
    Layer layer = shapeLayer(ShapeType::rectangle, Fill::solid(red), LayerFrame{10, 10, 20, 20});
    // A width of 4 reaches 2 pixels to either side of the edge, so the outline covers columns 8 to
    // 12 and overlaps the fill from column 10.
    std::get<ShapeContent>(layer.content).stroke = Stroke{true, RGBA{1, 0, 0, 1}, 4};
    layer.shadow = ShadowStyle{true, RGBA{0, 0, 0, 0.5}, 0, 0, 40};
    const QImage image = paintLayer(layer, QRectF(0, 0, 40, 80), 1);
    QVERIFY(qAbs(alphaAt(image, 20, 60) - 128) <= 1); // under the fill only
    // Two shadows of half alpha on top of each other would give 0.75, about 191, instead of 128.
    // That is what casting one shadow per piece would produce at this pixel.
    QVERIFY(qAbs(alphaAt(image, 11, 60) - 128) <= 1); // under fill and outline
    QVERIFY(qAbs(alphaAt(image, 9, 60) - 128) <= 1); // under the outline only
}

void TestLayerPainter::boxWidthsApproximateTheGaussian()
{
    for (double sigma : {2.5, 5.0, 12.0, 40.0}) {
        const std::array<int, 3> widths = ShadowBlur::boxWidths(sigma);
        double variance = 0;
        for (int w : widths) {
            // An odd box has a middle pixel, so averaging over it does not shift the picture by
            // half a pixel.
            QVERIFY(w % 2 == 1);
            // A box of w pixels has the variance (w² - 1) / 12, and the variances of successive
            // blurs add up. Three boxes of 5 would give 3 × 2 = 6, whose root is about 2.45, close
            // to a sigma of 2.5.
            variance += (double(w) * w - 1) / 12;
        }
        QVERIFY2(qAbs(std::sqrt(variance) - sigma) / sigma < 0.1, qPrintable(QString::number(sigma)));
    }
}

void TestLayerPainter::paddedBounds_data()
{
    QTest::addColumn<double>("rotation");
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("margin");
    QTest::addColumn<QRectF>("expected");
    // Frame (100, 200, 300, 100), shadow offset (3, -8).
    QTest::newRow("plain") << 0.0 << false << 10.0 << 0.0 << QRectF(96, 196, 308, 108);
    // The plain row already has 4 points on each side; the margin of 6 comes on top, so the bounds
    // grow by 10 all round.
    QTest::newRow("margin") << 0.0 << false << 10.0 << 6.0 << QRectF(90, 190, 320, 120);
    // 2 × 10 + max(3, 8) + 2 + 4 = 34 on every side
    QTest::newRow("shadow") << 0.0 << true << 10.0 << 0.0 << QRectF(66, 166, 368, 168);
    // The frame turns about its centre (250, 250): 300 × 100 becomes 100 × 300 with its corner at
    // (200, 100), and the 4 points are added after that.
    QTest::newRow("quarter turn") << 90.0 << false << 10.0 << 0.0 << QRectF(196, 96, 108, 308);
    // The 34 points for the shadow plus the margin of 1 make 35 around the turned frame, so 200 -
    // 35 = 165 and 100 + 2 × 35 = 170.
    QTest::newRow("quarter turn, shadow, margin") << -90.0 << true << 10.0 << 1.0 << QRectF(165, 65, 170, 370);
    // A negative radius would shrink the bitmap and cut the layer.
    QTest::newRow("negative radius counts as 0") << 0.0 << true << -10.0 << 0.0 << QRectF(86, 186, 328, 128);
}

void TestLayerPainter::paddedBounds()
{
    QFETCH(double, rotation);
    QFETCH(bool, shadow);
    QFETCH(double, radius);
    QFETCH(double, margin);
    QFETCH(QRectF, expected);
    Layer layer = shapeLayer(ShapeType::rectangle, Fill::solid(red), LayerFrame{100, 200, 300, 100});
    layer.rotation = rotation;
    // Radius and offset are set even when the shadow is off, so the rows without a shadow also
    // check that a disabled one adds no padding.
    layer.shadow = ShadowStyle{shadow, RGBA{0, 0, 0, 1}, radius, 3, -8};
    const QRectF bounds = LayerPainter::paddedBounds(layer, margin);
    // The corners of a turned frame come from sines and cosines, so the comparison allows for
    // rounding in the last digits.
    QVERIFY2(qAbs(bounds.left() - expected.left()) < 1e-9 && qAbs(bounds.top() - expected.top()) < 1e-9
                 && qAbs(bounds.width() - expected.width()) < 1e-9 && qAbs(bounds.height() - expected.height()) < 1e-9,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(bounds.left())
                            .arg(bounds.top())
                            .arg(bounds.width())
                            .arg(bounds.height())));
}

void TestLayerPainter::bitmapsStayWithinTheLimit_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("size"); // empty: not drawn
    // 6144 × 4/3 is exactly 8192, the largest side allowed. The height of 13.33 pixels is rounded
    // up to 14.
    QTest::newRow("at the limit") << QRectF(0, 0, 6144, 10) << 4.0 / 3.0 << QSize(8192, 14);
    // 6144.5 × 4/3 is about 8192.67 and needs 8193 columns, one too many. The default QSize is
    // invalid, which the test reads as a refusal.
    QTest::newRow("one pixel over") << QRectF(0, 0, 6144.5, 10) << 4.0 / 3.0 << QSize();
    QTest::newRow("too tall") << QRectF(0, 0, 10, 4100) << 2.0 << QSize();
    QTest::newRow("not finite") << QRectF(0, 0, std::numeric_limits<double>::infinity(), 10) << 1.0 << QSize();
    QTest::newRow("nan") << QRectF(std::nan(""), 0, 10, 10) << 1.0 << QSize();
    // An empty rectangle is not an error: it gets a bitmap of one pixel, and the drawing function
    // still runs.
    QTest::newRow("empty still gets a pixel") << QRectF(5, 5, 0, 0) << 1.0 << QSize(1, 1);
}

void TestLayerPainter::bitmapsStayWithinTheLimit()
{
    QFETCH(QRectF, rect);
    QFETCH(double, scale);
    QFETCH(QSize, size);
    bool drew = false;
    const std::optional<LayerBitmap> bitmap = LayerBitmap::rasterize(rect, scale, [&](QPainter &) { drew = true; });
    QCOMPARE(bitmap.has_value(), size.isValid());
    // The drawing function must not be called when the bitmap is refused, so the limit is checked
    // before any painting starts.
    QCOMPARE(drew, size.isValid());
    if (bitmap)
        QCOMPARE(bitmap->image.size(), size);

    // A layer whose bitmap would be too large is not drawn.
    if (!size.isValid() && std::isfinite(rect.width()) && std::isfinite(rect.left())) {
        const Layer layer = shapeLayer(ShapeType::rectangle, Fill::solid(red),
                                       LayerFrame{rect.left(), rect.top(), rect.width(), rect.height()});
        QVERIFY(!LayerBitmap::rasterize(LayerPainter::paddedBounds(layer, 0), scale, [&](QPainter &p) {
            LayerPainter::draw(p, layer, std::nullopt, std::nullopt, scale);
        }));
    }
}

void TestLayerPainter::bitmapOriginsAreWholePixels()
{
    // At 4/3 pixels per point a design rectangle rarely starts on a pixel; the
    // bitmap starts on the pixel before and covers the whole rectangle.
    const double scale = 4.0 / 3.0;
    const QRectF rect(100.4, 33.2, 10.1, 20);
    const std::optional<LayerBitmap> bitmap
        = LayerBitmap::rasterize(rect, scale, [&](QPainter &p) { p.fillRect(rect, Qt::red); });
    QVERIFY(bitmap);
    // 100.4 × 4/3 is about 133.87 and 33.2 × 4/3 about 44.27; both are rounded down, so the bitmap
    // never starts after its content.
    QCOMPARE(bitmap->origin, QPoint(133, 44));
    // The far edges are rounded up: about 147.33 becomes 148 and 70.93 becomes 71, which gives 15
    // × 27 pixels. Rounding the scaled width of 13.47 alone would give 14 columns and lose the
    // last one.
    QCOMPARE(bitmap->image.size(), QSize(int(std::ceil(110.5 * scale)) - 133, int(std::ceil(53.2 * scale)) - 44));
    // The design rectangle's pixels land where the output has them.
    const QRect drawn = inkBounds(bitmap->image).translated(bitmap->origin);
    // This QRect constructor takes the last pixel inside the rectangle, hence the -1 on the
    // rounded far edges.
    QCOMPARE(drawn,
             QRect(QPoint(133, 44), QPoint(int(std::ceil(110.5 * scale)) - 1, int(std::ceil(53.2 * scale)) - 1)));
    QCOMPARE(alphaAt(bitmap->image, 5, 5), 255);
}

void TestLayerPainter::cameraShapes()
{
    CameraContent camera;
    camera.shape = ShapeType::triangle;
    const QRectF rect(0, 0, 40, 30);
    // A camera does not take the triangle and falls back to the plain rectangle, while the ellipse
    // below is kept.
    QCOMPARE(LayerPainter::cameraShapePath(camera, rect), LayerPainter::shapePath(ShapeType::rectangle, 0, rect));
    camera.shape = ShapeType::ellipse;
    QCOMPARE(LayerPainter::cameraShapePath(camera, rect), LayerPainter::shapePath(ShapeType::ellipse, 0, rect));

    // Without a placeholder the camera's shape is opaque black.
    const Layer layer(QStringLiteral("camera"), CameraContent{ImageFit::fill, ShapeType::rectangle, 0, {}},
                      LayerFrame{0, 0, 40, 30});
    const QImage image = paintLayer(layer, QRectF(0, 0, 40, 30), 1);
    const Premultiplied p = premultipliedAt(image, 20, 15);
    QCOMPARE(p.a, 255);
    // With alpha at 255, a sum of zero can only mean black, so this is a painted pixel and not an
    // empty one.
    QCOMPARE(p.r + p.g + p.b, 0);
    QCOMPARE(inkBounds(image), QRect(0, 0, 40, 30));
}

// Starts an application with GUI support rather than the core one, so a Qt platform plugin has to
// be available where this test runs.
QTEST_MAIN(TestLayerPainter)
#include "tst_layerpainter.moc"
