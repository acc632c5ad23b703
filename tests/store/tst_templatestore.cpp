#include "Quorvel/model/TemplateJSON.h"
#include "Quorvel/store/TemplateStore.h"
#include "platform/Logger.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SampleTemplates.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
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

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList backupsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("templates-unreadable-*")}, QDir::AllEntries);
}

Layer imageLayer(const std::optional<QString> &asset)
{
    ImageContent image;
    image.assetID = asset;
    return Layer(QStringLiteral("Picture"), image, LayerFrame{0, 0, 10, 10});
}

Layer videoLayer(const QString &asset)
{
    VideoContent video;
    video.assetID = asset;
    return Layer(QStringLiteral("Video"), video, LayerFrame{0, 0, 10, 10});
}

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

const QRegularExpression
    newIDPattern(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(.+)$"));

// The child side of the crash tests: saves one large list, or two in turn
// for ever.
int runSavingChild(const QString &folder, bool once)
{
    TemplateStore store(folder, QString());
    const QList<Template> lists[2] = {namedList(QStringLiteral("A"), 150), namedList(QStringLiteral("B"), 150)};
    QTextStream out(stdout);
    if (once) {
        store.saveTemplates(lists[1]);
        return 0;
    }
    for (int i = 0;; ++i) {
        store.saveTemplates(lists[i % 2]);
        store.waitForSaves();
        out << "saved " << i << Qt::endl;
    }
}

} // namespace

class TestTemplateStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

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
    void exportAndImportCarryAssets();
    void importTwiceGivesSeparateCopies();
    void importedAssetNames_data();
    void importedAssetNames();
    void importAndExportFailures();
    void importChecksEveryAssetBeforeWritingAny();
    void importReadsFilesOfOtherJSONWriters();
    void filesPastTheSizeLimitAreRefused();
    void importWritesOnlyTheAssetsTheTemplateUses();
    void importBoundsTheAssetEntries_data();
    void importBoundsTheAssetEntries();
    void storeFilesAreTheUsersAlone();
    void importsLandInTheStoreFolders();
    void sweepKeepsHeldAssetsAndTheirPartialFiles();
    void sweepAfterSaveDeletesOnlyWhatWasUnused();
    void failedSaveDeletesNoAsset();

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_base;
    QString m_resources;
    qint64 m_seconds = 1700000000;
    std::unique_ptr<TemplateStore> makeStore()
    {
        return std::make_unique<TemplateStore>(m_base, m_resources, [this] { return m_seconds; });
    }
};

void TestTemplateStore::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_base = m_temp->filePath(QStringLiteral("data/Quorvel"));
    m_resources = m_temp->filePath(QStringLiteral("resources"));
    QDir().mkpath(m_resources);
    m_seconds = 1700000000;
}

void TestTemplateStore::cleanup()
{
    m_temp.reset();
}

void TestTemplateStore::firstStartCreatesFolders()
{
    LogCapture log;
    auto store = makeStore();
    QVERIFY(QFileInfo(m_base).isDir());
    QVERIFY(QFileInfo(store->assetsURL()).isDir());
    QVERIFY(QFileInfo(store->fontsURL()).isDir());
    QCOMPARE(store->assetsURL(), m_base + "/Assets");
    QCOMPARE(store->fontsURL(), m_base + "/Fonts");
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
    QCOMPARE(bytes, TemplateJSON::encodeTemplates(list, TemplateJSON::Style::pretty));
    // Loading again from a fresh store gives the same list.
    store.reset();
    QCOMPARE(makeStore()->loadTemplates(), std::optional(list));
}

void TestTemplateStore::newestSaveWins()
{
    auto store = makeStore();
    QList<QList<Template>> lists;
    for (int i = 0; i < 40; ++i)
        lists << namedList(QStringLiteral("v%1-").arg(i), 1 + i % 7);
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
        store->saveTemplates(list);
    }
    QCOMPARE(makeStore()->loadTemplates(), std::optional(list));
}

void TestTemplateStore::undecodableFileIsBackedUp_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QJsonArray list = QJsonDocument::fromJson(TemplateJSON::encodeTemplates({everythingTemplate()})).array();
    QJsonObject t = list.at(0).toObject();
    QJsonArray layers = t.value(QStringLiteral("layers")).toArray();
    QJsonObject layer = layers.at(2).toObject();
    layer.remove(QStringLiteral("opacity"));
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
    const QString backup = m_base + "/templates-unreadable-1700000000.json";
    QCOMPARE(backupsIn(m_base), QStringList{QFileInfo(backup).fileName()});
    QCOMPARE(readFile(backup), bytes);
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
    QTest::newRow("not a list") << QByteArray("{\"name\": \"T0\"}") << QStringList() << 0;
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
    const QByteArray broken("[{\"name\": 1}]");
    writeFile(store->templatesFileURL(), broken);
    // Something that is not a copy of the list already has the backup's name.
    QVERIFY(QDir().mkpath(m_base + "/templates-unreadable-1700000000.json"));

    QVERIFY(!store->loadTemplates().has_value());
    QVERIFY(log.lines().join(u'\n').contains(QStringLiteral("could not back up")));

    const QList<Template> fresh{bareTemplate()};
    store->saveTemplates(fresh);
    store->waitForSaves();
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
    bad.layers[1].opacity = std::numeric_limits<double>::quiet_NaN();
    bad.transitionDuration = std::numeric_limits<double>::infinity();
    store->saveTemplates({good, bad});
    store->waitForSaves();

    const std::optional<QList<Template>> loaded = store->loadTemplates();
    QVERIFY(loaded.has_value());
    Template expected = bad;
    expected.layers[1].opacity = 0;
    expected.transitionDuration = 0;
    QCOMPARE(*loaded, (QList<Template>{good, expected}));
    const QString lines = log.lines().join(u'\n');
    QVERIFY2(lines.contains(QStringLiteral("[1].layers[1].opacity")), qPrintable(lines));
    QVERIFY(lines.contains(QStringLiteral("[1].transitionDuration")));
}

void TestTemplateStore::crashDuringSaveLeavesAWholeFile()
{
    const QString templatesFile = m_base + "/templates.json";
    auto randomDelay = QRandomGenerator::global();
    for (int round = 0; round < 6; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVEL_SAVING_CHILD"), m_base);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // Let it finish a save or two, then kill it somewhere inside the next.
        QVERIFY(child.waitForReadyRead(60000));
        QThread::msleep(randomDelay->bounded(1, 600));
        child.kill();
        QVERIFY(child.waitForFinished());

        const QList<Template> saved = TemplateJSON::decodeTemplates(readFile(templatesFile));
        QCOMPARE(saved.size(), 150);
        const QChar which = saved.first().name.at(0);
        for (qsizetype i = 0; i < saved.size(); ++i)
            QCOMPARE(saved.at(i).name, which + QString::number(i));
    }
}

void TestTemplateStore::crashInsideTheWriteKeepsTheOldFile()
{
    const QList<Template> old{bareTemplate()};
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

    QVERIFY(!runChild(true));
    QCOMPARE(readFile(templatesFile), oldBytes);
    QCOMPARE(makeStore()->loadTemplates()->size(), 1);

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
    QTest::newRow("slash") << "a/b.png" << QStringList{"a/b.png"} << QStringList{"a/b.png"} << QString();
    QTest::newRow("dot") << "." << none << none << QString();
    QTest::newRow("dot dot") << ".." << none << none << QString();
    QTest::newRow("climbing") << "../templates.json" << none << none << QString();
    QTest::newRow("stored asset") << "A.png" << QStringList{"A.png"} << none << "assets/A.png";
    QTest::newRow("bundled picture") << "starter-logo.png" << none << QStringList{"starter-logo.png"}
                                     << "resources/starter-logo.png";
    QTest::newRow("stored asset wins") << "starter-logo.png" << QStringList{"starter-logo.png"}
                                       << QStringList{"starter-logo.png"} << "assets/starter-logo.png";
    QTest::newRow("no extension, stored")
        << "plain" << QStringList{"plain"} << QStringList{"plain.png"} << "assets/plain";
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
    QCOMPARE(*url, root + u'/' + expected.section(u'/', 1));
}

void TestTemplateStore::assetURLSeesNewFilesAtOnce()
{
    auto store = makeStore();
    const QString id = TemplateStore::newAssetID(QStringLiteral("png"));
    QVERIFY(!store->assetURL(id));
    writeFile(*store->assetFilePath(id), "x");
    QCOMPARE(store->assetURL(id), store->assetFilePath(id));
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
    writeFile(m_base + "/templates-unreadable-5.json", "[{\"assetID\": \"in-backup.png\", broken");

    Template t = bareTemplate();
    t.layers << imageLayer(QStringLiteral("used.png")) << videoLayer(QStringLiteral("video.mov"))
             << imageLayer(QStringLiteral("starter-logo.png"));
    Layer hidden = imageLayer(QStringLiteral("hidden-layer.png"));
    hidden.isHidden = true;
    t.layers << hidden;
    TemplateBackground background; // kind none, still carrying an asset
    background.assetID = QStringLiteral("background.png");
    t.background = background;

    store->holdAsset(QStringLiteral("held.mov"));
    store->removeUnusedAssets({t}, {QStringLiteral("clipboard.png")});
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
    QVERIFY(QFile::link(m_temp->filePath("outside"), store->assetsURL() + "/link"));
    store->removeUnusedAssets({});
    QVERIFY(QDir(store->assetsURL()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QVERIFY(QFile::exists(m_temp->filePath("outside/keep.png")));
}

void TestTemplateStore::exportAndImportCarryAssets()
{
    auto store = makeStore();
    const QByteArray picture("\x89PNG picture bytes\x00\xff", 21);
    const QByteArray movie("movie bytes");
    const QByteArray logo("bundled logo");
    writeFile(store->assetsURL() + "/PIC.png", picture);
    writeFile(store->assetsURL() + "/clip.mov", movie);
    writeFile(store->assetsURL() + "/bg.jpg", "background");
    writeFile(m_resources + "/starter-logo.png", logo);

    Template t = everythingTemplate();
    t.layers = {imageLayer(QStringLiteral("PIC.png")),          videoLayer(QStringLiteral("clip.mov")),
                imageLayer(QStringLiteral("starter-logo.png")), imageLayer(QStringLiteral("deleted.png")),
                imageLayer(QStringLiteral("PIC.png")),          imageLayer(std::nullopt)};
    t.background->assetID = QStringLiteral("bg.jpg");
    t.background->kind = BackgroundKind::none;

    const QString path = m_temp->filePath(QStringLiteral("Lower third.quorvel"));
    store->exportTemplate(t, path);
    const QByteArray written = readFile(path);
    QVERIFY(!written.contains('\n'));
    const TemplateFile file = TemplateJSON::decodeTemplateFile(written);
    QCOMPARE(file.version, qint64(1));
    QCOMPARE(file.templateValue, t);
    QCOMPARE(file.assets.keys(), (QStringList{"PIC.png", "bg.jpg", "clip.mov", "starter-logo.png"}));
    QCOMPARE(file.assets.value("PIC.png"), picture);
    QCOMPARE(file.assets.value("starter-logo.png"), logo);

    const Template imported = store->importTemplate(path);
    QVERIFY(imported.id != t.id);
    QCOMPARE(imported.name, t.name);
    QCOMPARE(imported.folder, t.folder);
    QVERIFY(!imported.hotkey);
    QVERIFY(!imported.libraryID);
    QCOMPARE(imported.transitionDuration, t.transitionDuration);
    QCOMPARE(imported.layers.size(), t.layers.size());
    const QStringList ids = imported.assetIDs();
    QCOMPARE(ids.size(), 6);
    const auto bytesOf = [&](const QString &id) { return readFile(*store->assetURL(id)); };
    QVERIFY(newIDPattern.match(ids[0]).hasMatch());
    QCOMPARE(ids[0], ids[4]); // one file for the repeated picture
    QCOMPARE(bytesOf(ids[0]), picture);
    QCOMPARE(bytesOf(ids[1]), movie);
    QVERIFY(ids[1].endsWith(QLatin1String(".mov")));
    QVERIFY(newIDPattern.match(ids[2]).hasMatch());
    QCOMPARE(*store->assetURL(ids[2]), *store->assetFilePath(ids[2])); // no longer needs the bundle
    QCOMPARE(bytesOf(ids[2]), logo);
    QCOMPARE(ids[3], QStringLiteral("deleted.png"));
    QVERIFY(ids[5].endsWith(QLatin1String(".jpg")));
    QCOMPARE(imported.background->kind, BackgroundKind::none);
    for (qsizetype i = 0; i < t.layers.size(); ++i)
        QVERIFY(imported.layers.at(i).id != t.layers.at(i).id);
}

void TestTemplateStore::importTwiceGivesSeparateCopies()
{
    auto store = makeStore();
    writeFile(store->assetsURL() + "/a.png", "a");
    Template t = bareTemplate();
    t.layers << imageLayer(QStringLiteral("a.png"));
    const QString path = m_temp->filePath(QStringLiteral("t.quorvel"));
    store->exportTemplate(t, path);
    const Template first = store->importTemplate(path);
    const Template second = store->importTemplate(path);
    QVERIFY(first.id != second.id);
    QVERIFY(first.layers[0].id != second.layers[0].id);
    QVERIFY(first.assetIDs() != second.assetIDs());
    QCOMPARE(first.name, QStringLiteral("Bare"));
    QCOMPARE(second.name, QStringLiteral("Bare"));
    QCOMPARE(QDir(store->assetsURL()).entryList(QDir::Files).size(), 3);
}

void TestTemplateStore::importedAssetNames_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("extension");
    QTest::newRow("lower case") << "a.gif"
                                << "gif";
    QTest::newRow("upper case kept") << "X.PNG"
                                     << "PNG";
    QTest::newRow("no extension") << "picture"
                                  << "png";
    QTest::newRow("hidden name") << ".profile"
                                 << "png";
    QTest::newRow("climbing out") << "a.png/../../../x"
                                  << "png";
    QTest::newRow("climbing with extension") << "../../../.config/autostart/x.desktop"
                                             << "desktop";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "png";
    QTest::newRow("backslashes") << "..\\..\\evil.mp4"
                                 << "mp4";
    QTest::newRow("dot dot") << ".."
                             << "png";
    QTest::newRow("separator in extension") << "a.p/ng"
                                            << "png";
    QTest::newRow("odd characters") << "a.p ng"
                                    << "png";
    QTest::newRow("non-ASCII extension") << "a.p\u00E9"
                                         << "png";
    QTest::newRow("overlong extension") << "a.abcdefghijklmnopq"
                                        << "png";
    QTest::newRow("trailing dot") << "a."
                                  << "png";
    QTest::newRow("empty key") << ""
                               << "png";
}

void TestTemplateStore::importedAssetNames()
{
    QFETCH(QString, key);
    QFETCH(QString, extension);
    auto store = makeStore();
    Template t = bareTemplate();
    t.layers << imageLayer(key);
    TemplateFile file{1, t, {}};
    file.assets.insert(key, "payload");
    const QString path = m_temp->filePath(QStringLiteral("hostile.quorvel"));
    writeFile(path, TemplateJSON::encodeTemplateFile(file));
    const QStringList before = QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const Template imported = store->importTemplate(path);
    const QString newID = *std::get<ImageContent>(imported.layers[0].content).assetID;
    const QRegularExpressionMatch match = newIDPattern.match(newID);
    QVERIFY2(match.hasMatch(), qPrintable(newID));
    QCOMPARE(match.captured(1), extension);
    QCOMPARE(QDir(store->assetsURL()).entryList(QDir::Files), QStringList{newID});
    QCOMPARE(readFile(store->assetsURL() + u'/' + newID), QByteArray("payload"));
    QCOMPARE(QDir(m_temp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(QDir(m_base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"Assets", "Fonts"}));
}

void TestTemplateStore::importAndExportFailures()
{
    auto store = makeStore();
    QVERIFY_THROWS_EXCEPTION(ImportError, store->importTemplate(m_temp->filePath("missing.quorvel")));

    const QString notJSON = m_temp->filePath("bad.quorvel");
    writeFile(notJSON, "not a template");
    QVERIFY_THROWS_EXCEPTION(TemplateJSONError, store->importTemplate(notJSON));

    const QString noAssets = m_temp->filePath("no-assets.quorvel");
    writeFile(noAssets, "{\"version\":1,\"template\":" + TemplateJSON::encodeTemplate(bareTemplate()) + "}");
    QVERIFY_THROWS_EXCEPTION(TemplateJSONError, store->importTemplate(noAssets));

    const QString version7 = m_temp->filePath("v7.quorvel");
    writeFile(version7,
              "{\"version\":7,\"assets\":{},\"template\":" + TemplateJSON::encodeTemplate(bareTemplate()) + "}");
    QCOMPARE(store->importTemplate(version7).name, QStringLiteral("Bare"));

    Template bad = bareTemplate();
    bad.transitionDuration = std::numeric_limits<double>::quiet_NaN();
    const QString target = m_temp->filePath("nan.quorvel");
    QVERIFY_THROWS_EXCEPTION(TemplateJSONError, store->exportTemplate(bad, target));
    QVERIFY(!QFile::exists(target));
    QVERIFY_THROWS_EXCEPTION(ImportError,
                             store->exportTemplate(bareTemplate(), m_temp->filePath("no/such/folder/x.quorvel")));
}

void TestTemplateStore::importChecksEveryAssetBeforeWritingAny()
{
    auto store = makeStore();
    Template t = bareTemplate();
    t.layers << imageLayer(QStringLiteral("a.png")) << imageLayer(QStringLiteral("b.png"));
    const QString path = m_temp->filePath(QStringLiteral("half.quorvel"));
    writeFile(path,
              "{\"version\":1,\"assets\":{\"a.png\":\"QUJD\",\"b.png\":\"QU*D\"},\"template\":"
                  + TemplateJSON::encodeTemplate(t) + "}");
    try {
        store->importTemplate(path);
        QFAIL("imported");
    } catch (const TemplateJSONError &error) {
        QCOMPARE(error.codingPath(), QStringLiteral("assets.b.png"));
    }
    QCOMPARE(QDir(store->assetsURL()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Other writers escape the slashes of Base64 text and may add spaces.
void TestTemplateStore::importReadsFilesOfOtherJSONWriters()
{
    auto store = makeStore();
    Template t = bareTemplate();
    t.layers << imageLayer(QStringLiteral("a.png"));
    const QByteArray bytes("\xff\xff\xfe picture", 11);
    QByteArray text = bytes.toBase64();
    QVERIFY(text.contains('/'));
    text.replace("/", "\\/");
    const QString path = m_temp->filePath(QStringLiteral("other.quorvel"));
    writeFile(path,
              "{\n  \"template\" : " + TemplateJSON::encodeTemplate(t, TemplateJSON::Style::pretty)
                  + ",\n  \"assets\" : {\n    \"a.png\" : \"" + text + "\"\n  },\n  \"version\" : 1\n}\n");
    const Template imported = store->importTemplate(path);
    QCOMPARE(readFile(*store->assetURL(imported.assetIDs().value(0))), bytes);
}

void TestTemplateStore::filesPastTheSizeLimitAreRefused()
{
    auto store = makeStore();
    // Sparse files: large in size, nothing on disk or in memory.
    const QString big = m_temp->filePath(QStringLiteral("big.quorvel"));
    {
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(TemplateStore::maxTemplateFileBytes + 1));
    }
    try {
        store->importTemplate(big);
        QFAIL("imported");
    } catch (const ImportError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("The file \u201Cbig.quorvel\u201D is too large to import. Template "
                                "files of up to 1 GB can be imported."));
    }
    QCOMPARE(QDir(store->assetsURL()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // What import would refuse is not exported either.
    Template t = bareTemplate();
    for (const QString &name : {QStringLiteral("one.mov"), QStringLiteral("two.mov")}) {
        QFile file(store->assetsURL() + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(TemplateStore::maxTemplateFileBytes / 5 * 2));
        t.layers << videoLayer(name);
    }
    const QString target = m_temp->filePath(QStringLiteral("out.quorvel"));
    QVERIFY_THROWS_EXCEPTION(ImportError, store->exportTemplate(t, target));
    QVERIFY(!QFile::exists(target));
}

void TestTemplateStore::importWritesOnlyTheAssetsTheTemplateUses()
{
    auto store = makeStore();
    Template t = bareTemplate();
    Layer hidden = imageLayer(QStringLiteral("hidden.png"));
    hidden.isHidden = true;
    t.layers << imageLayer(QStringLiteral("shown.png")) << hidden << videoLayer(QStringLiteral("clip.mov"))
             << imageLayer(QStringLiteral("shown.png"));
    TemplateBackground background;
    background.kind = BackgroundKind::none; // not shown, still kept with the template
    background.assetID = QStringLiteral("bg.jpg");
    t.background = background;
    TemplateFile file{1, t, {}};
    for (const char *used : {"shown.png", "hidden.png", "clip.mov", "bg.jpg"})
        file.assets.insert(QString::fromLatin1(used), QByteArray(used));
    for (int i = 0; i < 2000; ++i)
        file.assets.insert(QStringLiteral("k%1.png").arg(i), "unused");
    const QString path = m_temp->filePath(QStringLiteral("padded.quorvel"));
    writeFile(path, TemplateJSON::encodeTemplateFile(file));

    const ImportedTemplate imported = store->importTemplateHolding(path);
    const QStringList ids = imported.value.assetIDs();
    QCOMPARE(ids.size(), 5);
    QStringList stored = QDir(store->assetsURL()).entryList(QDir::Files);
    QCOMPARE(stored.size(), 4);
    QStringList held = imported.heldAssets;
    stored.sort();
    held.sort();
    QCOMPARE(held, stored);
    QCOMPARE(readFile(*store->assetURL(ids[0])), QByteArray("shown.png"));
    QCOMPARE(readFile(*store->assetURL(ids[1])), QByteArray("hidden.png"));
    QCOMPARE(readFile(*store->assetURL(ids[2])), QByteArray("clip.mov"));
    QCOMPARE(ids[3], ids[0]);
    QCOMPARE(readFile(*store->assetURL(ids[4])), QByteArray("bg.jpg"));

    // Held until the template is in a list, then the sweep may take them.
    store->removeUnusedAssets({});
    QCOMPARE(QDir(store->assetsURL()).entryList(QDir::Files).size(), 4);
    store->releaseAssets(imported.heldAssets);
    store->removeUnusedAssets({imported.value});
    QCOMPARE(QDir(store->assetsURL()).entryList(QDir::Files).size(), 4);
    store->removeUnusedAssets({});
    QVERIFY(QDir(store->assetsURL()).entryList(QDir::Files).isEmpty());
}

void TestTemplateStore::importBoundsTheAssetEntries_data()
{
    QTest::addColumn<qsizetype>("entries");
    QTest::addColumn<bool>("imports");
    QTest::newRow("at the bound") << TemplateStore::maxTemplateFileAssets << true;
    QTest::newRow("one past the bound") << TemplateStore::maxTemplateFileAssets + 1 << false;
}

void TestTemplateStore::importBoundsTheAssetEntries()
{
    QFETCH(qsizetype, entries);
    QFETCH(bool, imports);
    auto store = makeStore();
    Template t = bareTemplate();
    t.layers << imageLayer(QStringLiteral("k0.png"));
    QByteArray json = "{\"version\":1,\"template\":" + TemplateJSON::encodeTemplate(t) + ",\"assets\":{";
    for (qsizetype i = 0; i < entries; ++i)
        json += (i ? ",\"k" : "\"k") + QByteArray::number(i) + ".png\":\"QUJD\"";
    json += "}}";
    const QString path = m_temp->filePath(QStringLiteral("entries.quorvel"));
    writeFile(path, json);

    if (imports) {
        const Template imported = store->importTemplate(path);
        QCOMPARE(readFile(*store->assetURL(imported.assetIDs().value(0))), QByteArray("ABC"));
        QCOMPARE(QDir(store->assetsURL()).entryList(QDir::Files).size(), 1);
        return;
    }
    try {
        store->importTemplate(path);
        QFAIL("imported");
    } catch (const ImportError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("The file \u201Centries.quorvel\u201D can\u2019t be imported: it "
                                "lists more than %1 pictures and videos, far more than a template "
                                "can show.")
                     .arg(QLocale::system().toString(TemplateStore::maxTemplateFileAssets)));
    }
    QVERIFY(QDir(store->assetsURL()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Whatever the mode of the files they came from.
void TestTemplateStore::storeFilesAreTheUsersAlone()
{
    auto store = makeStore();
    const auto mode = [](const QString &path) {
        struct stat status { };
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
    };
    writeFile(store->templatesFileURL(), "[{\"name\": 1}]");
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
    QCOMPARE(mode(*store->assetURL(imported.assetIDs().value(0))), mode_t(0600));
}

void TestTemplateStore::importsLandInTheStoreFolders()
{
    auto store = makeStore();
    QImage picture(8, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString pngPath = m_temp->filePath(QStringLiteral("red.png"));
    QVERIFY(picture.save(pngPath));
    const QString imageID = store->importImage(pngPath);
    QVERIFY(imageID.endsWith(QStringLiteral(".png")));
    QCOMPARE(store->assetURL(imageID), std::optional(QDir(store->assetsURL()).filePath(imageID)));

    QFuture<ImportedVideo> video
        = store->importVideo(QStringLiteral(QUORVEL_SOURCE_ROOT "/tests/store/data/plain.mp4"));
    const ImportedVideo imported = video.result();
    QVERIFY(imported.assetID.endsWith(QStringLiteral(".mp4")));
    QVERIFY(QFileInfo::exists(QDir(store->assetsURL()).filePath(imported.assetID)));
    QVERIFY(imported.size.isValid());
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
    QVERIFY(QFile::exists(store->assetsURL() + "/unused.png"));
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
    const QString childFolder = qEnvironmentVariable("QUORVEL_SAVING_CHILD");
    QCoreApplication app(argc, argv);
    if (!childFolder.isEmpty())
        return runSavingChild(childFolder, qEnvironmentVariableIsSet("QUORVEL_SAVING_CHILD_ONCE"));
    TestTemplateStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_templatestore.moc"
