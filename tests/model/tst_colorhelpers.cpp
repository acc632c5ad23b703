/*
 * Checks both directions between the document's colours and QColor. Fill::gradientStops() has to
 * turn a fill's stop list into locations and QColors sorted by location, and RGBA::fromColor() has
 * to turn a picked QColor into four doubles. Each slot ending in _data fills the table for the
 * slot of the same name, which fetches its columns by name and runs once per row. The tests share
 * nothing but the colour constants, so they do not depend on each other's order.
 */
#include "Quorvel/model/Fill.h"
#include "Quorvel/model/RGBA.h"

#include <QtTest>

using namespace quorvel;

// The colour editors' side of the document colours: gradient stops as the
// previews draw them, and picked colours stored back.
class TestColorHelpers : public QObject {
    Q_OBJECT
private slots:
    void gradientStopsOrderAndKeepLocations_data();
    void gradientStopsOrderAndKeepLocations();
    void gradientStopsIgnoreKindColourAndAngle();
    void pickedColourIsStoredInSrgb_data();
    void pickedColourIsStoredInSrgb();
    void readAndWriteRoundTrip();
};

namespace {
// Gives each stop a fresh random id, so two stops made from the same arguments still differ. The
// tests below look at location and colour only.
GradientStop stopAt(double location, RGBA color)
{
    return GradientStop{QUuid::createUuid(), color, location};
}
const RGBA red{1, 0, 0, 1};
const RGBA green{0, 1, 0, 1};
// The alpha of 0.5 makes a lost alpha channel show up in the colour comparisons; the other two
// colours are opaque.
const RGBA blue{0, 0, 1, 0.5};
} // namespace

void TestColorHelpers::gradientStopsOrderAndKeepLocations_data()
{
    QTest::addColumn<QList<GradientStop>>("stops");
    QTest::addColumn<QList<double>>("locations");
    QTest::addColumn<QList<QColor>>("colors");
    // Locations 1.0, 0.0, 0.5 come out as 0.0, 0.5, 1.0, and each colour has to move with its
    // location: green, blue, red.
    QTest::newRow("sorted by location") << QList<GradientStop>{stopAt(1.0, red), stopAt(0.0, green), stopAt(0.5, blue)}
                                        << QList<double>{0.0, 0.5, 1.0}
                                        << QList<QColor>{green.qColor(), blue.qColor(), red.qColor()};
    // A hard edge: two stops at one location both survive, in list order.
    QTest::newRow("equal locations keep order")
        << QList<GradientStop>{stopAt(0.5, red), stopAt(0.0, green), stopAt(0.5, blue)} << QList<double>{0.0, 0.5, 0.5}
        << QList<QColor>{green.qColor(), red.qColor(), blue.qColor()};
    // Sorting applies but clamping does not: 1.3 and -0.2 keep their values and only swap places.
    QTest::newRow("outside 0…1 passed on") << QList<GradientStop>{stopAt(1.3, red), stopAt(-0.2, green)}
                                           << QList<double>{-0.2, 1.3} << QList<QColor>{green.qColor(), red.qColor()};
    QTest::newRow("no stops") << QList<GradientStop>{} << QList<double>{} << QList<QColor>{};
}

void TestColorHelpers::gradientStopsOrderAndKeepLocations()
{
    QFETCH(QList<GradientStop>, stops);
    QFETCH(QList<double>, locations);
    QFETCH(QList<QColor>, colors);
    Fill fill;
    fill.kind = FillKind::linear;
    fill.stops = stops;
    const ColorStops result = fill.gradientStops();
    // A failed QCOMPARE leaves the function, so the loop below cannot index past the expected
    // lists.
    QCOMPARE(result.size(), locations.size());
    for (qsizetype i = 0; i < result.size(); ++i) {
        QCOMPARE(result[i].location, locations[i]);
        QCOMPARE(result[i].color, colors[i]);
    }
}

void TestColorHelpers::gradientStopsIgnoreKindColourAndAngle()
{
    Fill fill = Fill::linear({red, green}, 45);
    const ColorStops linear = fill.gradientStops();
    // Only the fields beside the stop list change here, so a second reading has to equal the one
    // taken before.
    fill.kind = FillKind::solid;
    fill.color = blue;
    fill.angle = 200;
    QCOMPARE(fill.gradientStops(), linear);
    QCOMPARE(linear.size(), 2);
    QCOMPARE(linear[1].color, green.qColor());
}

void TestColorHelpers::pickedColourIsStoredInSrgb_data()
{
    QTest::addColumn<QColor>("picked");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("g");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("a");
    QTest::newRow("40 % opacity") << QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.4f) << 0.2 << 0.4 << 0.6 << 0.4;
    // An 8-bit channel is divided by 255, so 128 is stored as about 0.50196 and not as 0.5.
    QTest::newRow("opaque picker") << QColor(255, 128, 0) << 1.0 << 128 / 255.0 << 0.0 << 1.0;
    QTest::newRow("hsv converted") << QColor::fromHsvF(1.0f / 3.0f, 1.0f, 1.0f) << 0.0 << 1.0 << 0.0 << 1.0;
    QTest::newRow("cmyk converted") << QColor::fromCmykF(0, 1, 1, 0) << 1.0 << 0.0 << 0.0 << 1.0;
    // A default QColor is invalid and has no channels to convert; the expected fallback is opaque
    // white.
    QTest::newRow("cannot convert: white") << QColor() << 1.0 << 1.0 << 1.0 << 1.0;
    // Extended RGB can hold channels outside 0…1, so 1.2 and -0.1 must come through without
    // clamping.
    QTest::newRow("extended range kept") << QColor::fromRgbF(1.2f, -0.1f, 0.5f, 1.0f).toExtendedRgb() << 1.2 << -0.1
                                         << 0.5 << 1.0;
}

void TestColorHelpers::pickedColourIsStoredInSrgb()
{
    QFETCH(QColor, picked);
    QFETCH(double, r);
    QFETCH(double, g);
    QFETCH(double, b);
    QFETCH(double, a);
    const RGBA stored = RGBA::fromColor(picked);
    // QColor keeps 16 bits a channel: compare closely, not exactly.
    const double tolerance = 1.0 / 4096;
    // QVERIFY2 prints the stored channel on failure, since the bare condition would not show how
    // far off it was.
    QVERIFY2(std::abs(stored.r - r) < tolerance, qPrintable(QString::number(stored.r)));
    QVERIFY2(std::abs(stored.g - g) < tolerance, qPrintable(QString::number(stored.g)));
    QVERIFY2(std::abs(stored.b - b) < tolerance, qPrintable(QString::number(stored.b)));
    QVERIFY2(std::abs(stored.a - a) < tolerance, qPrintable(QString::number(stored.a)));
}

void TestColorHelpers::readAndWriteRoundTrip()
{
    // What a picker reads is stored back unchanged (within QColor's precision).
    const RGBA value{0.25, 0.5, 0.75, 0.4};
    // In 16 bits 0.25 becomes 16384/65535, about 0.250004, which is well inside the 1e-4 allowed
    // below.
    const RGBA back = RGBA::fromColor(value.qColor());
    QVERIFY(std::abs(back.r - value.r) < 1e-4);
    QVERIFY(std::abs(back.g - value.g) < 1e-4);
    QVERIFY(std::abs(back.b - value.b) < 1e-4);
    QVERIFY(std::abs(back.a - value.a) < 1e-4);
}

QTEST_GUILESS_MAIN(TestColorHelpers)
#include "tst_colorhelpers.moc"
