/*
 * Runs a template store against real folders and checks what ends up on disk: the saved list,
 * backups of lists that do not decode, and the asset files that a sweep keeps or deletes. The
 * fixture makes the folders before each test and removes them after it, so a test may break its
 * files freely. Saves happen on another thread, so a test calls waitForSaves, or destroys the
 * store, before it looks at the result. The crash tests need a process they can kill: they start
 * this same program again with an environment variable set, and main then saves lists instead of
 * running tests.
 */
#include "tests/store/TemplateStoreFixture.h"

#include "Quorvel/model/TemplateJSON.h"
#include "Quorvel/store/TemplateStore.h"
#include "platform/Logger.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SampleTemplates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <limits>
#include <mutex>

#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Gives bare file names, not paths. AllEntries lists folders too, so a folder that occupies a
// backup's name is counted as well.
QStringList backupsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("templates-unreadable-*")}, QDir::AllEntries);
}

// Apart from the name, each entry is a copy of one sample. The name carries the prefix and the
// position, for example A0 to A149, so a loaded list shows which save it came from and whether an
// entry is lost or out of order. A count of 0 gives an empty list.
QList<Template> namedList(const QString &prefix, int count)
{
    QList<Template> list;
    const Template sample = everythingTemplate();
    for (int i = 0; i < count; ++i) {
        Template t = sample;
        t.name = prefix + QString::number(i);
        list << t;
    }
    return list;
}

// The child side of the crash tests: saves one large list, or two in turn
// for ever.
int runSavingChild(const QString &folder, bool once)
{
    TemplateStore store(folder, QString());
    // Both lists have the same length and differ in the letter alone, so a file mixed from two
    // saves would show both letters.
    const QList<Template> lists[2] = {namedList(QStringLiteral("A"), 150), namedList(QStringLiteral("B"), 150)};
    QTextStream out(stdout);
    if (once) {
        // No wait is needed here: the store is destroyed on return, and that finishes the pending
        // save.
        store.saveTemplates(lists[1]);
        return 0;
    }
    for (int i = 0;; ++i) {
        store.saveTemplates(lists[i % 2]);
        store.waitForSaves();
        // The line goes out after waitForSaves, so the parent that reads it knows the first save
        // is over. Qt::endl also flushes; without that the text could stay in the buffer and the
        // parent would wait in vain.
        out << "saved " << i << Qt::endl;
    }
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared here. A slot ending in _data
// fills the table for the test of the same name, which then runs once per row. QObject has to stay
// the first base class because moc requires it.
class TestTemplateStore : public QObject, public TemplateStoreFixture {
    Q_OBJECT
private slots:
    // This pair also runs around each data row, so a row cannot find files that an earlier row
    // left behind.
    void init() { makeFolders(); }
    void cleanup() { removeFolders(); }

    void firstStartCreatesFolders();
    void saveAndLoadRoundTrip();
    void newestSaveWins();
    void destructionWritesThePendingSave();
    void undecodableFileIsBackedUp_data();
    void undecodableFileIsBackedUp();
    void loadSetsAsideWhatDoesNotDecode_data();
    void loadSetsAsideWhatDoesNotDecode();
    void failedBackupKeepsTheOriginal();
    void unreadableFileIsNotReplaced();
    void nonFiniteNumberDoesNotStopTheSave();
    void crashDuringSaveLeavesAWholeFile();
    void crashInsideTheWriteKeepsTheOldFile();
    void assetURLResolution_data();
    void assetURLResolution();
    void assetURLSeesNewFilesAtOnce();
    void sweepRemovesOnlyUnusedAssets();
    void sweepWithNoTemplatesEmptiesAssets();
    void storeFilesAreTheUsersAlone();
    void sweepKeepsHeldAssetsAndTheirPartialFiles();
    void sweepAfterSaveDeletesOnlyWhatWasUnused();
    void failedSaveDeletesNoAsset();
};

void TestTemplateStore::firstStartCreatesFolders()
{
    // The capture starts before the store is made, so a message logged while the folders are being
    // created would also fail the test.
    LogCapture log;
    auto store = makeStore();
    QVERIFY(QFileInfo(m_base).isDir());
    QVERIFY(QFileInfo(store->assetsURL()).isDir());
    QVERIFY(QFileInfo(store->fontsURL()).isDir());
    QCOMPARE(store->assetsURL(), m_base + "/Assets");
    QCOMPARE(store->fontsURL(), m_base + "/Fonts");
    // A missing file is an ordinary first start: there is no list, but also no log line and no
    // backup. An empty file is a different case and counts as unreadable.
    QVERIFY(!store->loadTemplates().has_value());
    QVERIFY(log.lines().isEmpty());
    QVERIFY(backupsIn(m_base).isEmpty());
}

void TestTemplateStore::saveAndLoadRoundTrip()
{
    auto store = makeStore();
    const QList<Template> list{everythingTemplate(), bareTemplate()};
    store->saveTemplates(list);
    store->waitForSaves();
    QCOMPARE(store->loadTemplates(), std::optional(list));
    const QByteArray bytes = readFile(store->templatesFileURL());
    // Compares the exact bytes, so the file has to be the pretty style with nothing before or
    // after it.
    QCOMPARE(bytes, TemplateJSON::encodeTemplates(list, TemplateJSON::Style::pretty));
    // Loading again from a fresh store gives the same list.
    store.reset();
    QCOMPARE(makeStore()->loadTemplates(), std::optional(list));
}

void TestTemplateStore::newestSaveWins()
{
    auto store = makeStore();
    QList<QList<Template>> lists;
    // The lengths go from 1 to 7 and start over, so short lists follow longer ones and a leftover
    // tail would show. The last list has i = 39, and 39 % 7 = 4, so it holds five templates, v39-0
    // to v39-4.
    for (int i = 0; i < 40; ++i)
        lists << namedList(QStringLiteral("v%1-").arg(i), 1 + i % 7);
    // The saves are queued without waiting in between. The test demands just that the last one
    // ends up in the file, not that each earlier one is written.
    for (const auto &list : lists)
        store->saveTemplates(list);
    store->waitForSaves();
    QCOMPARE(store->loadTemplates(), std::optional(lists.last()));
}

void TestTemplateStore::destructionWritesThePendingSave()
{
    const QList<Template> list = namedList(QStringLiteral("last"), 20);
    {
        auto store = makeStore();
        store->saveTemplates(namedList(QStringLiteral("first"), 20));
        // The scope closes right after this call with no waitForSaves, so the destructor has to
        // write the list that is still pending.
        store->saveTemplates(list);
    }
    QCOMPARE(makeStore()->loadTemplates(), std::optional(list));
}

void TestTemplateStore::undecodableFileIsBackedUp_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Starts from a valid encoding and damages one key, so the first row is sound JSON that fails
    // on its content alone.
    QJsonArray list = QJsonDocument::fromJson(TemplateJSON::encodeTemplates({everythingTemplate()})).array();
    QJsonObject t = list.at(0).toObject();
    QJsonArray layers = t.value(QStringLiteral("layers")).toArray();
    QJsonObject layer = layers.at(2).toObject();
    layer.remove(QStringLiteral("opacity"));
    // Qt's JSON values are copies, so a change in an inner one does not reach the outer one. Each
    // level is put back in turn: the layer into its layers, the layers into the template, the
    // template into the list. Leaving out one step would leave the row's data valid.
    layers[2] = layer;
    t[QStringLiteral("layers")] = layers;
    list[0] = t;
    QTest::newRow("layer without a required key") << QJsonDocument(list).toJson();
    QTest::newRow("not JSON") << QByteArray("[{\"id\": ");
    QTest::newRow("empty file") << QByteArray();
}

void TestTemplateStore::undecodableFileIsBackedUp()
{
    QFETCH(QByteArray, bytes);
    LogCapture log;
    auto store = makeStore();
    writeFile(store->templatesFileURL(), bytes);

    QVERIFY(!store->loadTemplates().has_value());
    // The number in the name is the fixture's clock in seconds, which stands still until a test
    // moves m_seconds. That makes the name predictable.
    const QString backup = m_base + "/templates-unreadable-1700000000.json";
    QCOMPARE(backupsIn(m_base), QStringList{QFileInfo(backup).fileName()});
    QCOMPARE(readFile(backup), bytes);
    // The backup is a copy, not a move: the original stays in place until a save replaces it.
    QCOMPARE(readFile(store->templatesFileURL()), bytes);
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines().at(0).startsWith(QStringLiteral("Quorvel: could not read templates: ")));

    // A second failure in the same second logs again and leaves the copy.
    QVERIFY(!store->loadTemplates().has_value());
    QCOMPARE(log.lines().size(), 2);
    QCOMPARE(backupsIn(m_base).size(), 1);
    QCOMPARE(readFile(backup), bytes);

    // The backup exists, so the caller's new list may replace the file.
    const QList<Template> fresh{bareTemplate()};
    store->saveTemplates(fresh);
    store->waitForSaves();
    QCOMPARE(store->loadTemplates(), std::optional(fresh));
    QCOMPARE(readFile(backup), bytes);
}

void TestTemplateStore::loadSetsAsideWhatDoesNotDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("loaded"); // names, in order; absent when empty
    QTest::addColumn<int>("setAside"); // -1: nothing reported

    // Encodes count templates named T0, T1 and so on, then turns the first layer's opacity into
    // text in those listed in bad. The file stays valid JSON and just those entries fail to
    // decode. Each index in bad must be below count.
    const auto listWith = [](int count, const QList<int> &bad) {
        QJsonArray list
            = QJsonDocument::fromJson(TemplateJSON::encodeTemplates(namedList(QStringLiteral("T"), count))).array();
        for (int index : bad) {
            QJsonObject t = list.at(index).toObject();
            QJsonArray layers = t.value(QStringLiteral("layers")).toArray();
            QJsonObject layer = layers.at(0).toObject();
            layer[QStringLiteral("opacity")] = QStringLiteral("0.5");
            layers[0] = layer;
            t[QStringLiteral("layers")] = layers;
            list[index] = t;
        }
        return QJsonDocument(list).toJson();
    };
    // The names that should survive, in their old order. For a count of 5 with 0 and 4 bad, these
    // are T1, T2 and T3.
    const auto namesExcept = [](int count, const QList<int> &bad) {
        QStringList names;
        for (int i = 0; i < count; ++i)
            if (!bad.contains(i))
                names << QStringLiteral("T%1").arg(i);
        return names;
    };
    QTest::newRow("all good") << listWith(3, {}) << namesExcept(3, {}) << -1;
    QTest::newRow("one text opacity among 64") << listWith(64, {17}) << namesExcept(64, {17}) << 1;
    QTest::newRow("first and last") << listWith(5, {0, 4}) << namesExcept(5, {0, 4}) << 2;
    QTest::newRow("every template") << listWith(2, {0, 1}) << QStringList() << 2;
    // Here and in the next row the file cannot be taken as a list, so no single template can be
    // counted as bad. The report then says 0, which still means that something went wrong, unlike
    // -1.
    QTest::newRow("not a list") << QByteArray("{\"name\": \"T0\"}") << QStringList() << 0;
    // Dropping the last 20 bytes removes the closing bracket, so the text no longer parses and
    // even the undamaged templates before the cut are not loaded.
    QTest::newRow("cut short") << listWith(3, {}).chopped(20) << QStringList() << 0;
}

void TestTemplateStore::loadSetsAsideWhatDoesNotDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, loaded);
    QFETCH(int, setAside);
    LogCapture log;
    auto store = makeStore();
    writeFile(store->templatesFileURL(), bytes);

    std::optional<UnreadableTemplates> unreadable;
    // The list and the report are separate results, and both can be present: with one bad template
    // among 64, 63 load and the report counts 1.
    const std::optional<QList<Template>> templates = store->loadTemplates(&unreadable);
    QStringList names;
    for (const Template &t : templates.value_or(QList<Template>()))
        names << t.name;
    QCOMPARE(names, loaded);
    // Nothing decoded is no list: the built-in templates take its place.
    QCOMPARE(templates.has_value(), !loaded.isEmpty());
    if (setAside < 0) {
        QVERIFY(!unreadable);
        QVERIFY(backupsIn(m_base).isEmpty());
        QVERIFY(log.lines().isEmpty());
        return;
    }
    // The whole file is kept as it was, and the report says where.
    const QString backup = m_base + "/templates-unreadable-1700000000.json";
    QCOMPARE(unreadable, std::optional(UnreadableTemplates{setAside, backup}));
    QCOMPARE(readFile(backup), bytes);
    // One log line for each template set aside, or a single line when the file as a whole failed:
    // 2 gives 2 lines, 0 gives 1.
    QCOMPARE(log.lines().size(), std::max(setAside, 1));
    for (const QString &line : log.lines())
        QVERIFY(line.startsWith(QStringLiteral("Quorvel: could not read templates: ")));

    // A save of what loaded leaves the copy alone.
    store->saveTemplates(templates.value_or(QList<Template>()));
    store->waitForSaves();
    QCOMPARE(readFile(backup), bytes);
}

void TestTemplateStore::failedBackupKeepsTheOriginal()
{
    LogCapture log;
    auto store = makeStore();
    // Valid JSON, but the name is a number where text is needed, so the template does not decode.
    const QByteArray broken("[{\"name\": 1}]");
    writeFile(store->templatesFileURL(), broken);
    // Something that is not a copy of the list already has the backup's name.
    QVERIFY(QDir().mkpath(m_base + "/templates-unreadable-1700000000.json"));

    QVERIFY(!store->loadTemplates().has_value());
    QVERIFY(log.lines().join(u'\n').contains(QStringLiteral("could not back up")));

    const QList<Template> fresh{bareTemplate()};
    store->saveTemplates(fresh);
    store->waitForSaves();
    // With no backup made, this file is the one copy of the old list. The save has to give up and
    // log that rather than write over it.
    QCOMPARE(readFile(store->templatesFileURL()), broken);
    QVERIFY(log.lines().last().startsWith(QStringLiteral("Quorvel: could not save templates: ")));

    // Once a copy can be made the save goes ahead.
    m_seconds += 1;
    store->saveTemplates(fresh);
    store->waitForSaves();
    QCOMPARE(readFile(m_base + "/templates-unreadable-1700000001.json"), broken);
    QCOMPARE(store->loadTemplates(), std::optional(fresh));
}

void TestTemplateStore::unreadableFileIsNotReplaced()
{
    LogCapture log;
    auto store = makeStore();
    // A path that exists but cannot be read as a file.
    QVERIFY(QDir().mkpath(store->templatesFileURL()));
    // The file inside shows afterwards that the folder was neither removed nor replaced.
    writeFile(store->templatesFileURL() + "/inside", "keep");

    QVERIFY(!store->loadTemplates().has_value());
    QVERIFY(log.lines().join(u'\n').contains(QStringLiteral("Quorvel: could not read templates: ")));
    store->saveTemplates({bareTemplate()});
    store->waitForSaves();
    QCOMPARE(readFile(store->templatesFileURL() + "/inside"), QByteArray("keep"));
    QVERIFY(log.lines().last().startsWith(QStringLiteral("Quorvel: could not save templates: ")));
}

void TestTemplateStore::nonFiniteNumberDoesNotStopTheSave()
{
    LogCapture log;
    auto store = makeStore();
    const Template good = everythingTemplate();
    Template bad = everythingTemplate();
    // JSON has no way to write NaN or infinity. One such value sits in a layer and one in the
    // template itself, so both depths are covered.
    bad.layers[1].opacity = std::numeric_limits<double>::quiet_NaN();
    bad.transitionDuration = std::numeric_limits<double>::infinity();
    store->saveTemplates({good, bad});
    store->waitForSaves();

    const std::optional<QList<Template>> loaded = store->loadTemplates();
    QVERIFY(loaded.has_value());
    // The bad numbers come back as 0 and everything else is unchanged. Comparing with bad itself
    // could not work, as NaN is not equal to NaN.
    Template expected = bad;
    expected.layers[1].opacity = 0;
    expected.transitionDuration = 0;
    QCOMPARE(*loaded, (QList<Template>{good, expected}));
    const QString lines = log.lines().join(u'\n');
    // The log gives the path to the value, counted from 0: the second template, its second layer.
    QVERIFY2(lines.contains(QStringLiteral("[1].layers[1].opacity")), qPrintable(lines));
    QVERIFY(lines.contains(QStringLiteral("[1].transitionDuration")));
}

void TestTemplateStore::crashDuringSaveLeavesAWholeFile()
{
    const QString templatesFile = m_base + "/templates.json";
    auto randomDelay = QRandomGenerator::global();
    // The rounds share one folder, so each later child starts with whatever the killed one before
    // it left there.
    for (int round = 0; round < 6; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVEL_SAVING_CHILD"), m_base);
        child.setProcessEnvironment(env);
        // Starts this same program; the variable set above makes it save lists instead of running
        // the tests.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // Let it finish a save or two, then kill it somewhere inside the next.
        QVERIFY(child.waitForReadyRead(60000));
        // Between 1 and 599 ms, so that the kill falls at a different point of a save in each
        // round.
        QThread::msleep(randomDelay->bounded(1, 600));
        // The child cannot catch this kill, so no destructor gets the chance to finish the write.
        child.kill();
        QVERIFY(child.waitForFinished());

        const QList<Template> saved = TemplateJSON::decodeTemplates(readFile(templatesFile));
        QCOMPARE(saved.size(), 150);
        // The first name tells which list was being read, A or B. Each other name must carry the
        // same letter and its own index, so a file put together from two saves fails here.
        const QChar which = saved.first().name.at(0);
        for (qsizetype i = 0; i < saved.size(); ++i)
            QCOMPARE(saved.at(i).name, which + QString::number(i));
    }
}

void TestTemplateStore::crashInsideTheWriteKeepsTheOldFile()
{
    const QList<Template> old{bareTemplate()};
    // The store is a temporary and is destroyed at the end of this statement, which writes the
    // save before the file is read below.
    makeStore()->saveTemplates(old);
    const QString templatesFile = m_base + "/templates.json";
    const QByteArray oldBytes = readFile(templatesFile);
    QVERIFY(!oldBytes.isEmpty());

    // The child may write at most 200 blocks per file; writing the large list
    // passes that and the system kills it in the middle of the write.
    const auto runChild = [&](bool limited) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVEL_SAVING_CHILD"), m_base);
        env.insert(QStringLiteral("QUORVEL_SAVING_CHILD_ONCE"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        const QString limit = limited ? QStringLiteral("ulimit -f 200; ") : QString();
        child.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), limit + QStringLiteral("exec \"$0\""), QCoreApplication::applicationFilePath()});
        if (!child.waitForFinished(120000))
            child.kill();
        return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    };

    // The limited child has to fail. Had it succeeded, or stopped at no limit, the unchanged file
    // below would prove nothing about a broken write.
    QVERIFY(!runChild(true));
    QCOMPARE(readFile(templatesFile), oldBytes);
    QCOMPARE(makeStore()->loadTemplates()->size(), 1);

    // The counterpart: the same child without the limit does replace the file, so it was the limit
    // that stopped the first one.
    QVERIFY(runChild(false));
    const std::optional<QList<Template>> loaded = makeStore()->loadTemplates();
    QVERIFY(loaded.has_value());
    QCOMPARE(loaded->size(), 150);
    QCOMPARE(loaded->last().name, QStringLiteral("B149"));
}

void TestTemplateStore::assetURLResolution_data()
{
    QTest::addColumn<QString>("assetID");
    QTest::addColumn<QStringList>("inAssets");
    QTest::addColumn<QStringList>("inResources");
    QTest::addColumn<QString>("expected"); // "assets/<name>", "resources/<name>" or empty

    const QStringList none;
    QTest::newRow("empty") << QString() << QStringList{QString()} << none << QString();
    // The file exists in both folders, so the empty result comes from the slash in the ID and not
    // from a missing file.
    QTest::newRow("slash") << "a/b.png" << QStringList{"a/b.png"} << QStringList{"a/b.png"} << QString();
    QTest::newRow("dot") << "." << none << none << QString();
    QTest::newRow("dot dot") << ".." << none << none << QString();
    // The test writes templates.json one level above Assets, so this path leads to a real file and
    // still has to be refused.
    QTest::newRow("climbing") << "../templates.json" << none << none << QString();
    QTest::newRow("stored asset") << "A.png" << QStringList{"A.png"} << none << "assets/A.png";
    QTest::newRow("bundled picture") << "starter-logo.png" << none << QStringList{"starter-logo.png"}
                                     << "resources/starter-logo.png";
    QTest::newRow("stored asset wins") << "starter-logo.png" << QStringList{"starter-logo.png"}
                                       << QStringList{"starter-logo.png"} << "assets/starter-logo.png";
    QTest::newRow("no extension, stored")
        << "plain" << QStringList{"plain"} << QStringList{"plain.png"} << "assets/plain";
    // An ID without an extension is looked up among the bundled files as png first: with both
    // plain.png and plain there, plain.png is the answer. A stored file, as in the row above, is
    // matched by its exact name and comes before either.
    QTest::newRow("no extension, bundled as png")
        << "plain" << none << QStringList{"plain.png", "plain"} << "resources/plain.png";
    QTest::newRow("missing") << "gone.png" << none << QStringList{"other.png"} << QString();
}

void TestTemplateStore::assetURLResolution()
{
    QFETCH(QString, assetID);
    QFETCH(QStringList, inAssets);
    QFETCH(QStringList, inResources);
    QFETCH(QString, expected);
    auto store = makeStore();
    for (const QString &name : inAssets) {
        if (!name.isEmpty())
            writeFile(store->assetsURL() + u'/' + name, "asset");
    }
    for (const QString &name : inResources)
        writeFile(m_resources + u'/' + name, "bundled");
    writeFile(m_base + "/templates.json", "[]");

    const std::optional<QString> url = store->assetURL(assetID);
    if (expected.isEmpty()) {
        QVERIFY2(!url, qPrintable(url.value_or(QString())));
        return;
    }
    QVERIFY(url.has_value());
    const QString root = expected.startsWith(QLatin1String("assets/")) ? store->assetsURL() : m_resources;
    // Cuts the part before the first slash, so assets/A.png becomes A.png under the root chosen
    // above.
    QCOMPARE(*url, root + u'/' + expected.section(u'/', 1));
}

void TestTemplateStore::assetURLSeesNewFilesAtOnce()
{
    auto store = makeStore();
    const QString id = TemplateStore::newAssetID(QStringLiteral("png"));
    // Asking before the file exists matters: a store that remembered the miss would fail the
    // lookup below.
    QVERIFY(!store->assetURL(id));
    writeFile(*store->assetFilePath(id), "x");
    QCOMPARE(store->assetURL(id), store->assetFilePath(id));
    // assetFilePath answers for a file that does not exist yet, as the write above needs, but not
    // for an ID that leads out of the folder.
    QVERIFY(!store->assetFilePath(QStringLiteral("../x")));
}

void TestTemplateStore::sweepRemovesOnlyUnusedAssets()
{
    auto store = makeStore();
    const QString assets = store->assetsURL();
    for (const char *name : {"used.png", "hidden-layer.png", "unused.png", ".hidden", "clipboard.png", "held.mov",
                             "in-backup.png", "background.png", "video.mov"})
        writeFile(assets + u'/' + QLatin1String(name), "x");
    writeFile(assets + "/folder/inner.png", "x");
    writeFile(m_resources + "/starter-logo.png", "bundled");
    // The text breaks off and is not valid JSON, yet the asset it names must survive, so the sweep
    // cannot depend on decoding a backup. Deleting the picture would spoil a later repair of that
    // list.
    writeFile(m_base + "/templates-unreadable-5.json", "[{\"assetID\": \"in-backup.png\", broken");

    Template t = bareTemplate();
    t.layers << imageLayer(QStringLiteral("used.png")) << videoLayer(QStringLiteral("video.mov"))
             << imageLayer(QStringLiteral("starter-logo.png"));
    // A hidden layer can be shown again, so its picture counts as used.
    Layer hidden = imageLayer(QStringLiteral("hidden-layer.png"));
    hidden.isHidden = true;
    t.layers << hidden;
    TemplateBackground background; // kind none, still carrying an asset
    background.assetID = QStringLiteral("background.png");
    t.background = background;

    // No template names this file; the hold is the one thing that keeps it.
    store->holdAsset(QStringLiteral("held.mov"));
    store->removeUnusedAssets({t}, {QStringLiteral("clipboard.png")});
    // The Hidden flag is needed for the check: without it a leftover .hidden would go unnoticed.
    QStringList left = QDir(assets).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    QCOMPARE(left,
             (QStringList{"background.png", "clipboard.png", "held.mov", "hidden-layer.png", "in-backup.png",
                          "used.png", "video.mov"}));
    QVERIFY(QFile::exists(m_resources + "/starter-logo.png"));

    // A released hold no longer protects the file.
    store->releaseAsset(QStringLiteral("held.mov"));
    store->removeUnusedAssets({t}, {QStringLiteral("clipboard.png")});
    QVERIFY(!QFile::exists(assets + "/held.mov"));
}

void TestTemplateStore::sweepWithNoTemplatesEmptiesAssets()
{
    auto store = makeStore();
    writeFile(store->assetsURL() + "/a.png", "x");
    writeFile(store->assetsURL() + "/.b", "x");
    writeFile(store->assetsURL() + "/sub/c.png", "x");
    writeFile(m_temp->filePath("outside/keep.png"), "x");
    // The sweep must delete the link itself and not follow it, or it would empty a folder outside
    // the store.
    QVERIFY(QFile::link(m_temp->filePath("outside"), store->assetsURL() + "/link"));
    store->removeUnusedAssets({});
    // The System flag makes a link with a missing target count too, so a leftover link cannot pass
    // for an empty folder.
    QVERIFY(QDir(store->assetsURL()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QVERIFY(QFile::exists(m_temp->filePath("outside/keep.png")));
}

// Whatever the mode of the files they came from.
void TestTemplateStore::storeFilesAreTheUsersAlone()
{
    auto store = makeStore();
    // Gives the permission bits alone. A file that cannot be examined yields 0, which fails the
    // comparison with 0600 instead of passing unseen.
    const auto mode = [](const QString &path) {
        struct stat status { };
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
    };
    writeFile(store->templatesFileURL(), "[{\"name\": 1}]");
    // Qt keeps one hex digit each for owner, user, group and others, and 6 is read plus write. The
    // file thus starts out open to everyone, and a backup that copied its mode would fail the next
    // check.
    QVERIFY(QFile::setPermissions(store->templatesFileURL(), QFileDevice::Permissions(0x6666)));
    QVERIFY(!store->loadTemplates());
    QCOMPARE(mode(m_base + "/templates-unreadable-1700000000.json"), mode_t(0600));
    store->saveTemplates({bareTemplate()});
    store->waitForSaves();
    QCOMPARE(mode(store->templatesFileURL()), mode_t(0600));

    Template t = bareTemplate();
    t.layers << imageLayer(QStringLiteral("a.png"));
    TemplateFile file{1, t, {{QStringLiteral("a.png"), QByteArray("a")}}};
    const QString path = m_temp->filePath(QStringLiteral("t.quorvel"));
    writeFile(path, TemplateJSON::encodeTemplateFile(file));
    const Template imported = store->importTemplate(path);
    // The asset is found through the imported template's own ID, so the test does not rely on an
    // import keeping the name a.png.
    QCOMPARE(mode(*store->assetURL(imported.assetIDs().value(0))), mode_t(0600));
}

void TestTemplateStore::sweepKeepsHeldAssetsAndTheirPartialFiles()
{
    auto store = makeStore();
    const QDir assets(store->assetsURL());
    for (const char *name : {"HELD.mov", "HELD.mov.part", "OTHER.mov.part"}) {
        QFile file(assets.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    store->holdAsset(QStringLiteral("HELD.mov"));
    store->removeUnusedAssets({});
    QVERIFY(assets.exists(QStringLiteral("HELD.mov")));
    // The hold names HELD.mov, and the .part file beside it is covered as well, so a sweep cannot
    // take away a file that is still being written. OTHER.mov.part has no such hold and goes.
    QVERIFY(assets.exists(QStringLiteral("HELD.mov.part")));
    QVERIFY(!assets.exists(QStringLiteral("OTHER.mov.part")));
    store->releaseAsset(QStringLiteral("HELD.mov"));
    store->removeUnusedAssets({});
    QVERIFY(!assets.exists(QStringLiteral("HELD.mov")));
}

void TestTemplateStore::sweepAfterSaveDeletesOnlyWhatWasUnused()
{
    auto store = makeStore();
    const QDir assets(store->assetsURL());
    for (const char *name : {"used.png", "unused.png", "clipboard.png"})
        writeFile(assets.filePath(QLatin1String(name)), "x");
    Template kept = bareTemplate();
    kept.layers << imageLayer(QStringLiteral("used.png"));

    // A long save first keeps the save thread busy while files appear below.
    store->saveTemplates(namedList(QStringLiteral("busy"), 300));
    // The deletion waits for the save, but what may be deleted is settled at the time of the call.
    // That is why late.png, written just afterwards and named by no template, has to stay.
    store->saveTemplatesThenRemoveUnusedAssets({kept}, {kept}, {QStringLiteral("clipboard.png")});
    // An import that lands after the call is not the sweep's business.
    writeFile(assets.filePath(QStringLiteral("late.png")), "x");
    store->waitForSaves();

    QCOMPARE(store->loadTemplates(), std::optional(QList<Template>{kept}));
    QStringList left = assets.entryList(QDir::Files);
    left.sort();
    QCOMPARE(left, (QStringList{"clipboard.png", "late.png", "used.png"}));
}

void TestTemplateStore::failedSaveDeletesNoAsset()
{
    auto store = makeStore();
    writeFile(store->assetsURL() + "/unused.png", "x");
    // A folder in the list's place: the write cannot replace it.
    QVERIFY(QDir().mkpath(store->templatesFileURL()));
    LogCapture log;
    store->saveTemplatesThenRemoveUnusedAssets({bareTemplate()}, {});
    store->waitForSaves();
    // When the save fails, the list on disk is still the old one and may name files that the new
    // list no longer uses, so the sweep is skipped with it.
    QVERIFY(QFile::exists(store->assetsURL() + "/unused.png"));
    // One line for the failed save; the skipped sweep adds none of its own.
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines().first().startsWith(QStringLiteral("Quorvel: could not save templates: ")));

    // Once the list can be written, the next sweep goes ahead.
    QVERIFY(QDir(store->templatesFileURL()).removeRecursively());
    store->saveTemplatesThenRemoveUnusedAssets({bareTemplate()}, {});
    store->waitForSaves();
    QVERIFY(!QFile::exists(store->assetsURL() + "/unused.png"));
}

int main(int argc, char *argv[])
{
    // Decides which role this process plays. A child must not go on to run the tests, or it would
    // start children of its own.
    const QString childFolder = qEnvironmentVariable("QUORVEL_SAVING_CHILD");
    // Needed in both roles; the tests also get the path of this program from it to start the
    // child.
    QCoreApplication app(argc, argv);
    // For the second variable it is enough to be set; its value is not looked at.
    if (!childFolder.isEmpty())
        return runSavingChild(childFolder, qEnvironmentVariableIsSet("QUORVEL_SAVING_CHILD_ONCE"));
    TestTemplateStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_templatestore.moc"
