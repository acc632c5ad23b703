/*
 * Checks the arithmetic that places OBS scene items, without files or a window.
 * OBSReader::transform turns an item's JSON and its source size into a matrix, or into nothing
 * when no area is left; OBSReader::geometry then combines that matrix with a parent's and gives
 * centre, size, rotation, crop and whether the item is mirrored. The tables pair JSON with figures
 * worked out by hand, and the group tests pass one item's matrix as the parent of another. The
 * last tests build placed items directly and check the canvas size guessed from them.
 */
#include "Quorvel/importer/OBSReader.h"

#include <QJsonDocument>
#include <QTest>

#include <cmath>

using namespace quorvel;

// Lets the optionals serve as test columns, where an empty one stands for no crop or no canvas.
Q_DECLARE_METATYPE(std::optional<QRectF>)
Q_DECLARE_METATYPE(std::optional<QSizeF>)

namespace {

// Text that does not parse gives an empty object, which reads as an item with defaults throughout.
// A typo in a row therefore shows up as wrong figures, not as a parse error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// The tolerance is absolute because many expected values are 0, where a relative one would leave
// no room for the rounding of a rotation. A NaN on either side compares as false, so it fails the
// check.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

// The position is the item's middle, not its corner: centre (1900, 1050) with size 200×100 reaches
// x 2000 and y 1100. Fields not set here keep PackItem's defaults.
PackItem item(QPointF center, QSizeF size, double rotation = 0)
{
    PackItem value;
    value.center = center;
    value.size = size;
    value.rotation = rotation;
    return value;
}

} // namespace

class TestOBSGeometry : public QObject {
    Q_OBJECT

private slots:
    // Alignment is a sum of bits: 1 left, 2 right, 4 top, 8 bottom. An axis with neither bit is
    // centred, so 0 is the middle and 10 is bottom right. It names the point of the item that lies
    // at "pos".
    void transform_data()
    {
        QTest::addColumn<QByteArray>("itemJSON");
        QTest::addColumn<QSizeF>("source");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QPointF>("center");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<std::optional<QRectF>>("crop");

        // The two sides differ, so a mix-up of width and height shows in the results.
        const QSizeF source(200, 100);
        const std::optional<QRectF> noCrop;
        // Without "align" the top left corner lies at "pos": 10 + 200/2 = 110 and 20 + 100/2 = 70.
        QTest::newRow("top left by default") << QByteArray(R"({"pos":{"x":10,"y":20}})") << source << true
                                             << QPointF(110, 70) << QSizeF(200, 100) << 0.0 << noCrop;
        QTest::newRow("align 0 centres") << QByteArray(R"({"pos":{"x":10,"y":20},"align":0})") << source << true
                                         << QPointF(10, 20) << QSizeF(200, 100) << 0.0 << noCrop;
        // The bottom right corner is at (10, 20), so the centre is at 10 − 100 = −90 and 20 − 50 =
        // −30.
        QTest::newRow("align 10 right and bottom") << QByteArray(R"({"pos":{"x":10,"y":20},"align":10})") << source
                                                   << true << QPointF(-90, -30) << QSizeF(200, 100) << 0.0 << noCrop;
        // 15 sets all four bits; the result equals that of 5, left and top.
        QTest::newRow("left wins over right, top over bottom")
            << QByteArray(R"({"pos":{"x":10,"y":20},"align":15})") << source << true << QPointF(110, 70)
            << QSizeF(200, 100) << 0.0 << noCrop;
        // The item turns about "pos", not about its centre. The centre's offset (100, 50) becomes
        // (−50, 100) by a clockwise quarter turn with y down, giving (50, 200). The size is that
        // before the turn.
        QTest::newRow("rotated a quarter") << QByteArray(R"({"pos":{"x":100,"y":100},"rot":90})") << source << true
                                           << QPointF(50, 200) << QSizeF(200, 100) << 90.0 << noCrop;
        QTest::newRow("scale 2") << QByteArray(R"({"pos":{"x":10,"y":20},"scale":{"x":2,"y":1}})") << source << true
                                 << QPointF(210, 70) << QSizeF(400, 100) << 0.0 << noCrop;
        // What is left after the crop starts at "pos", so the centre is 180/2 = 90. The crop
        // rectangle is in the source's own pixels, hence its x of 20.
        QTest::newRow("crop left on a picture")
            << QByteArray(R"({"crop_left":20})") << source << true << QPointF(90, 50) << QSizeF(180, 100) << 0.0
            << std::optional(QRectF(20, 0, 180, 100));
        // Place and size shrink as for a picture; only the crop rectangle is withheld.
        QTest::newRow("crop left on a text keeps no crop") << QByteArray(R"({"crop_left":20})") << source << false
                                                           << QPointF(90, 50) << QSizeF(180, 100) << 0.0 << noCrop;
        // The smaller ratio counts: min(400/200, 400/100) = 2 gives 400×200. Without
        // "bounds_align" the result is centred in the box, whose own top left lies at "pos".
        QTest::newRow("bounds 2 scale inner") << QByteArray(R"({"bounds_type":2,"bounds":{"x":400,"y":400}})") << source
                                              << true << QPointF(200, 200) << QSizeF(400, 200) << 0.0 << noCrop;
        // The larger ratio, 4, covers the box: 800×400 sticks out 200 at the left and at the
        // right. The overhang is not cropped.
        QTest::newRow("bounds 3 scale outer") << QByteArray(R"({"bounds_type":3,"bounds":{"x":400,"y":400}})") << source
                                              << true << QPointF(200, 200) << QSizeF(800, 400) << 0.0 << noCrop;
        // Only the width decides: 400/200 = 2, whatever height results.
        QTest::newRow("bounds 4 to width") << QByteArray(R"({"bounds_type":4,"bounds":{"x":400,"y":400}})") << source
                                           << true << QPointF(200, 200) << QSizeF(400, 200) << 0.0 << noCrop;
        // Only the height decides: 400/100 = 4, even though 800 is wider than the box.
        QTest::newRow("bounds 5 to height") << QByteArray(R"({"bounds_type":5,"bounds":{"x":400,"y":400}})") << source
                                            << true << QPointF(200, 200) << QSizeF(800, 400) << 0.0 << noCrop;
        // Fitting would give a scale of 2, but type 6 stops at 1.
        QTest::newRow("bounds 6 never scales up")
            << QByteArray(R"({"bounds_type":6,"bounds":{"x":400,"y":400}})") << source << true << QPointF(200, 200)
            << QSizeF(200, 100) << 0.0 << noCrop;
        // min(100/200, 100/100) = 0.5 is below 1 and is used as it is.
        QTest::newRow("bounds 6 scales down") << QByteArray(R"({"bounds_type":6,"bounds":{"x":100,"y":100}})") << source
                                              << true << QPointF(50, 50) << QSizeF(100, 50) << 0.0 << noCrop;
        // Each axis has its own scale, 2 across and 4 down, so proportions are lost.
        QTest::newRow("bounds 7 stretches") << QByteArray(R"({"bounds_type":7,"bounds":{"x":400,"y":400}})") << source
                                            << true << QPointF(200, 200) << QSizeF(400, 400) << 0.0 << noCrop;
        // "bounds_align" places the picture within the box by the same bits as "align": at the
        // top, its centre is at 200/2 = 100.
        QTest::newRow("bounds aligned left top")
            << QByteArray(R"({"bounds_type":2,"bounds":{"x":400,"y":400},"bounds_align":5})") << source << true
            << QPointF(200, 100) << QSizeF(400, 200) << 0.0 << noCrop;
        // 8 has no horizontal bit, so x stays centred at 200 while y is 400 − 200/2 = 300.
        QTest::newRow("bounds aligned bottom")
            << QByteArray(R"({"bounds_type":2,"bounds":{"x":400,"y":400},"bounds_align":8})") << source << true
            << QPointF(200, 300) << QSizeF(400, 200) << 0.0 << noCrop;
        // A missing box must not count as 0×0, which would shrink the item to nothing.
        QTest::newRow("bounds missing keep the cropped size") << QByteArray(R"({"bounds_type":1})") << source << true
                                                              << QPointF(100, 50) << QSizeF(200, 100) << 0.0 << noCrop;
        // The "0" has to be read as a number: if it fell back to the default alignment, the centre
        // would be at 110,70.
        QTest::newRow("numbers as strings") << QByteArray(R"({"pos":{"x":"10","y":"20"},"align":"0"})") << source
                                            << true << QPointF(10, 20) << QSizeF(200, 100) << 0.0 << noCrop;
        QTest::newRow("pos not an object") << QByteArray(R"({"pos":[5,5]})") << source << true << QPointF(100, 50)
                                           << QSizeF(200, 100) << 0.0 << noCrop;
        // Values that cannot be whole numbers take the key's default.
        QTest::newRow("nan align") << QByteArray(R"({"pos":{"x":10,"y":20},"align":"nan"})") << source << true
                                   << QPointF(110, 70) << QSizeF(200, 100) << 0.0 << noCrop;
        // Converting a double this large to int is undefined in C++, so the range has to be
        // checked first.
        QTest::newRow("1e300 align") << QByteArray(R"({"pos":{"x":10,"y":20},"align":1e300})") << source << true
                                     << QPointF(110, 70) << QSizeF(200, 100) << 0.0 << noCrop;
        // The default type is no bounding box, so the box given beside it has no effect.
        QTest::newRow("nan bounds type") << QByteArray(R"({"bounds_type":"nan","bounds":{"x":400,"y":400}})") << source
                                         << true << QPointF(100, 50) << QSizeF(200, 100) << 0.0 << noCrop;
        QTest::newRow("1e300 bounds type") << QByteArray(R"({"bounds_type":1e300,"bounds":{"x":400,"y":400}})")
                                           << source << true << QPointF(100, 50) << QSizeF(200, 100) << 0.0 << noCrop;
        // The default here is centred, unlike that of "align", which is top left.
        QTest::newRow("1e300 bounds align")
            << QByteArray(R"({"bounds_type":2,"bounds":{"x":400,"y":400},"bounds_align":-1e300})") << source << true
            << QPointF(200, 200) << QSizeF(400, 200) << 0.0 << noCrop;
        QTest::newRow("nan rotation") << QByteArray(R"({"rot":"nan"})") << source << true << QPointF(100, 50)
                                      << QSizeF(200, 100) << 0.0 << noCrop;
    }

    void transform()
    {
        QFETCH(QByteArray, itemJSON);
        QFETCH(QSizeF, source);
        QFETCH(bool, picture);
        QFETCH(QPointF, center);
        QFETCH(QSizeF, size);
        QFETCH(double, rotation);
        QFETCH(std::optional<QRectF>, crop);

        const auto transform = OBSReader::transform(object(itemJSON.constData()), source);
        // Ends the row before an empty optional is dereferenced below.
        QVERIFY(transform);
        // The identity as parent means that the item lies directly in the scene.
        const auto geometry = OBSReader::geometry(*transform, QTransform(), source, picture);
        QVERIFY2(near(geometry.center.x(), center.x()) && near(geometry.center.y(), center.y()),
                 qPrintable(QStringLiteral("centre %1, %2").arg(geometry.center.x()).arg(geometry.center.y())));
        QVERIFY2(near(geometry.size.width(), size.width()) && near(geometry.size.height(), size.height()),
                 qPrintable(QStringLiteral("size %1 × %2").arg(geometry.size.width()).arg(geometry.size.height())));
        QVERIFY2(near(geometry.rotation, rotation), qPrintable(QString::number(geometry.rotation)));
        QCOMPARE(geometry.crop, crop);
    }

    // A negative scale flips an item about its position, as OBS draws it: the
    // picture extends the other way from its alignment point; inside a
    // bounding box it stays where the box puts it. Flipping both ways is a
    // half turn, not a mirror.
    void mirrored_data()
    {
        QTest::addColumn<QByteArray>("itemJSON");
        QTest::addColumn<QTransform>("parent");
        QTest::addColumn<QPointF>("center");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<bool>("mirrored");

        // A 400 × 100 picture at (600, 200); unmirrored with top-left
        // alignment it spans x 600 to 1000.
        const QTransform none;
        // Leaves the object open for more fields, so the text passed in has to begin with a comma;
        // the closing brace is added here.
        const auto at = [](const char *more) { return QByteArray(R"({"pos":{"x":600,"y":200})") + more + "}"; };
        QTest::newRow("top left, flipped left to right: x 200 to 600")
            << at(R"(,"scale":{"x":-1,"y":1})") << none << QPointF(400, 250) << QSizeF(400, 100) << 0.0 << true;
        // The scaled width of 800 extends left from x 600 to −200, with its middle at 200.
        QTest::newRow("twice as wide, flipped")
            << at(R"(,"scale":{"x":-2,"y":1})") << none << QPointF(200, 250) << QSizeF(800, 100) << 0.0 << true;
        QTest::newRow("centred, flipped: stays centred") << at(R"(,"scale":{"x":-1,"y":1},"align":0)") << none
                                                         << QPointF(600, 200) << QSizeF(400, 100) << 0.0 << true;
        // Align 6 is right and top. Unflipped the picture would span x 200 to 600; the flip swings
        // it over to the other side of 600.
        QTest::newRow("top right, flipped: x 600 to 1000") << at(R"(,"scale":{"x":-1,"y":1},"align":6)") << none
                                                           << QPointF(800, 250) << QSizeF(400, 100) << 0.0 << true;
        // Align 9 is left and bottom, so unflipped it spans y 100 to 200. Rotation stays 0 as for
        // a sideways flip: the mirrored flag does not tell which axis was flipped.
        QTest::newRow("bottom left, flipped upside down: y 200 to 300")
            << at(R"(,"scale":{"x":1,"y":-1},"align":9)") << none << QPointF(800, 250) << QSizeF(400, 100) << 0.0
            << true;
        QTest::newRow("centre left, flipped upside down: stays centred in y")
            << at(R"(,"scale":{"x":1,"y":-1},"align":1)") << none << QPointF(800, 200) << QSizeF(400, 100) << 0.0
            << true;
        // Two flips cancel as a mirror and leave a rotation of 180. The bottom right corner stays
        // at (600, 200), so the picture spans x 600 to 1000 and y 200 to 300.
        QTest::newRow("bottom right, flipped both ways: a half turn")
            << at(R"(,"scale":{"x":-1,"y":-1},"align":10)") << none << QPointF(800, 250) << QSizeF(400, 100) << 180.0
            << false;
        // After scaling, the centre is at (−400, 50) from "pos"; the quarter turn makes that (−50,
        // −400), and adding (600, 200) gives (550, −200).
        QTest::newRow("flipped and turned a quarter, shown upright turned a quarter")
            << at(R"(,"scale":{"x":-2,"y":1},"rot":90)") << none << QPointF(550, -200) << QSizeF(800, 100) << 90.0
            << true;
        // The box alone sets the size, min(800/400, 800/100) = 2; of the scale only the sign
        // matters, for the mirror flag.
        QTest::newRow("flipped inside a bounding box: stays in the box")
            << QByteArray(R"({"scale":{"x":-1,"y":1},"bounds_type":2,"bounds":{"x":800,"y":800}})") << none
            << QPointF(400, 400) << QSizeF(800, 200) << 0.0 << true;
        // The picture fills the whole box, so its alignment to the left moves nothing.
        QTest::newRow("flipped, stretched to a box at its left")
            << QByteArray(R"({"scale":{"x":-1,"y":1},"bounds_type":1,"bounds":{"x":300,"y":300},"bounds_align":1})")
            << none << QPointF(150, 150) << QSizeF(300, 300) << 0.0 << true;
        // The parent maps x to 1000 − x. The item's centre at 100 + 200 = 300 therefore lands at
        // 700.
        QTest::newRow("in a group flipped about x 1000")
            << QByteArray(R"({"pos":{"x":100,"y":0}})") << QTransform(-1, 0, 0, 1, 1000, 0) << QPointF(700, 50)
            << QSizeF(400, 100) << 0.0 << true;
        // Right-aligned and flipped, the item spans x 100 to 500 in the group, again with its
        // centre at 300; the group's flip undoes the item's own.
        QTest::newRow("flipped twice, in a flipped group: not mirrored")
            << QByteArray(R"({"pos":{"x":100,"y":0},"scale":{"x":-1,"y":1},"align":6})")
            << QTransform(-1, 0, 0, 1, 1000, 0) << QPointF(700, 50) << QSizeF(400, 100) << 0.0 << false;
    }

    void mirrored()
    {
        QFETCH(QByteArray, itemJSON);
        QFETCH(QTransform, parent);
        QFETCH(QPointF, center);
        QFETCH(QSizeF, size);
        QFETCH(double, rotation);
        QFETCH(bool, mirrored);

        const QSizeF source(400, 100);
        const auto transform = OBSReader::transform(object(itemJSON.constData()), source);
        QVERIFY(transform);
        const auto geometry = OBSReader::geometry(*transform, parent, source, true);
        QVERIFY2(near(geometry.center.x(), center.x()) && near(geometry.center.y(), center.y()),
                 qPrintable(QStringLiteral("centre %1, %2")
                                .arg(QString::number(geometry.center.x()), QString::number(geometry.center.y()))));
        QVERIFY(near(geometry.size.width(), size.width()) && near(geometry.size.height(), size.height()));
        // Compares angles modulo 360, so −180 passes for 180; a half turn may come out as either.
        QVERIFY2(near(std::remainder(geometry.rotation - rotation, 360), 0),
                 qPrintable(QString::number(geometry.rotation)));
        QCOMPARE(geometry.mirrored, mirrored);
        // A picture that is not cropped has no crop at all, rather than a rectangle of its full
        // size.
        QCOMPARE(geometry.crop, std::nullopt);
    }

    void cropThatLeavesNothing_data()
    {
        QTest::addColumn<QByteArray>("itemJSON");
        // 100 − 50 − 50 = 0: a width of exactly nothing already counts as empty.
        QTest::newRow("left and right meet") << QByteArray(R"({"crop_left":50,"crop_right":50})");
        QTest::newRow("past the bottom") << QByteArray(R"({"crop_top":60,"crop_bottom":60})");
        // The sum of the two exceeds the largest double and becomes infinite; that too must end in
        // no transform.
        QTest::newRow("vast crops") << QByteArray(R"({"crop_left":1e308,"crop_right":1e308})");
    }

    void cropThatLeavesNothing()
    {
        QFETCH(QByteArray, itemJSON);
        QCOMPARE(OBSReader::transform(object(itemJSON.constData()), QSizeF(100, 100)).has_value(), false);
    }

    // One side of 0 is enough, even with default settings and a height of 100.
    void emptySourceHasNoTransform() { QVERIFY(!OBSReader::transform(QJsonObject(), QSizeF(0, 100))); }

    void parentMovesItsItems()
    {
        const auto group = OBSReader::transform(object(R"({"pos":{"x":100,"y":0}})"), QSizeF(400, 200));
        const auto inner = OBSReader::transform(object(R"({"pos":{"x":0,"y":0}})"), QSizeF(200, 100));
        QVERIFY(group && inner);
        const auto alone = OBSReader::geometry(*inner, QTransform(), QSizeF(200, 100), false);
        // The same inner transform is used twice with different parents, so any difference comes
        // from the group's matrix alone.
        const auto grouped = OBSReader::geometry(*inner, group->matrix, QSizeF(200, 100), false);
        QCOMPARE(grouped.center, alone.center + QPointF(100, 0));
        QCOMPARE(grouped.size, alone.size);
    }

    void rotatedParentTurnsItsItems()
    {
        // The matrix maps the group's own coordinates, counted from its top left. Being centred on
        // (0, 0), it takes the group's middle (100, 50) to the origin; the item's centre is (150,
        // 50) in those coordinates.
        const auto group = OBSReader::transform(object(R"({"rot":90,"align":0})"), QSizeF(200, 100));
        const auto inner = OBSReader::transform(object(R"({"pos":{"x":100,"y":0}})"), QSizeF(100, 100));
        QVERIFY(group && inner);
        const auto geometry = OBSReader::geometry(*inner, group->matrix, QSizeF(100, 100), false);
        // The group's centre sits at the origin. The item's centre lies 50 to
        // the right of the group's centre; a quarter turn clockwise (y down)
        // carries it 50 below.
        QVERIFY2(near(geometry.center.x(), 0) && near(geometry.center.y(), 50),
                 qPrintable(QStringLiteral("%1, %2").arg(geometry.center.x()).arg(geometry.center.y())));
        QVERIFY(near(geometry.rotation, 90));
        QVERIFY(near(geometry.size.width(), 100) && near(geometry.size.height(), 100));
    }

    // An unturned item that fills a known frame decides first, wherever it stands in the list.
    // Otherwise the farthest right and bottom edges pick the smallest of 1920×1080, 2560×1440 and
    // 3840×2160 that holds them with 5% to spare; if none does, 1920×1080 is the answer.
    void canvasGuess_data()
    {
        QTest::addColumn<QList<PackItem>>("items");
        QTest::addColumn<QSizeF>("canvas");

        QTest::newRow("no items") << QList<PackItem>() << QSizeF(1920, 1080);
        QTest::newRow("full-frame 4K picture first")
            << QList<PackItem>{item({1920, 1080}, {3840, 2160}), item({100, 100}, {50, 50})} << QSizeF(3840, 2160);
        QTest::newRow("full-frame 720p item") << QList<PackItem>{item({640, 360}, {1280, 720})} << QSizeF(1280, 720);
        // The tolerance applies to centre and size, not to the edges: the centre is off by 1.5 and
        // the size by 1.9, while the left edge lies at 2.45.
        QTest::newRow("full frame within two pixels")
            << QList<PackItem>{item({1921.5, 1078.5}, {3838.1, 2161.9})} << QSizeF(3840, 2160);
        QTest::newRow("a turned full frame does not count")
            << QList<PackItem>{item({640, 360}, {1280, 720}, 0.5)} << QSizeF(1920, 1080);
        // Half a degree widens the extents: the right edge moves to about 3849, still below 3840 ×
        // 1.05 = 4032.
        QTest::newRow("a turned 4K frame is measured by its extents")
            << QList<PackItem>{item({1920, 1080}, {3840, 2160}, 0.5)} << QSizeF(3840, 2160);
        QTest::newRow("a later full frame still counts")
            << QList<PackItem>{item({100, 100}, {50, 50}), item({1280, 720}, {2560, 1440})} << QSizeF(2560, 1440);
        QTest::newRow("extents 2000 × 1100") << QList<PackItem>{item({1900, 1050}, {200, 100})} << QSizeF(1920, 1080);
        QTest::newRow("extents 2100") << QList<PackItem>{item({2000, 500}, {200, 100})} << QSizeF(2560, 1440);
        // 1916 + 100 = 2016 = 1920 × 1.05, and 1084 + 50 = 1134 = 1080 × 1.05: the limit itself
        // still fits.
        QTest::newRow("extents 2016 × 1134 exactly")
            << QList<PackItem>{item({1916, 1084}, {200, 100})} << QSizeF(1920, 1080);
        QTest::newRow("extents 4000") << QList<PackItem>{item({3900, 500}, {200, 100})} << QSizeF(3840, 2160);
        // 4900 + 100 = 5000 is past 4032, so the default is used and not the largest size.
        QTest::newRow("extents 5000") << QList<PackItem>{item({4900, 500}, {200, 100})} << QSizeF(1920, 1080);
        // 1280×720 is given only by an item that fills it, never by extents.
        QTest::newRow("small items never give 720p")
            << QList<PackItem>{item({100, 100}, {50, 50})} << QSizeF(1920, 1080);
        // The NaN item must not spoil the maximum: the second one still counts with 2000 + 100 =
        // 2100.
        QTest::newRow("a value that is not a number is passed over")
            << QList<PackItem>{item({qQNaN(), 500}, {200, 100}), item({2000, 500}, {200, 100})} << QSizeF(2560, 1440);
    }

    void canvasGuess()
    {
        QFETCH(QList<PackItem>, items);
        QFETCH(QSizeF, canvas);
        // Items count across scenes in order; split them over two scenes.
        PackScene first, second;
        for (qsizetype i = 0; i < items.size(); ++i)
            (i == 0 ? first : second).items << items[i];
        QCOMPARE(OBSReader::guessCanvas({first, second}), canvas);
    }

    void canvasGuessOfNoScenes() { QCOMPARE(OBSReader::guessCanvas({}), QSizeF(1920, 1080)); }

    // Second canvases may also be upright, and where the main guess falls back on 1920×1080 this
    // one returns nothing, which lets the reader leave the scene out.
    void secondCanvasGuess_data()
    {
        QTest::addColumn<QList<PackItem>>("items");
        QTest::addColumn<std::optional<QSizeF>>("canvas");

        QTest::newRow("a full-frame vertical background")
            << QList<PackItem>{item({540, 960}, {1080, 1920}), item({100, 100}, {50, 50})}
            << std::optional(QSizeF(1080, 1920));
        QTest::newRow("a full-frame 720 × 1280 background")
            << QList<PackItem>{item({360, 640}, {720, 1280})} << std::optional(QSizeF(720, 1280));
        // The items reach 1040 across and 1900 down. 3840×2160 would hold them too, but the
        // smaller upright size goes first.
        QTest::newRow("items reaching y 1900 within x 1080")
            << QList<PackItem>{item({540, 1800}, {1000, 200})} << std::optional(QSizeF(1080, 1920));
        // Extents of 1000 × 550 would fit 1080×1920 as well; the landscape size has precedence.
        QTest::newRow("items within a landscape canvas")
            << QList<PackItem>{item({900, 500}, {200, 100})} << std::optional(QSizeF(1920, 1080));
        // 3000 down is too much for 3840×2160, even with 5% added (2268), so only the upright 4K
        // size holds it.
        QTest::newRow("items reaching y 3000 within x 2000")
            << QList<PackItem>{item({1000, 2900}, {200, 200})} << std::optional(QSizeF(2160, 3840));
        QTest::newRow("items no canvas holds")
            << QList<PackItem>{item({5000, 5000}, {200, 200})} << std::optional<QSizeF>();
    }

    void secondCanvasGuess()
    {
        QFETCH(QList<PackItem>, items);
        QFETCH(std::optional<QSizeF>, canvas);
        PackScene scene;
        scene.items = items;
        QCOMPARE(OBSReader::guessSecondCanvas({scene}), canvas);
    }
};

// A core application is enough here, so the test needs no display.
QTEST_GUILESS_MAIN(TestOBSGeometry)
#include "tst_obsgeometry.moc"
