/*
 * Feeds one fixed instant to ClockFormatter and compares the text it returns with hand-written
 * results. Each `_data` function builds rows that QTest hands to the test of the same name, which
 * makes a fresh formatter per row with the en_US locale. The process's own zone is set to
 * Europe/Berlin before the first row runs, because the rows for an absent or unknown zone expect
 * Berlin time. The remaining tests cover the list of known zone ids and patterns that are still
 * incomplete.
 */
#include "Quorvel/pipeline/ClockFormatter.h"

#include <QtTest>

using namespace quorvel;

namespace {

// Tuesday 5 March 2024, 14:07:09 UTC.
const QDateTime instant(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);

} // namespace

class TestClockFormatter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void patternsInZones_data();
    void patternsInZones();
    void unknownZonesAreDetected_data();
    void unknownZonesAreDetected();
    void knownZoneList();
    void patternsBeingTyped_data();
    void patternsBeingTyped();
};

// QTest runs this once, ahead of the data functions and tests. Without it the fallback rows would
// depend on the machine: 14:07:09 UTC is 15:07:09 in Berlin, which is one hour ahead on 5 March.
void TestClockFormatter::initTestCase()
{
    // The system's own zone for this process, read when first needed.
    qputenv("TZ", "Europe/Berlin");
}

void TestClockFormatter::patternsInZones_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<std::optional<QString>>("zone");
    QTest::addColumn<QString>("expected");

    struct Zone {
        const char *label;
        std::optional<QString> id;
        QStringList texts; // one per pattern below
    };
    // The order here must match `texts` in each zone, since both are read with the same index. A
    // pattern added here needs a text at the same place in all the zones, or `texts[i]` runs past
    // its list.
    const QStringList patterns{"HH:mm:ss", "h:mm a", "EEEE d MMMM", "EEE d MMM \u00B7 HH:mm", "yyyy"};
    const QList<Zone> zones{
        {"system zone", std::nullopt, {"15:07:09", "3:07 PM", "Tuesday 5 March", "Tue 5 Mar \u00B7 15:07", "2024"}},
        {"UTC", QStringLiteral("UTC"), {"14:07:09", "2:07 PM", "Tuesday 5 March", "Tue 5 Mar \u00B7 14:07", "2024"}},
        {"Tokyo",
         QStringLiteral("Asia/Tokyo"),
         {"23:07:09", "11:07 PM", "Tuesday 5 March", "Tue 5 Mar \u00B7 23:07", "2024"}},
        {"New York",
         QStringLiteral("America/New_York"),
         {"09:07:09", "9:07 AM", "Tuesday 5 March", "Tue 5 Mar \u00B7 09:07", "2024"}},
        {"Kolkata, half hour",
         QStringLiteral("Asia/Kolkata"),
         {"19:37:09", "7:37 PM", "Tuesday 5 March", "Tue 5 Mar \u00B7 19:37", "2024"}},
        {"Kiritimati, next day",
         QStringLiteral("Pacific/Kiritimati"),
         {"04:07:09", "4:07 AM", "Wednesday 6 March", "Wed 6 Mar \u00B7 04:07", "2024"}},
        {"unknown id: system zone",
         QStringLiteral("Mars/Olympus_Mons"),
         {"15:07:09", "3:07 PM", "Tuesday 5 March", "Tue 5 Mar \u00B7 15:07", "2024"}},
    };
    for (const Zone &zone : zones) {
        for (qsizetype i = 0; i < patterns.size(); ++i) {
            // Crosses zones with patterns, 7 × 5 = 35 rows. The zone label and the pattern
            // together keep the row names distinct, so a failure names the exact pair.
            QTest::addRow("%s, %s", zone.label, qPrintable(patterns[i])) << patterns[i] << zone.id << zone.texts[i];
        }
    }
}

void TestClockFormatter::patternsInZones()
{
    QFETCH(QString, pattern);
    QFETCH(std::optional<QString>, zone);
    QFETCH(QString, expected);
    ClockFormatter formatter(pattern, zone, QStringLiteral("en_US"));
    // Also holds for the unknown id: a zone that cannot be found leaves the formatter usable, with
    // the system zone in its place.
    QVERIFY(formatter.isValid());
    QCOMPARE(formatter.format(instant), expected);
    // Formatting again gives the same text.
    QCOMPARE(formatter.format(instant), expected);
}

void TestClockFormatter::unknownZonesAreDetected_data()
{
    QTest::addColumn<std::optional<QString>>("zone");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("inUse");
    QTest::newRow("absent") << std::optional<QString>() << true << QStringLiteral("Europe/Berlin");
    QTest::newRow("known") << std::optional<QString>(QStringLiteral("Asia/Tokyo")) << true
                           << QStringLiteral("Asia/Tokyo");
    // GMT is a zone one may ask for, so it has to count as known and stay in use rather than be
    // taken for a failed lookup.
    QTest::newRow("GMT itself") << std::optional<QString>(QStringLiteral("GMT")) << true << QStringLiteral("GMT");
    QTest::newRow("unknown") << std::optional<QString>(QStringLiteral("Nowhere/Atlantis")) << false
                             << QStringLiteral("Europe/Berlin");
    QTest::newRow("the unknown zone's own id")
        << std::optional<QString>(QStringLiteral("Etc/Unknown")) << false << QStringLiteral("Europe/Berlin");
    // An optional holding an empty string is a request for an unknown zone, unlike the empty
    // optional of the first row, which requests nothing and so reports true.
    QTest::newRow("empty") << std::optional<QString>(QString()) << false << QStringLiteral("Europe/Berlin");
}

void TestClockFormatter::unknownZonesAreDetected()
{
    QFETCH(std::optional<QString>, zone);
    QFETCH(bool, known);
    QFETCH(QString, inUse);
    ClockFormatter formatter(QStringLiteral("HH:mm"), zone, QStringLiteral("en_US"));
    QCOMPARE(formatter.usesRequestedZone(), known);
    QCOMPARE(formatter.zoneID(), inUse);
    // An absent zone has no id to look up, and dereferencing the empty optional would be
    // undefined. For the other rows the static lookup must agree with the formatter.
    if (zone)
        QCOMPARE(ClockFormatter::isKnownTimeZone(*zone), known);
}

void TestClockFormatter::knownZoneList()
{
    const QStringList ids = ClockFormatter::knownTimeZoneIDs();
    QVERIFY(ids.contains(QStringLiteral("Europe/Berlin")));
    QVERIFY(ids.contains(QStringLiteral("America/New_York")));
    QVERIFY(!ids.contains(QStringLiteral("Etc/Unknown")));
    // Ties the list to the lookup: an id offered here but refused by isKnownTimeZone would
    // silently show system time once chosen.
    for (const QString &id : ids)
        QVERIFY2(ClockFormatter::isKnownTimeZone(id), qPrintable(id));
}

void TestClockFormatter::patternsBeingTyped_data()
{
    // Patterns are typed a key at a time; every step still gives a text.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    QTest::newRow("open quote runs to the end") << QStringLiteral("HH:mm 'at") << QStringLiteral("15:07 at");
    QTest::newRow("lone quote") << QStringLiteral("'") << QString();
    // The letter itself gives no text, but the space before it stays, hence the trailing blank in
    // the expected string.
    QTest::newRow("letter with no field") << QStringLiteral("HH:mm j") << QStringLiteral("15:07 ");
    QTest::newRow("empty") << QString() << QString();
}

void TestClockFormatter::patternsBeingTyped()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    ClockFormatter formatter(pattern, std::nullopt, QStringLiteral("en_US"));
    QVERIFY(formatter.isValid());
    QCOMPARE(formatter.format(instant), expected);
    // An invalid date gives an empty text whatever the pattern, literal text included: the open
    // quote row yields nothing here, not " at".
    QCOMPARE(formatter.format(QDateTime()), QString());
}

// A core application is enough, as the tests only compare strings. The moc include that follows is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestClockFormatter)
#include "tst_clockformatter.moc"
