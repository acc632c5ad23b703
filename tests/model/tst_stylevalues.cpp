/*
 * Pins down how the style value types behave as plain values: what stops, colour and visibility a
 * Fill derives, when two values are equal, and how enum values map to text. Each slot with a _data
 * partner runs once for each row of the table that partner fills. Stop ids run through several
 * tests, because they take part in equality and so decide whether two fills that look alike are
 * the same. Beyond shared constants such as Fill::none(), the tests hold no common state.
 */
#include "Quorvel/model/BoxStyle.h"
#include "Quorvel/model/Fill.h"
#include "Quorvel/model/ShadowStyle.h"
#include "Quorvel/model/TextStyle.h"

#include <QtConcurrent>
#include <QtTest>

#include <limits>

using namespace quorvel;

class TestStyleValues : public QObject {
    Q_OBJECT
private slots:
    void linearStopsAndColour_data();
    void linearStopsAndColour();
    void isVisible_data();
    void isVisible();
    void solidFillFadesItsOwnColour();
    void fillIdentityFollowsStopIds();
    void sharedConstantsAreMadeOnce();
    void equalityAndHashAgreeOnSignedZeroAndNaN();
    void sortByLocationIsStable();
    void enumRawValuesRoundTrip();
    void outOfRangeComponentsPassThrough();
};

void TestStyleValues::linearStopsAndColour_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<double>>("locations");
    QTest::newRow("none") << 0 << QList<double>{};
    // A single stop has no span to divide, since i / (n − 1) would be 0 / 0; it must land on 0.0
    // instead of NaN.
    QTest::newRow("one") << 1 << QList<double>{0.0};
    QTest::newRow("two") << 2 << QList<double>{0.0, 1.0};
    QTest::newRow("three") << 3 << QList<double>{0.0, 0.5, 1.0};
    QTest::newRow("four") << 4 << QList<double>{0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
}

void TestStyleValues::linearStopsAndColour()
{
    QFETCH(int, count);
    QFETCH(QList<double>, locations);
    QList<RGBA> colors;
    // Only red depends on i, so stops in the wrong order would show up in the colour comparison
    // below.
    for (int i = 0; i < count; ++i)
        colors << RGBA{0.1 * i, 0.2, 0.3, 1};
    const Fill fill = Fill::linear(colors, 30);
    QCOMPARE(fill.kind, FillKind::linear);
    QCOMPARE(fill.angle, 30.0);
    QCOMPARE(fill.stops.size(), qsizetype(count));
    for (int i = 0; i < count; ++i) {
        QCOMPARE(fill.stops[i].location, locations[i]); // bit-exact i / (n − 1)
        QCOMPARE(fill.stops[i].color, colors[i]);
    }
    // The fill's own colour repeats the first stop's, and falls back to opaque white when there is
    // none. That fallback doesn't make an empty gradient visible.
    QCOMPARE(fill.color, (count ? colors.first() : RGBA{1, 1, 1, 1}));
    QCOMPARE(fill.isVisible(), count > 0);
}

void TestStyleValues::isVisible_data()
{
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<bool>("visible");
    const double nan = std::numeric_limits<double>::quiet_NaN();

    Fill clearOpaque = Fill::none();
    QTest::newRow("clear with opaque colour") << clearOpaque << false;
    QTest::newRow("solid alpha 0") << Fill::solid(RGBA{1, 0, 0, 0}) << false;
    // A solid fill is judged by its own colour alone: clearing both stops leaves it visible at
    // alpha 0.5. The next row is the reverse, a gradient judged by its stops while its opaque
    // colour is ignored.
    Fill solidClearStops = Fill::solid(RGBA{1, 0, 0, 0.5});
    for (auto &stop : solidClearStops.stops)
        stop.color.a = 0;
    QTest::newRow("solid, clear stops, colour alpha > 0") << solidClearStops << true;
    Fill gradientClear = Fill::linear({RGBA{1, 0, 0, 0}, RGBA{0, 1, 0, 0}}, 0);
    gradientClear.color = RGBA{1, 1, 1, 1};
    QTest::newRow("gradient, all stops clear, opaque colour") << gradientClear << false;
    Fill radialFaint = Fill::linear({RGBA{1, 0, 0, 0.01}}, 0);
    radialFaint.kind = FillKind::radial;
    QTest::newRow("radial, one stop alpha 0.01") << radialFaint << true;
    QTest::newRow("gradient without stops") << Fill::linear({}, 0) << false;
    // NaN alpha has to count as invisible, for the fill's colour and for a stop's colour alike.
    QTest::newRow("solid NaN alpha") << Fill::solid(RGBA{1, 1, 1, nan}) << false;
    QTest::newRow("gradient NaN alpha") << Fill::linear({RGBA{1, 1, 1, nan}}, 0) << false;
}

void TestStyleValues::isVisible()
{
    QFETCH(Fill, fill);
    QFETCH(bool, visible);
    QCOMPARE(fill.isVisible(), visible);
}

void TestStyleValues::solidFillFadesItsOwnColour()
{
    const Fill fill = Fill::solid(RGBA{0.2, 0.4, 0.6, 0.8});
    QCOMPARE(fill.kind, FillKind::solid);
    // Even a solid fill carries two stops, its colour at 0 and the same colour with alpha 0 at 1.
    QCOMPARE(fill.stops.size(), 2);
    QCOMPARE(fill.stops[0].color, (RGBA{0.2, 0.4, 0.6, 0.8}));
    QCOMPARE(fill.stops[0].location, 0.0);
    QCOMPARE(fill.stops[1].color, (RGBA{0.2, 0.4, 0.6, 0}));
    QCOMPARE(fill.stops[1].location, 1.0);
    QVERIFY(fill.stops[0].id != fill.stops[1].id);
    QCOMPARE(fill.angle, 0.0);
}

void TestStyleValues::fillIdentityFollowsStopIds()
{
    const QList<RGBA> colors{RGBA{1, 0, 0, 1}, RGBA{0, 0, 1, 1}};
    const Fill a = Fill::linear(colors, 45);
    const Fill b = Fill::linear(colors, 45);
    // Same colours and angle, yet unequal: each call gives its stops new ids. Only a copy keeps
    // the ids and so stays equal, with an equal hash.
    QVERIFY(a != b);
    const Fill copy = a;
    QCOMPARE(copy, a);
    QCOMPARE(hashValue(copy), hashValue(a));
    // Two default text styles are made separately, so their fills differ.
    QVERIFY(TextStyle{} != TextStyle{});
    const TextStyle style;
    QCOMPARE(TextStyle(style), style);
}

void TestStyleValues::sharedConstantsAreMadeOnce()
{
    // First use from many threads at once must still give one value.
    const QList<int> threads{0, 1, 2, 3, 4, 5, 6, 7};
    // Runs none() from pool threads and compares each result with the first, so a constant made
    // twice with differing contents would be noticed.
    const QList<Fill> nones = QtConcurrent::blockingMapped(threads, [](int) { return Fill::none(); });
    for (const Fill &fill : nones)
        QCOMPARE(fill, nones.first());
    QCOMPARE(Fill::none().kind, FillKind::clear);
    QVERIFY(!Fill::none().isVisible());
    QCOMPARE(BoxStyle{}.fill, Fill::none());
    QCOMPARE(BoxStyle{}, BoxStyle{});

    // Compares addresses, so the gradient must be returned by reference to one lasting object.
    QCOMPARE(&Fill::defaultGradient(), &Fill::defaultGradient());
    QCOMPARE(Fill::defaultGradient().angle, 45.0);
    QCOMPARE(Fill::defaultGradient().stops[0].color, (RGBA{0.10, 0.36, 0.98, 1}));
    QCOMPARE(Fill::defaultGradient().stops[1].color, (RGBA{0.48, 0.22, 0.93, 1}));
}

void TestStyleValues::equalityAndHashAgreeOnSignedZeroAndNaN()
{
    const RGBA positive{0.0, 0.5, 0.5, 1};
    const RGBA negative{-0.0, 0.5, 0.5, 1};
    QCOMPARE(positive, negative);
    // 0.0 and -0.0 are equal but differ in their sign bit. A hash over the raw bits would break
    // the rule that equal values hash alike.
    QCOMPARE(hashValue(positive), hashValue(negative));

    ShadowStyle a, b;
    b.offsetX = -0.0;
    QCOMPARE(a, b);
    QCOMPARE(hashValue(a), hashValue(b));

    const RGBA nan{std::numeric_limits<double>::quiet_NaN(), 0, 0, 1};
    QVERIFY(!(nan == nan));
}

void TestStyleValues::sortByLocationIsStable()
{
    Fill fill = Fill::linear({RGBA{1, 0, 0, 1}, RGBA{0, 1, 0, 1}, RGBA{0, 0, 1, 1}}, 0);
    fill.stops[0].location = 0.8;
    fill.stops[1].location = 0.2;
    fill.stops[2].location = 0.8;
    // Locations 0.8, 0.2, 0.8 must give the order 1, 0, 2: the two stops at 0.8 keep their
    // relative order.
    const QList<GradientStop> sorted = GradientStop::sortByLocation(fill.stops);
    QCOMPARE(sorted[0].id, fill.stops[1].id);
    QCOMPARE(sorted[1].id, fill.stops[0].id);
    QCOMPARE(sorted[2].id, fill.stops[2].id);
}

void TestStyleValues::enumRawValuesRoundTrip()
{
    QCOMPARE(rawValue(ShapeType::roundedRectangle), QStringLiteral("roundedRectangle"));
    QCOMPARE(fromRawValue<FillKind>(QStringLiteral("radial")), std::optional(FillKind::radial));
    // Raw values are case-sensitive, and an unknown text gives an empty optional, not a default
    // case.
    QCOMPARE(fromRawValue<TextAlign>(QStringLiteral("Center")), std::nullopt);
    const auto fits = allCases<ImageFit>();
    QCOMPARE(fits.size(), size_t(3));
    QCOMPARE(rawValue(fits[2]), QStringLiteral("stretch"));
    for (auto kind : allCases<BackgroundKind>())
        QCOMPARE(fromRawValue<BackgroundKind>(rawValue(kind)), std::optional(kind));
}

void TestStyleValues::outOfRangeComponentsPassThrough()
{
    const Fill fill = Fill::solid(RGBA{-0.2, 1.5, 0.5, 2});
    QCOMPARE(fill.color, (RGBA{-0.2, 1.5, 0.5, 2}));
    QCOMPARE(fill.stops[1].color, (RGBA{-0.2, 1.5, 0.5, 0}));
    const QColor color = RGBA{-0.2, 1.5, 0.5, 2}.qColor();
    QVERIFY(color.isValid());
    // The stored components stay out of range; clamping happens only on the way to QColor, where
    // alpha 2 becomes 1.
    QCOMPARE(color.alphaF(), 1.0f);
    QVERIFY((RGBA{0, 0, 0, std::numeric_limits<double>::quiet_NaN()}.qColor().isValid()));
}

QTEST_GUILESS_MAIN(TestStyleValues)
#include "tst_stylevalues.moc"
