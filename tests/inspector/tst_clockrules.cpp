#include "Quorvel/inspector/ClockInspectorRules.h"
#include "Quorvel/pipeline/ClockFormatter.h"

#include <QtTest>

using namespace quorvel;

namespace {

// Wednesday 9 December 2026, 14:05:09 UTC: London is on GMT, Tokyo nine
// hours ahead, and the process's own zone (set below) five hours behind.
const QDateTime instant(QDate(2026, 12, 9), QTime(14, 5, 9), Qt::UTC);

} // namespace

// The clock inspector's rules: which preset row a format shows, the live
// preview through the renderer's formatter, and the time-zone rows.
class TestClockRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void presetRows_data();
    void presetRows();
    void preview_data();
    void preview();
    void zoneNames_data();
    void zoneNames();
    void zoneTags();
};

void TestClockRules::initTestCase()
{
    // The system's own zone for this process, read when first needed.
    qputenv("TZ", "America/New_York");
}

void TestClockRules::presetRows_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");
    QTest::newRow("first preset") << "HH:mm" << 0 << "14:05";
    QTest::newRow("last preset") << "yyyy-MM-dd" << 10 << "2026-12-09";
    QTest::newRow("with a middle dot") << "EEE d MMM \u00B7 HH:mm" << 7 << "Tue 9 Dec \u00B7 14:05";
    QTest::newRow("full stop instead of colon") << "HH.mm" << 11 << "Custom";
    QTest::newRow("empty") << "" << 11 << "Custom";
    QTest::newRow("trailing space is not the preset") << "HH:mm " << 11 << "Custom";
}

void TestClockRules::presetRows()
{
    QFETCH(QString, format);
    QFETCH(int, row);
    QFETCH(QString, shown);
    const QList<ClockContent::Preset> rows = ClockInspectorRules::presetRows(format);
    QCOMPARE(ClockInspectorRules::presetRow(format), row);
    QCOMPARE(rows.size(), row == 11 ? 12 : 11);
    QCOMPARE(rows[row].label, shown);
    // The row is tagged with the format itself, so choosing it writes nothing new.
    QCOMPARE(rows[row].format, format);
}

void TestClockRules::preview_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<std::optional<QString>>("zone");
    QTest::addColumn<QString>("expected");
    const std::optional<QString> own;
    const std::optional<QString> london = QStringLiteral("Europe/London");
    const std::optional<QString> tokyo = QStringLiteral("Asia/Tokyo");
    QTest::newRow("24-hour, London") << "HH:mm:ss" << london << "14:05:09";
    QTest::newRow("24-hour, Tokyo") << "HH:mm:ss" << tokyo << "23:05:09";
    QTest::newRow("12-hour, London") << "h:mm a" << london << "2:05 pm";
    QTest::newRow("weekday") << "EEEE" << london << "Wednesday";
    QTest::newRow("long date, Tokyo") << "d MMMM yyyy" << tokyo << "9 December 2026";
    QTest::newRow("full stop kept") << "HH.mm" << london << "14.05";
    QTest::newRow("quoted literal") << "'at' HH:mm" << tokyo << "at 23:05";
    QTest::newRow("empty format") << "" << london << "";
    QTest::newRow("own zone") << "HH:mm" << own << "09:05";
    // Not GMT: an id that names no zone previews in the system's own zone.
    QTest::newRow("unknown id") << "HH:mm" << std::optional<QString>(QStringLiteral("Mars/Olympus_Mons")) << "09:05";
}

void TestClockRules::preview()
{
    QFETCH(QString, format);
    QFETCH(std::optional<QString>, zone);
    QFETCH(QString, expected);
    QCOMPARE(ClockInspectorRules::formattedPreview(format, zone, instant, QStringLiteral("en_GB")), expected);
}

void TestClockRules::zoneNames_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("two pieces") << "Europe/London"
                                << "London (Europe)";
    QTest::newRow("underscores, middle dropped") << "America/Argentina/Buenos_Aires"
                                                 << "Buenos Aires (America)";
    QTest::newRow("three pieces") << "America/North_Dakota/New_Salem"
                                  << "New Salem (America)";
    QTest::newRow("UTC") << "UTC"
                         << "UTC";
    QTest::newRow("GMT") << "GMT"
                         << "GMT";
    QTest::newRow("offset zone") << "Etc/GMT+5"
                                 << "GMT+5 (Etc)";
    QTest::newRow("empty pieces dropped") << "/Europe//Paris/"
                                          << "Paris (Europe)";
    QTest::newRow("one piece with underscore") << "Pacific_Time"
                                               << "Pacific Time";
}

void TestClockRules::zoneNames()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QCOMPARE(ClockInspectorRules::timeZoneDisplayName(id), name);
}

void TestClockRules::zoneTags()
{
    QCOMPARE(ClockInspectorRules::zoneTag(std::nullopt), QString());
    QCOMPARE(ClockInspectorRules::zoneTag(QStringLiteral("Asia/Tokyo")), QStringLiteral("Asia/Tokyo"));
    QCOMPARE(ClockInspectorRules::zoneFromTag(QString()), std::nullopt);
    QCOMPARE(ClockInspectorRules::zoneFromTag(QStringLiteral("Asia/Tokyo")), QStringLiteral("Asia/Tokyo"));
    // The pop-up lists the zones the renderer knows, each one by name.
    const QStringList known = ClockFormatter::knownTimeZoneIDs();
    QVERIFY(known.contains(QStringLiteral("Europe/London")));
    QVERIFY(known.contains(QStringLiteral("Asia/Tokyo")));
}

QTEST_MAIN(TestClockRules)
#include "tst_clockrules.moc"
