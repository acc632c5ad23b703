/*
 * Exercises number entry at three levels: the plain snap, format and parse functions, then a lone
 * DecimalField, then the SliderRow and NumberField built around one. Data tables feed the plain
 * functions, while the widget tests set text and call commit, or move the slider, and then look at
 * the value, the text and the number of valueEdited signals. Those counts tell an edit by the user
 * from a value that is merely shown. Expected texts such as "1,234" rest on the default locale,
 * which is set before the first test runs.
 */
#include "Quorvel/controls/DecimalField.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/NumberField.h"
#include "Quorvel/controls/NumberFormat.h"
#include "Quorvel/controls/SliderRow.h"

#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace quorvel;

// Number fields and slider rows: snapping, locale formatting, and what a
// typed or dragged value writes.
class TestValueRows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void snapping_data();
    void snapping();
    void formatting_data();
    void formatting();
    void parsing_data();
    void parsing();
    void fieldRefusesTextItCannotTake_data();
    void fieldRefusesTextItCannotTake();
    void fieldFollowsLocaleChanges();
    void sliderWritesSnappedValues_data();
    void sliderWritesSnappedValues();
    void typedValueBeyondTheRangeIsKept();
    void sliderDragDoesNotFightTheHandle();
    void unitIsShownOnlyWhenGiven();
    void numberFieldIsNeitherSnappedNorClamped();
};

void TestValueRows::initTestCase()
{
    // The parsing test reads through QLocale() and the widgets are given no locale of their own at
    // first, so without this line "1,920" would be read and shown by the rules of whichever
    // machine runs the tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestValueRows::snapping_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("stored");
    QTest::newRow("half rounds up") << 149.5 << 0.0 << 300.0 << 1.0 << 150.0;
    QTest::newRow("below half rounds down") << 149.4 << 0.0 << 300.0 << 1.0 << 149.0;
    // 2.96 / 0.1 is 29.6 steps, which rounds to 30 steps and lands on the upper bound 3.0.
    QTest::newRow("tenths to the top") << 2.96 << 0.0 << 3.0 << 0.1 << 3.0;
    // Ties go away from zero on both sides: adding a half and rounding down would give -2 here
    // instead of -3.
    QTest::newRow("negative half away from zero") << -2.5 << -10.0 << 10.0 << 1.0 << -3.0;
    // A step of zero or less turns off the rounding alone; the clamp to the range still applies,
    // which is why 7.5 becomes 3 in the next row.
    QTest::newRow("no step: unrounded") << 1.23456 << 0.0 << 3.0 << 0.0 << 1.23456;
    QTest::newRow("no step: still clamped") << 7.5 << 0.0 << 3.0 << 0.0 << 3.0;
    QTest::newRow("negative step: no snapping") << 1.26 << 0.0 << 3.0 << -1.0 << 1.26;
    QTest::newRow("snapped past the bottom is clamped") << 0.4 << 0.5 << 3.0 << 1.0 << 0.5;
    // 299 is nearest to one whole step of 400, which lies outside the range. The clamp therefore
    // has to follow the rounding; clamping first would leave 400.
    QTest::newRow("snapped past the top is clamped") << 299.0 << 0.0 << 300.0 << 400.0 << 300.0;
}

void TestValueRows::snapping()
{
    QFETCH(double, position);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, step);
    QFETCH(double, stored);
    // QCOMPARE allows doubles a small relative difference, so a multiple of 0.1 need not match to
    // the last bit.
    QCOMPARE(NumberFormat::snap(position, lower, upper, step), stored);
}

void TestValueRows::formatting_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("whole numbers") << 2.4 << 0 << english << "2";
    // The digit count is an upper limit and not a fixed width, so 2.0 with one digit is "2" and
    // not "2.0".
    QTest::newRow("no trailing zeros") << 2.0 << 1 << english << "2";
    QTest::newRow("one digit") << 1.5 << 1 << english << "1.5";
    QTest::newRow("rounded to the digits") << 1.26 << 1 << english << "1.3";
    QTest::newRow("grouping") << 1920.0 << 0 << english << "1,920";
    QTest::newRow("german comma") << 1234.5 << 1 << german << "1.234,5";
    // To one digit -0.01 rounds to a zero that still carries its sign, and the sign must not reach
    // the text.
    QTest::newRow("no negative zero") << -0.01 << 1 << english << "0";
    QTest::newRow("negative") << -12.25 << 2 << english << "-12.25";
}

void TestValueRows::formatting()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QCOMPARE(NumberFormat::format(value, decimals, locale), text);
}

void TestValueRows::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << "500" << 0 << true << 500.0;
    QTest::newRow("grouped") << "1,920" << 0 << true << 1920.0;
    QTest::newRow("spaces around") << "  42 " << 0 << true << 42.0;
    // The result is rounded to the field's digits during parsing, so the number that is stored
    // agrees with the one shown: 1.25 becomes 1.3.
    QTest::newRow("fraction kept to the digits") << "1.25" << 1 << true << 1.3;
    QTest::newRow("fraction rounded away") << "2.6" << 0 << true << 3.0;
    QTest::newRow("negative") << "-7.5" << 1 << true << -7.5;
    // In refused rows the last column is only a filler, since parsing() compares the value just
    // for accepted text.
    QTest::newRow("empty") << "" << 1 << false << 0.0;
    QTest::newRow("words") << "twelve" << 1 << false << 0.0;
    QTest::newRow("infinity") << "inf" << 1 << false << 0.0;
    QTest::newRow("not a number") << "nan" << 1 << false << 0.0;
    // The largest double is about 1.8e308, so this has no finite value and is refused like the
    // words above.
    QTest::newRow("overflows") << "1e999" << 1 << false << 0.0;
}

void TestValueRows::parsing()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    const std::optional<double> parsed = NumberFormat::parse(text, decimals, QLocale());
    QCOMPARE(parsed.has_value(), accepted);
    // A refused text leaves the optional empty, and dereferencing it then would be undefined
    // behaviour.
    if (accepted)
        QCOMPARE(*parsed, value);
}

void TestValueRows::fieldRefusesTextItCannotTake_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("words") << "abc";
    QTest::newRow("infinity") << "inf";
    QTest::newRow("nan") << "NaN";
    QTest::newRow("empty") << "";
}

void TestValueRows::fieldRefusesTextItCannotTake()
{
    QFETCH(QString, typed);
    DecimalField field(1);
    field.setValue(12.5);
    // Attached after setValue, so the counts below come from the commits alone.
    QSignalSpy edited(&field, &DecimalField::valueEdited);
    field.setText(typed);
    field.commit();
    // A refused commit emits nothing, keeps the old value and puts that value's text back in place
    // of what was typed.
    QCOMPARE(edited.count(), 0);
    QCOMPARE(field.value(), 12.5);
    QCOMPARE(field.text(), QStringLiteral("12.5"));

    // A good value is taken and shown formatted.
    field.setText(QStringLiteral("1234"));
    field.commit();
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().first().toDouble(), 1234.0);
    QCOMPARE(field.text(), QStringLiteral("1,234"));
    // The same value again writes nothing.
    field.setText(QStringLiteral("1234.0"));
    // "1234.0" differs from the shown "1,234" as text but parses to the same number, so commit
    // must compare values to stay silent.
    field.commit();
    QCOMPARE(edited.count(), 1);
}

void TestValueRows::fieldFollowsLocaleChanges()
{
    DecimalField field(1);
    field.setValue(1234.5);
    QCOMPARE(field.text(), QStringLiteral("1,234.5"));
    // The text is rebuilt from the stored value when the locale changes, with no commit in
    // between.
    field.setLocale(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(field.text(), QStringLiteral("1.234,5"));
    // The comma is now the decimal sign, so the new locale has to be used for reading as well as
    // for showing.
    field.setText(QStringLiteral("2,5"));
    field.commit();
    QCOMPARE(field.value(), 2.5);
}

void TestValueRows::sliderWritesSnappedValues_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("149.5 of 300") << 0.0 << 300.0 << 1.0 << 149.5 << 150.0 << "150";
    QTest::newRow("149.4 of 300") << 0.0 << 300.0 << 1.0 << 149.4 << 149.0 << "149";
    QTest::newRow("2.96 of 3 by tenths") << 0.0 << 3.0 << 0.1 << 2.96 << 3.0 << "3";
    // The value is written in full as 1.234 although the field shows one digit; rounding for
    // display does not reach the stored value.
    QTest::newRow("no step") << 0.0 << 3.0 << 0.0 << 1.234 << 1.234 << "1.2";
}

void TestValueRows::sliderWritesSnappedValues()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, step);
    QFETCH(double, position);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    SliderRow row({QStringLiteral("Size"), lower, upper, step, QString(), 1, QStringLiteral("help")});
    QSignalSpy edited(&row, &SliderRow::valueEdited);
    // The position is given in the units of the value, not in slider ticks.
    row.writeFromSlider(position);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().first().toDouble(), stored);
    QCOMPARE(row.value(), stored);
    QCOMPARE(row.field()->text(), shown);
}

void TestValueRows::typedValueBeyondTheRangeIsKept()
{
    SliderRow row({QStringLiteral("Font size"), 0, 300, 1, QStringLiteral("pt"), 0, QString()});
    row.setValue(100);
    QSignalSpy edited(&row, &SliderRow::valueEdited);
    row.field()->setText(QStringLiteral("500"));
    row.field()->commit();
    QCOMPARE(edited.count(), 1);
    // Typed values skip the snap and clamp that slider positions go through, so 500 survives in a
    // range that ends at 300.
    QCOMPARE(edited.last().first().toDouble(), 500.0);
    QCOMPARE(row.value(), 500.0);
    // The slider shows it at its end without writing anything.
    QCOMPARE(row.slider()->value(), SliderRow::sliderResolution);
    // Moving the handle to its end makes the slider signal a change of its own. If the row took
    // that for a drag, it would write 300 over the typed 500.
    QCOMPARE(edited.count(), 1);

    // Moving the slider brings the value back into the range.
    row.slider()->setValue(SliderRow::sliderResolution / 2);
    // Half of the travel over 0 to 300 is 150, already a whole step.
    QCOMPARE(edited.count(), 2);
    QCOMPARE(row.value(), 150.0);
    QCOMPARE(row.field()->text(), QStringLiteral("150"));
}

void TestValueRows::sliderDragDoesNotFightTheHandle()
{
    SliderRow row({QStringLiteral("Opacity"), 0, 100, 1, QStringLiteral("%"), 0, QString()});
    row.setValue(10);
    // 10 of 100 sits at tick 1000, so one percent is 100 ticks.
    QCOMPARE(row.slider()->value(), 1000);
    // A value shown from outside while the user drags leaves the handle.
    row.slider()->setSliderDown(true);
    row.slider()->setValue(4321);
    // Tick 4321 stands for 43.21, which the step of 1 snaps to 43.
    QCOMPARE(row.value(), 43.0);
    // Outside a drag this would put the handle at 4300 and pull it from under the mouse.
    row.setValue(43.0);
    QCOMPARE(row.slider()->value(), 4321);
    row.slider()->setSliderDown(false);
    // On release the handle settles on the tick of the stored value, 43 times 100.
    QCOMPARE(row.slider()->value(), 4300);
}

void TestValueRows::unitIsShownOnlyWhenGiven()
{
    SliderRow without({QStringLiteral("Rotation"), 0, 360, 1, QString(), 0, QString()});
    QVERIFY(without.unitLabel() == nullptr);
    SliderRow with({QStringLiteral("Duration"), 0, 3, 0.1, QStringLiteral("s"), 1, QString()});
    QVERIFY(with.unitLabel() != nullptr);
    QCOMPARE(with.unitLabel()->text(), QStringLiteral("s"));
    // Without a unit the field ends the row: nothing is kept for the unit.
    without.resize(300, without.sizeHint().height());
    without.show();
    // The geometry compared below is reliable only once the window is shown and its layout has
    // run.
    QVERIFY(QTest::qWaitForWindowExposed(&without));
    QCOMPARE(without.field()->geometry().right(), without.contentsRect().right());
}

void TestValueRows::numberFieldIsNeitherSnappedNorClamped()
{
    NumberField field(QStringLiteral("X"), QStringLiteral("Position"));
    field.setValue(10);
    QSignalSpy edited(&field, &NumberField::valueEdited);
    field.field()->setText(QStringLiteral("-12345.67"));
    field.field()->commit();
    QCOMPARE(edited.count(), 1);
    // No range or step applies here; the only change is rounding to one digit, from -12345.67 to
    // -12345.7.
    QCOMPARE(field.value(), -12345.7);
    QCOMPARE(field.field()->text(), QStringLiteral("-12,345.7"));
    QCOMPARE(field.field()->accessibleName(), QStringLiteral("X"));
}

QTEST_MAIN(TestValueRows)
#include "tst_valuerows.moc"
