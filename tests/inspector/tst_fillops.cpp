/*
 * Checks the rules for editing a fill on plain Fill values, without widgets: where a new stop
 * lands and in what colour, what the fade presets write, how stops are reversed and removed, and
 * how locations become labels, slider steps and end points. The editing functions change the fill
 * they are given in place, so the tests keep a copy or known values to compare with. Ids matter
 * throughout: untouched stops keep theirs, and newly made stops must not reuse an old one.
 */
#include "Quorvel/inspector/FillOps.h"

#include <QSet>
#include <QTest>

#include <cmath>

using namespace quorvel;

namespace {

// Green and grey are partly transparent, so a colour copied with its alpha can be told from one
// forced to opaque.
const RGBA red{1, 0, 0, 1};
const RGBA blue{0, 0, 1, 1};
const RGBA green{0, 1, 0, 0.5};
const RGBA grey{0.5, 0.5, 0.5, 0.25};

// Keeps the stops in the order given, neither sorted nor clamped, each with a fresh id. The fill's
// own colour is grey, which no caller passes for a stop, so a result taken from the fill can be
// told from one taken from a stop.
Fill gradient(const QList<std::pair<RGBA, double>> &stops, FillKind kind = FillKind::linear, double angle = 45)
{
    Fill fill;
    fill.kind = kind;
    fill.color = grey;
    fill.angle = angle;
    for (const auto &[colour, location] : stops)
        fill.stops.append(GradientStop{QUuid::createUuid(), colour, location});
    return fill;
}

// Lists the locations in stored order, so comparing the list also shows whether an edit sorted or
// moved stops.
QList<double> locations(const Fill &fill)
{
    QList<double> result;
    for (const GradientStop &stop : fill.stops)
        result.append(stop.location);
    return result;
}

// Takes the colour by value, so the shared constants stay as they are.
RGBA opaque(RGBA colour)
{
    colour.a = 1;
    return colour;
}

} // namespace

// Lets addColumn and QFETCH carry these types in a QVariant. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Fill)
Q_DECLARE_METATYPE(RGBA)

class TestFillOps : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a _data slot with the slot of the same name without the suffix and runs that
    // test once per table row.
    void addStop_data();
    void addStop();
    void addStopKeepsStoredStops();
    void addStopTwiceWithoutStops();
    void baseColour_data();
    void baseColour();
    void presets_data();
    void presets();
    void presetsReadBaseColourBeforeWriting();
    void presetMenu();
    void reverseStops();
    void removeStop();
    void canRemoveStop_data();
    void canRemoveStop();
    void stopLabel_data();
    void stopLabel();
    void linearEndPoints_data();
    void linearEndPoints();
    void sliderScale();
};

// A new stop lands in the middle of the widest gap between neighbours sorted by location and takes
// the colour of the gap's lower end. Fewer than two stops leave no gap: then it lands at 0.5 in
// the base colour.
void TestFillOps::addStop_data()
{
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<double>("location");
    QTest::addColumn<RGBA>("colour");

    // The gaps are 0.2 and 0.8, so the stop goes to (0.2 + 1) / 2 = 0.6. The lower end is green,
    // copied with its alpha of 0.5.
    QTest::newRow("widest gap wins") << gradient({{red, 0}, {green, 0.2}, {blue, 1}}) << 0.6 << green;
    // Both gaps are 0.5 wide and the first must win. Letting a later equal gap replace it would
    // give 0.75 and green.
    QTest::newRow("first of equal gaps") << gradient({{red, 0}, {green, 0.5}, {blue, 1}}) << 0.25 << red;
    // Sorted, the pair is blue at 0 then red at 1: the lower end is blue.
    QTest::newRow("unsorted stored stops") << gradient({{red, 1.0}, {blue, 0.0}}) << 0.5 << blue;
    // Grey has alpha 0.25, but the new stop is fully opaque.
    QTest::newRow("no stops: fill colour, opaque") << gradient({}) << 0.5 << opaque(grey);
    // The lone stop's 0.9 has no say in the location; only its colour is used, with alpha raised
    // from 0.5 to 1.
    QTest::newRow("one stop: base colour") << gradient({{green, 0.9}}) << 0.5 << opaque(green);
    // The widest gap is 0 wide here, so a search that accepts only gaps above 0 would find no
    // pair.
    QTest::newRow("zero-width gaps only") << gradient({{red, 0.3}, {blue, 0.3}}) << 0.3 << red;
    // The gap from -1 to 2 has its middle at 0.5. Clamping to 0 and 1 would give the same middle,
    // so it is the check on the stored stops that would catch a clamp.
    QTest::newRow("stops outside 0…1 kept as stored") << gradient({{red, -1}, {blue, 2}}) << 0.5 << red;
}

// Edits a copy and compares it with the input: the old stops come first and unchanged, the new one
// is last with an unused id, and kind, angle and colour stay.
void TestFillOps::addStop()
{
    QFETCH(Fill, fill);
    QFETCH(double, location);
    QFETCH(RGBA, colour);

    Fill edited = fill;
    FillOps::addStop(edited);
    QCOMPARE(edited.stops.size(), fill.stops.size() + 1);
    QCOMPARE(edited.stops.mid(0, fill.stops.size()), fill.stops);
    const GradientStop added = edited.stops.last();
    QCOMPARE(added.location, location);
    QCOMPARE(added.color, colour);
    for (const GradientStop &stop : fill.stops)
        QVERIFY(stop.id != added.id);
    QCOMPARE(edited.kind, fill.kind);
    QCOMPARE(edited.angle, fill.angle);
    QCOMPARE(edited.color, fill.color);
}

void TestFillOps::addStopKeepsStoredStops()
{
    // Appended to the user's order, never sorted into it.
    Fill fill = gradient({{blue, 0.9}, {red, 0.1}, {green, 0.5}});
    // Sorted, the locations are 0.1, 0.5 and 0.9 with equal gaps of 0.4, so the lower gap wins and
    // its middle is 0.3.
    FillOps::addStop(fill);
    QCOMPARE(locations(fill), (QList<double>{0.9, 0.1, 0.5, 0.3}));
}

void TestFillOps::addStopTwiceWithoutStops()
{
    // One stop makes no pair: the second lands at 0.5 again.
    Fill fill = gradient({});
    FillOps::addStop(fill);
    FillOps::addStop(fill);
    QCOMPARE(locations(fill), (QList<double>{0.5, 0.5}));
    // With equal locations and colours, the ids are all that tells the two stops apart.
    QVERIFY(fill.stops[0].id != fill.stops[1].id);
}

// The base colour comes from the first stop in stored order, whereas addStop picks its gap by
// location. Alpha is set to 1, and a fill without stops gives its own colour.
void TestFillOps::baseColour_data()
{
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<RGBA>("base");

    QTest::newRow("first stored stop, not lowest location") << gradient({{red, 1.0}, {blue, 0.0}}) << red;
    QTest::newRow("opacity forced to 1") << gradient({{green, 0}, {blue, 1}}) << opaque(green);
    QTest::newRow("no stops: fill colour") << gradient({}) << opaque(grey);
}

void TestFillOps::baseColour()
{
    QFETCH(Fill, fill);
    QFETCH(RGBA, base);
    QCOMPARE(FillOps::baseColour(fill), base);
}

// The preset column is an index into fadePresets(). Directional fades run from opaque at 0 to
// clear at 1 along the angle. Soft edges stays opaque up to 0.35, and the vignette turns this
// round: clear up to 0.55, then rising to 0.7 at the edge.
void TestFillOps::presets_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<FillKind>("kind");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QList<double>>("stopLocations");
    QTest::addColumn<QList<double>>("alphas");

    // Every preset starts from a linear fill at 45° whose first stop is
    // half-transparent red and whose own colour is grey.
    QTest::newRow("right") << 0 << FillKind::linear << 0.0 << QList<double>{0, 1} << QList<double>{1, 0};
    QTest::newRow("left") << 1 << FillKind::linear << 180.0 << QList<double>{0, 1} << QList<double>{1, 0};
    QTest::newRow("down") << 2 << FillKind::linear << 90.0 << QList<double>{0, 1} << QList<double>{1, 0};
    QTest::newRow("up") << 3 << FillKind::linear << 270.0 << QList<double>{0, 1} << QList<double>{1, 0};
    QTest::newRow("soft edges") << 4 << FillKind::radial << 0.0 << QList<double>{0.35, 1} << QList<double>{1, 0};
    // 45 is the starting fill's angle, left alone, where soft edges writes 0.
    QTest::newRow("vignette keeps angle")
        << 5 << FillKind::radial << 45.0 << QList<double>{0.55, 1} << QList<double>{0, 0.7};
}

// Three old stops must give way to two new ones. The first stored stop is half-transparent red at
// 0.4, while blue lies lower at 0.1, so taking the colour by location would show up as blue.
void TestFillOps::presets()
{
    QFETCH(int, preset);
    QFETCH(FillKind, kind);
    QFETCH(double, angle);
    QFETCH(QList<double>, stopLocations);
    QFETCH(QList<double>, alphas);

    const RGBA halfRed{1, 0, 0, 0.5};
    const Fill before = gradient({{halfRed, 0.4}, {blue, 0.1}, {green, 1}}, FillKind::linear, 45);
    Fill fill = before;
    // The base colour has to be read before the old stops are replaced. Read from an emptied list,
    // it would be the fill's grey instead of red.
    FillOps::apply(fill, FillOps::fadePresets().at(preset));

    QCOMPARE(fill.kind, kind);
    QCOMPARE(fill.angle, angle);
    QCOMPARE(fill.color, before.color);
    QCOMPARE(locations(fill), stopLocations);
    QCOMPARE(fill.stops.size(), alphas.size());
    for (qsizetype i = 0; i < alphas.size(); ++i) {
        const RGBA colour = fill.stops[i].color;
        QCOMPARE(colour.a, alphas[i]);
        // Alpha was checked above, so it is set to 1 here to compare the other channels alone.
        // Even the stop with alpha 0 must keep the red.
        QCOMPARE(RGBA({colour.r, colour.g, colour.b, 1}), red);
        for (const GradientStop &old : before.stops)
            QVERIFY(fill.stops[i].id != old.id);
    }
    QVERIFY(fill.stops[0].id != fill.stops[1].id);
}

void TestFillOps::presetsReadBaseColourBeforeWriting()
{
    // A fill without stops fades from its own colour; the colour stays.
    Fill fill = gradient({}, FillKind::solid, 10);
    FillOps::applyFade(fill, FillKind::linear, 180);
    QCOMPARE(fill.stops.size(), 2);
    QCOMPARE(fill.stops[0].color, opaque(grey));
    QCOMPARE(fill.color, grey);
    QCOMPARE(fill.angle, 180.0);

    Fill vignette = gradient({}, FillKind::clear, 10);
    FillOps::applyVignette(vignette);
    QCOMPARE(vignette.kind, FillKind::radial);
    QCOMPARE(vignette.angle, 10.0);
    // The edge gets 0.7 outright; grey's own alpha of 0.25 is not multiplied in.
    QCOMPARE(vignette.stops[1].color, (RGBA{0.5, 0.5, 0.5, 0.7}));
}

// The order is more than looks, since presets() picks entries by index. The one divider stands
// before entry 4 and parts the four directional fades from the two radial ones.
void TestFillOps::presetMenu()
{
    QStringList titles;
    QList<bool> dividers;
    for (const FillOps::FadePreset &preset : FillOps::fadePresets()) {
        titles << preset.title;
        dividers << preset.dividerBefore;
    }
    QCOMPARE(titles,
             (QStringList{QStringLiteral("Fade out to the right →"), QStringLiteral("Fade out to the left ←"),
                          QStringLiteral("Fade out downwards ↓"), QStringLiteral("Fade out upwards ↑"),
                          QStringLiteral("Soft edges (radial)"), QStringLiteral("Vignette (radial, clear centre)")}));
    QCOMPARE(dividers, (QList<bool>{false, false, false, false, true, false}));
}

// Colours keep their stored places while locations are mirrored, 0.2 to 0.8 and 0.9 to 0.1. That
// alone turns the gradient round, with no sorting.
void TestFillOps::reverseStops()
{
    const Fill before = gradient({{red, 0.2}, {blue, 0.9}}, FillKind::radial, 30);
    Fill fill = before;
    FillOps::reverseStops(fill);
    QCOMPARE(fill.stops.size(), 2);
    QCOMPARE(fill.stops[0].color, red);
    QCOMPARE(fill.stops[1].color, blue);
    QCOMPARE(fill.stops[0].location, 1 - 0.2);
    QCOMPARE(fill.stops[1].location, 1 - 0.9);
    QSet<QUuid> ids;
    for (const GradientStop &stop : before.stops + fill.stops)
        ids.insert(stop.id);
    // Two old and two new stops give four ids only if none is shared.
    QCOMPARE(ids.size(), 4);
    QCOMPARE(fill.kind, FillKind::radial);
    QCOMPARE(fill.angle, 30.0);
}

// One call takes two of the four stops, those at 0.5 and 0.7, because they share an id. An id that
// no stop carries changes nothing.
void TestFillOps::removeStop()
{
    Fill fill = gradient({{red, 0}, {green, 0.5}, {blue, 1}});
    const QUuid middle = fill.stops[1].id;
    // A stored file may repeat an id: every stop with it goes.
    fill.stops.append(GradientStop{middle, grey, 0.7});
    FillOps::removeStop(fill, middle);
    QCOMPARE(locations(fill), (QList<double>{0, 1}));

    const Fill unchanged = fill;
    FillOps::removeStop(fill, QUuid::createUuid());
    QCOMPARE(fill, unchanged);
}

// Removal is allowed from three stops up, so that two remain.
void TestFillOps::canRemoveStop_data()
{
    QTest::addColumn<int>("stops");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one") << 1 << false;
    QTest::newRow("two") << 2 << false;
    QTest::newRow("three") << 3 << true;
    QTest::newRow("five") << 5 << true;
}

void TestFillOps::canRemoveStop()
{
    QFETCH(int, stops);
    QFETCH(bool, enabled);
    QList<std::pair<RGBA, double>> list;
    // Places the stops a quarter apart, from 0 to 1 for five. The divisor is a double because i /
    // 4 in integers would be 0 for the first four.
    for (int i = 0; i < stops; ++i)
        list.append({red, i / 4.0});
    QCOMPARE(FillOps::canRemoveStop(gradient(list)), enabled);
}

// Labels cut off fractions of a percent and don't round, so 0.999 reads 99%. A value that falls
// short only through double precision must still not lose a whole percent.
void TestFillOps::stopLabel_data()
{
    QTest::addColumn<double>("location");
    QTest::addColumn<QString>("label");
    QTest::newRow("0.999 truncates") << 0.999 << QStringLiteral("99%");
    QTest::newRow("0.005 truncates") << 0.005 << QStringLiteral("0%");
    QTest::newRow("1") << 1.0 << QStringLiteral("100%");
    QTest::newRow("0") << 0.0 << QStringLiteral("0%");
    // 0.29 × 100 is 28.999999999999996 as a double.
    QTest::newRow("0.29 is not 28") << 0.29 << QStringLiteral("29%");
    QTest::newRow("0.57 is not 56") << 0.57 << QStringLiteral("57%");
    // This is -1.5 percent: cutting towards zero gives -1%, while rounding down would give -2%.
    QTest::newRow("negative truncates towards zero") << -0.015 << QStringLiteral("-1%");
    QTest::newRow("beyond the end") << 1.5 << QStringLiteral("150%");
    // Converting NaN to an integer is undefined in C++, so it needs a case of its own.
    QTest::newRow("not a number") << std::nan("") << QStringLiteral("0%");
    // Far too large for an integer type; the label stops at 10 to the power of 15.
    QTest::newRow("huge") << 1e300 << QStringLiteral("1000000000000000%");
}

void TestFillOps::stopLabel()
{
    QFETCH(double, location);
    QFETCH(QString, label);
    QCOMPARE(FillOps::stopLabel(location), label);
}

// Points lie in a unit square whose y axis points down, so 90° runs from top to bottom. Quarter
// turns end at the middles of opposite sides.
void TestFillOps::linearEndPoints_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPointF>("start");
    QTest::addColumn<QPointF>("end");
    QTest::newRow("0° left to right") << 0.0 << QPointF(0, 0.5) << QPointF(1, 0.5);
    QTest::newRow("90° top to bottom") << 90.0 << QPointF(0.5, 0) << QPointF(0.5, 1);
    QTest::newRow("180° right to left") << 180.0 << QPointF(1, 0.5) << QPointF(0, 0.5);
    QTest::newRow("270° bottom to top") << 270.0 << QPointF(0.5, 1) << QPointF(0.5, 0);
    QTest::newRow("360° as 0°") << 360.0 << QPointF(0, 0.5) << QPointF(1, 0.5);
}

void TestFillOps::linearEndPoints()
{
    QFETCH(double, angle);
    QFETCH(QPointF, start);
    QFETCH(QPointF, end);
    const auto [from, to] = FillOps::linearEndPoints(angle);
    // In doubles the cosine of 90° is about 6e-17 and not 0. The margin is absolute because a
    // relative one means nothing where 0 is expected.
    const auto near
        = [](QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-12 && std::abs(a.y() - b.y()) < 1e-12; };
    QVERIFY2(near(from, start), qPrintable(QStringLiteral("%1,%2").arg(from.x()).arg(from.y())));
    QVERIFY2(near(to, end), qPrintable(QStringLiteral("%1,%2").arg(to.x()).arg(to.y())));
}

// 0.2 at step 2000 means 10000 steps from 0 to 1. Both directions clamp: 1.7 goes to the top step,
// -3 to 0, and five steps past the top to 1.0. NaN goes to 0.
void TestFillOps::sliderScale()
{
    QCOMPARE(FillOps::sliderPosition(0.2), 2000);
    QCOMPARE(FillOps::locationAt(FillOps::sliderPosition(0.2)), 0.2);
    QCOMPARE(FillOps::sliderPosition(1.7), FillOps::locationResolution);
    QCOMPARE(FillOps::sliderPosition(-3), 0);
    QCOMPARE(FillOps::sliderPosition(std::nan("")), 0);
    QCOMPARE(FillOps::locationAt(FillOps::locationResolution + 5), 1.0);
}

// No widgets or events are involved, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestFillOps)
#include "tst_fillops.moc"
