#include "tests/importer/OBSReaderFixture.h"

#include "Quorvel/importer/PackProbeCache.h"
#include "Quorvel/importer/PackReaders.h"

#include <QElapsedTimer>

using namespace quorvel;
using namespace quorvel::test;

class TestOBSReadLimits : public QObject, public OBSReaderFixture {
    Q_OBJECT

private slots:
    void initTestCase() { writePack(); }

    // A group placed ten times in itself at every level would make ten
    // million items; the read stops at its budget at once.
    void tenFoldSelfNesting()
    {
        QJsonArray items{obs::item("Pic")};
        for (int i = 0; i < 10; ++i)
            items.append(obs::item("G"));
        const QByteArray collection = jsonBytes(obs::collection(
            {obs::image("Pic", "pic.png"), obs::scene("Main", {obs::item("G")})}, {"Main"}, {obs::group("G", items)}));
        const QString path = packFolder() + "/scenes.json";
        QVERIFY(writeFileAt(path, collection));
        QElapsedTimer timer;
        timer.start();
        const PackScan scan = OBSReader::read(path, FileIndex(packFolder()));
        QCOMPARE(scan.scenes.size(), 1);
        QCOMPARE(scan.scenes[0].items.size(), 1000);
        QCOMPARE(scan.notes.size(), 2);
        QVERIFY(scan.notes[0].endsWith(" × item(s) left out – Quorvel makes at most 1,000 layers per scene"));
        QVERIFY(scan.notes[1].endsWith(
            " × item(s) left out – Quorvel reads at most 20,000 items of a pack, shared among its scenes"));
        qInfo("read in %lld ms", timer.elapsed());
    }

    void budgets_data()
    {
        QTest::addColumn<int>("itemsPerScene");
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("scenes");
        QTest::addColumn<int>("lastItems");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("a million repeated scene names")
            << 1 << 1'000'000 << 500 << 1
            << QStringList{"999500 × scene(s) left out – Quorvel reads at most 500 scenes and 20,000 items of a pack"};
        // 30,000 items: each scene may take what earlier ones left, but each
        // later scene keeps 333 (half its share), so the first fifteen are
        // whole and every scene is read.
        QTest::newRow("30,000 items in all")
            << 1000 << 30 << 30 << 333
            << QStringList{"10000 × item(s) left out – Quorvel reads at most 20,000 items of a pack, shared among "
                           "its scenes"};
        QTest::newRow("1,001 layers in a scene")
            << 1001 << 1 << 1 << 1000
            << QStringList{"1 × item(s) left out – Quorvel makes at most 1,000 layers per scene"};
    }

    void budgets()
    {
        QFETCH(int, itemsPerScene);
        QFETCH(int, listed);
        QFETCH(int, scenes);
        QFETCH(int, lastItems);
        QFETCH(QStringList, notes);
        QJsonArray items;
        for (int i = 0; i < itemsPerScene; ++i)
            items.append(obs::item("Pic"));
        // The order written out directly: a million JSON objects built first
        // would only test the test.
        QByteArray order = "\"scene_order\":[";
        order += QByteArray(R"({"name":"Main"},)").repeated(listed);
        order.chop(1);
        order += "]";
        QByteArray collection
            = jsonBytes(obs::collection({obs::image("Pic", "pic.png"), obs::scene("Main", items)}, {"Main"}));
        collection.replace(R"("scene_order":[{"name":"Main"}])", order);
        const QString path = packFolder() + "/scenes.json";
        QVERIFY(writeFileAt(path, collection));
        const PackScan scan = OBSReader::read(path, FileIndex(packFolder()));
        QCOMPARE(scan.scenes.size(), scenes);
        QCOMPARE(scan.scenes.first().items.size(), std::min(itemsPerScene, 1000));
        QCOMPARE(scan.scenes.last().items.size(), lastItems);
        QCOMPARE(scan.notes, notes);
    }

    // A scene nested exponentially deep, listed first, uses up only its own
    // share: the scenes after it are read, and the note says what was left
    // out. A pack of nothing but such a scene says so in its error.
    void runawaySceneStopsAlone_data()
    {
        QTest::addColumn<bool>("withPictures");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("scenes with pictures after it")
            << true
            << QStringList{"# Logo",
                           "Pic: image pic.png at 100,50 size 200×100",
                           "# Background",
                           "Pic: image pic.png at 100,50 size 200×100",
                           "note: 54 × item(s) left out – Quorvel reads at most 20,000 items of a pack, shared "
                           "among its scenes",
                           "note: 1217 × web page source(s) such as alerts or chat – these need a live web page, so "
                           "they're left out"};
        QTest::newRow("nothing else")
            << false
            << QStringList{"error: No scenes with images, videos or text were found in “scenes.json”. Left out: "
                           "43 × item(s) left out – Quorvel reads at most 20,000 items of a pack, shared among "
                           "its scenes."};
    }

    void runawaySceneStopsAlone()
    {
        QFETCH(bool, withPictures);
        QFETCH(QStringList, expected);
        // Ten copies of itself per level, eight levels: 10^8 items unread.
        QJsonArray deep{obs::item("Alerts")};
        for (int i = 0; i < 10; ++i)
            deep.append(obs::item("G"));
        QJsonArray sources{obs::image("Pic", "pic.png"), obs::source("Alerts", "browser_source"),
                           obs::scene("Deep", {obs::item("G")})};
        QStringList order{"Deep"};
        if (withPictures) {
            sources << obs::scene("Logo", {obs::item("Pic")}) << obs::scene("Background", {obs::item("Pic")});
            order << "Logo"
                  << "Background";
        }
        const QStringList outcome = read(jsonBytes(obs::collection(sources, order, {obs::group("G", deep)})));
        QCOMPARE(outcome, expected);
    }

    // Every read of a collection, chosen directly or found in a folder, is
    // refused past the size at which the folder scan stops looking.
    void largeCollectionIsRefused()
    {
        const QString path = m_dir.filePath("big.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(jsonBytes(obs::collection({}))));
        QVERIFY(file.resize(60'000'000)); // sparse: nothing of it is read
        file.close();
        try {
            OBSReader::read(path, FileIndex(m_dir.path()));
            QFAIL("read a 60 MB collection");
        } catch (const ImportError &error) {
            QCOMPARE(error.message(), QStringLiteral("“big.json” isn't an OBS scene collection."));
        }
    }

    void cancellationStopsTheRead()
    {
        CancellationToken token;
        token.cancel();
        const QString path = packFolder() + "/scenes.json";
        QVERIFY(writeFileAt(path,
                            jsonBytes(obs::collection(
                                {obs::image("Pic", "pic.png"), obs::scene("Main", {obs::item("Pic")})}, {"Main"}))));
        QVERIFY_THROWS_EXCEPTION(ImportCancelled, OBSReader::read(path, FileIndex(packFolder()), &token));
        const PackReaders readers = PackReaders::standard(token);
        QVERIFY_THROWS_EXCEPTION(ImportCancelled, readers.readOBS(path, FileIndex(packFolder())));
    }

    // A file many items use is probed once per read, a failure included.
    void probesAreAskedOncePerRead()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath("late.png"), video = dir.filePath("late.webm");
        PackProbeCache cache;
        QCOMPARE(cache.imageSize(picture), std::nullopt);
        QCOMPARE(cache.videoSize(video), std::nullopt);
        QVERIFY(writeFileAt(picture, png(30, 20)));
        QVERIFY(writeFileAt(video, mediaFixture("opaque.webm")));
        QCOMPARE(cache.imageSize(picture), std::nullopt);
        QCOMPARE(cache.videoSize(video), std::nullopt);
        PackProbeCache fresh;
        QCOMPARE(fresh.imageSize(picture), std::optional(QSizeF(30, 20)));
        QCOMPARE(fresh.videoSize(video), std::optional(QSizeF(64, 64)));
        QFile::remove(picture);
        QCOMPARE(fresh.imageSize(picture), std::optional(QSizeF(30, 20)));
    }
};

QTEST_MAIN(TestOBSReadLimits)
#include "tst_obsreadlimits.moc"
