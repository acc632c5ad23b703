/*
 * Checks how font family names are cleaned, sorted and recognised, and how one cached list is
 * shared between threads. Functions ending in _data fill tables of rows, and Qt Test runs the
 * matching function once per row. The installed-family and known-family tests depend on the
 * machine's fonts and need DejaVu Sans there. The cache tests pass in their own source function
 * instead, so they can count how often a list is computed.
 */
#include "Quorvel/store/FontFamilies.h"
#include "Quorvel/store/FontFamilyCache.h"

#include "tests/support/PollFor.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace quorvel;

// The font families the text editors offer, and their shared cache.
class TestFontFamilies : public QObject {
    Q_OBJECT
private slots:
    void foundryRemoved_data();
    void foundryRemoved();
    void choicesSortByCodePoints_data();
    void choicesSortByCodePoints();
    void installedFamiliesAreListedOnce();
    void knownFamilies_data();
    void knownFamilies();
    void cacheComputesOnceForConcurrentFirstReads();
    void cacheIsReplacedWhole();
    void replacementFromAnotherThreadIsSignalledQueued();
};

void TestFontFamilies::foundryRemoved_data()
{
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("family");
    QTest::newRow("plain") << "DejaVu Sans"
                           << "DejaVu Sans";
    QTest::newRow("foundry") << "Helvetica [Adobe]"
                             << "Helvetica";
    QTest::newRow("foundry with spaces") << "Nimbus Sans [URW Type Foundry]"
                                         << "Nimbus Sans";
    // A bracketed part is cut off when it ends the name; here more text follows it, so the name
    // must come back unchanged.
    QTest::newRow("bracket inside kept") << "Odd [x] Family"
                                         << "Odd [x] Family";
}

void TestFontFamilies::foundryRemoved()
{
    QFETCH(QString, listed);
    QFETCH(QString, family);
    QCOMPARE(FontFamilies::withoutFoundry(listed), family);
}

void TestFontFamilies::choicesSortByCodePoints_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QStringList>("choices");
    // The "System" entry does not depend on any family being found.
    QTest::newRow("none readable") << QStringList{} << QStringList{"System"};
    // Letter case is not folded: B (U+0042) and Z (U+005A) come before a (U+0061).
    QTest::newRow("upper case first") << QStringList{"alpha", "Zeta", "Beta"}
                                      << QStringList{"System", "Beta", "Zeta", "alpha"};
    // U+1D400 sorts after U+FB01 by code point, though its UTF-16 form
    // (a surrogate) sorts before it.
    const QString supplementary = QString::fromUcs4(U"\U0001D400 Math");
    // U+FB01 is the single UTF-16 unit 0xFB01, while U+1D400 begins with the surrogate 0xD835.
    // Comparing units would put the supplementary name first; comparing code points puts it last.
    const QString privateUse = QString::fromUcs4(U"\uFB01 Ligature");
    QTest::newRow("beyond the basic plane")
        << QStringList{supplementary, privateUse} << QStringList{"System", privateUse, supplementary};
    // "é" written as e + combining accent sorts as the composed letter.
    const QString decomposed = QString::fromUcs4(U"e\u0301cole");
    // Composed, the name starts with U+00E9, after z (U+007A) and U+00E0; its raw first letter e
    // (U+0065) would put it first. The expected list holds the decomposed string, so normalising
    // may affect the order but not the returned text.
    QTest::newRow("canonical normalisation")
        << QStringList{decomposed, QString::fromUcs4(U"\u00E0 la"), "zed"}
        << QStringList{"System", "zed", QString::fromUcs4(U"\u00E0 la"), decomposed};
    QTest::newRow("nothing merged") << QStringList{"Same", "Same"} << QStringList{"System", "Same", "Same"};
}

void TestFontFamilies::choicesSortByCodePoints()
{
    QFETCH(QStringList, families);
    QFETCH(QStringList, choices);
    QCOMPARE(FontFamilies::sortedChoices(families), choices);
}

void TestFontFamilies::installedFamiliesAreListedOnce()
{
    const QStringList available = FontFamilies::availableFontFamilies();
    QVERIFY(available.contains(QStringLiteral("DejaVu Sans")));
    // A set drops repeats, so equal sizes mean that no family is listed twice.
    QCOMPARE(QSet<QString>(available.begin(), available.end()).size(), available.size());
    for (const QString &family : available)
        QVERIFY2(!family.endsWith(QLatin1Char(']')), qPrintable(family));

    const QStringList choices = FontFamilies::fontFamilyChoices();
    QCOMPARE(choices.first(), QStringLiteral("System"));
    // The one extra entry is "System", so sorting must neither drop nor add a family.
    QCOMPARE(choices.size(), available.size() + 1);
    QCOMPARE(choices.count(QStringLiteral("DejaVu Sans")), 1);
}

void TestFontFamilies::knownFamilies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::newRow("System") << "System" << true;
    // "System" must match exactly, unlike installed families, which the "other letter case" row
    // finds in lower case.
    QTest::newRow("system in lower case") << "system" << false;
    QTest::newRow("installed") << "DejaVu Sans" << true;
    QTest::newRow("other letter case") << "dejavu sans" << true;
    QTest::newRow("unknown") << "No Such Family 4711" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFontFamilies::knownFamilies()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    QCOMPARE(FontFamilies::isKnownFontFamily(name), known);
}

void TestFontFamilies::cacheComputesOnceForConcurrentFirstReads()
{
    std::atomic<int> computations{0};
    // Holds the readers back until all eight threads exist, so that their first reads overlap.
    std::atomic<bool> go{false};
    FontFamilyCache cache([&] {
        ++computations;
        // Give the other readers time to arrive while this one computes.
        QThread::msleep(50);
        return QStringList{"System", "DejaVu Sans"};
    });
    std::vector<std::thread> readers;
    // Sized before the threads start: each reader writes its own element and the vector never
    // reallocates, so no lock is needed.
    std::vector<QStringList> seen(8);
    for (int i = 0; i < 8; ++i) {
        // The index is captured by value because the loop changes i while the threads are running.
        readers.emplace_back([&, i] {
            while (!go) { }
            seen[i] = cache.families();
        });
    }
    go = true;
    for (std::thread &reader : readers)
        reader.join();
    QCOMPARE(computations.load(), 1);
    for (const QStringList &list : seen)
        QCOMPARE(list, (QStringList{"System", "DejaVu Sans"}));
}

void TestFontFamilies::cacheIsReplacedWhole()
{
    int computations = 0;
    // The number in the text tells which computation a list came from.
    FontFamilyCache cache([&] {
        ++computations;
        return QStringList{"System", QStringLiteral("Computed %1").arg(computations)};
    });
    QSignalSpy changed(&cache, &FontFamilyCache::familiesChanged);
    // A writer before the first read: the source is never asked.
    cache.replace({"System", "Installed"});
    QCOMPARE(cache.families(), (QStringList{"System", "Installed"}));
    QCOMPARE(computations, 0);
    QCOMPARE(changed.count(), 1);

    // Appending detaches this implicitly shared copy, so the list inside the cache must stay as it
    // was.
    QStringList copy = cache.families();
    copy.append("Changed by a reader");
    QCOMPARE(cache.families(), (QStringList{"System", "Installed"}));

    // A refresh asks the source even though a list is already stored, and signals the change a
    // second time.
    cache.refresh();
    QCOMPARE(computations, 1);
    QCOMPARE(cache.families(), (QStringList{"System", "Computed 1"}));
    QCOMPARE(changed.count(), 2);
}

void TestFontFamilies::replacementFromAnotherThreadIsSignalledQueued()
{
    FontFamilyCache cache([] { return QStringList{"System"}; });
    QObject receiver;
    QThread *deliveredOn = nullptr;
    int deliveries = 0;
    // The receiver lives on the test's thread, so a signal emitted by the writer is queued to it.
    // The lambda therefore runs here, and its plain variables need no lock.
    connect(&cache, &FontFamilyCache::familiesChanged, &receiver, [&] {
        deliveredOn = QThread::currentThread();
        ++deliveries;
    });
    std::thread writer([&] { cache.replace({"System", "From the importer"}); });
    writer.join();
    // The new list is readable as soon as the writer is done, before the queued signal has been
    // delivered.
    QCOMPARE(cache.families(), (QStringList{"System", "From the importer"}));
    QCOMPARE(testing::pollFor([&] { return deliveries; }, 1), 1);
    QCOMPARE(deliveredOn, QThread::currentThread());
}

// Font queries need a GUI application object, which this macro creates.
QTEST_MAIN(TestFontFamilies)
#include "tst_fontfamilies.moc"
