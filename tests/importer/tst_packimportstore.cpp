/*
 * Takes small generated packs through a scan and an import into a real TemplateStore, and checks
 * what ends up on disk. media() supplies the shared files, a configuration function adds
 * Streamlabs or OBS scenes, PackScan::scan() reads the chosen path, and PackImporter::run() turns
 * the scan into templates, assets and fonts. packs() does this once for each row of packs_data(),
 * while cancelledDuringAConversion() stops a run halfway through. The order matters: TMPDIR is
 * redirected before the first scan, and an import's assets stay held until releaseAssets(), after
 * which a sweep may remove them.
 */
#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/PackImporter.h"
#include "Quorvel/importer/PackReaders.h"
#include "Quorvel/importer/PackScan.h"
#include "Quorvel/importer/TemplateStoreAssets.h"
#include "Quorvel/store/AssetLibrary.h"
#include "Quorvel/store/FontFamilyCache.h"
#include "Quorvel/store/TemplateStore.h"
#include "tests/importer/PackBuilders.h"
#include "tests/importer/PackFixtures.h"
#include "tests/store/TestPictures.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quorvel;
using namespace quorvel::test;
namespace sl = quorvel::test::streamlabs;

// Lets the enum be a test data column: Qt Test keeps the cells by metatype, and QFETCH asks for
// the same type back.
Q_DECLARE_METATYPE(quorvel::PackScan::Format)

namespace {

QByteArray png(int width, int height)
{
    // One flat colour is enough, because these tests check files and counts but never pixels.
    return testpictures::encoded(testpictures::solid(QSize(width, height), Qt::darkBlue), "PNG");
}

QByteArray readAll(const QString &path)
{
    // A file that can't be opened gives empty bytes and no failure here, so a wrong media path
    // first shows up in the import's results.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pictures, the WebM video and the font every pack below carries.
Files media()
{
    // The keys are paths relative to the pack's root and serve both as file names on disk and as
    // entry names in a .zip.
    return {{"images/frame.png", png(1920, 1080)},
            {"images/logo.png", png(400, 200)},
            {"videos/intro.webm", readAll(QStringLiteral(QUORVEL_SOURCE_ROOT "/tests/media/data/opaque.webm"))},
            {"fonts/QuorvelTestSans.ttf", readAll(QStringLiteral(QUORVEL_TEST_DATA "/fonts/QuorvelTestSans.ttf"))}};
}

// Two scenes sharing the frame and the video.
QByteArray streamlabsConfiguration()
{
    // The logo is named without its images/ folder, yet the import must find it, since packs()
    // expects no problems and three stored assets. The video loops in one scene and not in the
    // other, which must not lead to a second conversion. The webcam has no file but still counts
    // as a layer, so both scenes come to three.
    return jsonBytes(sl::config(
        {sl::scene("A", "Starting",
                   {sl::node("Frame", sl::image("images/frame.png")),
                    sl::node("Intro", sl::video("videos/intro.webm", true), sl::scaled(5, 5, {{"x", 0.5}, {"y", 0.5}})),
                    sl::node("Logo", sl::image("logo.png"), {{"x", 0.1}, {"y", 0.1}})}),
         sl::scene("B", "Live",
                   {sl::node("Frame", sl::image("images/frame.png")),
                    sl::node("Intro", sl::video("videos/intro.webm", false)),
                    sl::node("Cam", sl::typed("WebcamNode"), sl::scaled(0.3, 0.3, {{"x", 0.6}, {"y", 0.6}}))})}));
}

QByteArray neonCollection()
{
    // The logo's path is an absolute Windows path from another computer, so it has to be matched
    // to the pack's own images/logo.png. The text source brings no asset but adds a fourth layer
    // to "Starting".
    return jsonBytes(obs::collection(
        {obs::image("Frame", "images/frame.png"), obs::image("Logo", "C:\\Users\\me\\Pack\\images\\logo.png"),
         obs::source("Intro", "ffmpeg_source", {{"local_file", "videos/intro.webm"}, {"looping", true}}),
         obs::source("Cam", "v4l2_input", {{"resolution", "1280x720"}}),
         obs::source("Title", "text_ft2_source_v2",
                     {{"text", "Hello"}, {"font", QJsonObject{{"face", "QuorvelTest Sans"}, {"size", 60}}}}),
         obs::scene("Starting",
                    {obs::item("Frame"), obs::item("Intro", {{"pos", xy(600, 300)}, {"scale", xy(5, 5)}}),
                     obs::item("Logo", {{"pos", xy(100, 100)}}), obs::item("Title", {{"pos", xy(100, 800)}})}),
         obs::scene("Live",
                    {obs::item("Frame"), obs::item("Intro"),
                     obs::item("Cam", {{"pos", xy(1200, 600)}, {"scale", xy(0.5, 0.5)}})})},
        {"Starting", "Live"}));
}

// "Starting: 3 layers" per template.
QStringList templateLines(const QList<Template> &templates)
{
    // The word isn't adapted to the count, so a template with a single layer reads "frame: 1
    // layers", as the rows for loose files expect.
    QStringList lines;
    for (const Template &made : templates)
        lines << QString("%1: %2 layers").arg(made.name).arg(made.layers.size());
    return lines;
}

} // namespace

// Each test builds its own pack, store and library. What they share is the redirected temporary
// folder, so something one test leaves there would also fail a later check of leftovers().
class TestPackImportStore : public QObject {
    Q_OBJECT

    // The scan's temporary folders land here, so leftovers are this test's.
    QTemporaryDir m_temporary;
    // The value of TMPDIR before the tests, which cleanupTestCase() puts back.
    QByteArray m_oldTemporary;

    QStringList leftovers() const
    {
        // Looks for the two name prefixes among files and folders alike. The temporary path is
        // asked for on each call, so it follows the redirection made in initTestCase().
        return QDir(QDir::tempPath())
            .entryList({"QuorvelImport-*", "overlay-*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Files in a folder, hidden ones included.
    static QStringList filesIn(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_temporary.isValid());
        m_oldTemporary = qgetenv("TMPDIR");
        // Has to happen before any scan, or its folders would land among those of other programs
        // and leftovers() could report files that aren't this test's.
        qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
        // Makes sure the redirection took effect. The canonical path is compared because the
        // temporary folder may be reached through a symbolic link.
        QCOMPARE(QDir::tempPath(), QDir(m_temporary.path()).canonicalPath());
    }

    void cleanupTestCase() { qputenv("TMPDIR", m_oldTemporary); }

    void packs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<PackScan::Format>("format");
        QTest::addColumn<QStringList>("templates");
        QTest::addColumn<bool>("fontInstalled");

        // "Starting" has the frame, the video and the logo; "Live" has the frame, the video and
        // the webcam.
        const QStringList streamlabs{"Starting: 3 layers", "Live: 3 layers"};
        const QStringList obsScenes{"Starting: 4 layers", "Live: 3 layers"};
        QTest::newRow("a Streamlabs folder")
            << "streamlabs folder" << PackScan::Format::streamlabs << streamlabs << true;
        QTest::newRow("a Streamlabs .zip") << "streamlabs zip" << PackScan::Format::streamlabs << streamlabs << true;
        QTest::newRow("a folder holding an .overlay")
            << "overlay in folder" << PackScan::Format::streamlabs << streamlabs << true;
        // The one row without a font: the font lies in the same folder on disk, but choosing the
        // .json itself must not bring in its neighbours.
        QTest::newRow("an OBS collection chosen directly") << "obs json" << PackScan::Format::obs << obsScenes << false;
        QTest::newRow("an OBS collection in its folder") << "obs folder" << PackScan::Format::obs << obsScenes << true;
        // Without a collection each picture or video becomes a template of one layer, named after
        // its file without the suffix. The font makes no template but is still installed.
        QTest::newRow("a folder of loose files")
            << "loose files" << PackScan::Format::files
            << QStringList{"frame: 1 layers", "logo: 1 layers", "intro: 1 layers"} << true;
    }

    // Each kind of pack scanned and imported into a real store, as the
    // import sheet will: the templates and their asset files, the video
    // converted once, the pack's font installed, and nothing left behind.
    void packs()
    {
        QFETCH(QString, kind);
        QFETCH(PackScan::Format, format);
        QFETCH(QStringList, templates);
        QFETCH(bool, fontInstalled);

        QTemporaryDir packs;
        QTemporaryDir base;
        TemplateStore store(base.path(), base.filePath("resources"));
        // The lambda holds the store by reference, so the store has to be declared first and
        // outlive the library.
        AssetLibrary library([&](const QString &id) { return store.assetURL(id); });
        TemplateStoreAssets assets(store, library);
        FontFamilyCache families;
        // Asks for the families before the import, so that the later check for the new font can't
        // pass merely because the first lookup came after the installation.
        families.families();

        Files files = media();
        QString chosen;
        if (kind == "streamlabs folder" || kind == "streamlabs zip") {
            files.insert("config.json", streamlabsConfiguration());
            chosen = packs.filePath("Neon");
            if (kind == "streamlabs zip") {
                chosen += ".zip";
                QVERIFY(writeFileAt(chosen, zipOf(files)));
            } else {
                QVERIFY(writeFiles(chosen, files));
            }
        } else if (kind == "overlay in folder") {
            // The font moves out of the archive and lies beside the .overlay, so this row also
            // needs fonts to be collected from the folder around it.
            const QByteArray font = files.take("fonts/QuorvelTestSans.ttf");
            files.insert("config.json", streamlabsConfiguration());
            chosen = packs.filePath("Downloaded pack");
            QVERIFY(writeFiles(chosen, {{"Neon.overlay", zipOf(files)}, {"fonts/QuorvelTestSans.ttf", font}}));
        } else if (kind.startsWith("obs")) {
            files.insert("Neon.json", neonCollection());
            chosen = packs.filePath("Neon");
            QVERIFY(writeFiles(chosen, files));
            // The pack on disk is the same for both OBS rows; just the chosen path differs.
            if (kind == "obs json")
                chosen += "/Neon.json";
        } else {
            chosen = packs.filePath("Loose");
            QVERIFY(writeFiles(chosen, files));
        }

        CancellationToken token;
        const PackScan scan = PackScan::scan(chosen, PackReaders::standard(token), token);
        QCOMPARE(scan.format, format);
        // Selects every scene and every loose file of the scan, so the expected templates cover
        // the whole pack.
        const QSet<QString> allFiles(scan.looseFiles.cbegin(), scan.looseFiles.cend());
        QSet<QUuid> allScenes;
        for (const PackScene &scene : scan.scenes)
            allScenes.insert(scene.id);

        PackImporter importer(assets, &families);
        QStringList reports;
        ImportResult result = importer.run(
            scan, allScenes, allFiles, false, false, [&](const QString &line, double) { reports << line; },
            scan.canvas.width(), token);

        QCOMPARE(templateLines(result.templates), templates);
        QVERIFY(result.problems.isEmpty());
        // The video is used by both scenes, or stands alone among loose files, and is converted
        // once either way.
        QCOMPARE(result.videosConverted, 1);
        QCOMPARE(reports.last(), QStringLiteral("Done"));
        // The frame, the logo and the converted video, each once.
        QCOMPARE(result.heldAssets.size(), 3);
        // Stored file names and held asset IDs must match exactly: a file nobody holds or a hold
        // without a file fails here. They are compared as sets because their order doesn't matter,
        // and the size check before this catches a duplicate that a set would hide.
        const QStringList stored = filesIn(store.assetsURL());
        QCOMPARE(QSet<QString>(result.heldAssets.cbegin(), result.heldAssets.cend()),
                 QSet<QString>(stored.cbegin(), stored.cend()));
        // The WebM is stored as a .mov; the other two assets are the pictures.
        QCOMPARE(filesIn(store.assetsURL()).filter(".mov").size(), 1);
        for (const Template &made : result.templates) {
            for (const QString &asset : made.assetIDs())
                QVERIFY2(QFileInfo::exists(QDir(store.assetsURL()).filePath(asset)), qPrintable(asset));
        }

        if (fontInstalled) {
            // Three different names are checked: the reported base name, the stored file name, and
            // the family name that the font itself declares.
            QCOMPARE(result.fontsInstalled, QStringList{"QuorvelTestSans"});
            QCOMPARE(filesIn(store.fontsURL()), QStringList{"QuorvelTestSans.ttf"});
            QVERIFY(families.families().contains("QuorvelTest Sans"));
        } else {
            QVERIFY(result.fontsInstalled.isEmpty());
            QVERIFY(filesIn(store.fontsURL()).isEmpty());
        }

        // Held until the caller has the templates in its list: a sweep
        // meanwhile keeps them, and once released they live by their
        // templates alone.
        store.removeUnusedAssets({});
        QCOMPARE(filesIn(store.assetsURL()).size(), 3);
        importer.releaseAssets(result);
        store.removeUnusedAssets(result.templates);
        QCOMPARE(filesIn(store.assetsURL()).size(), 3);
        // With nothing held and no template given, the files go. A hold that releaseAssets() had
        // missed would keep its file here.
        store.removeUnusedAssets({});
        QVERIFY(filesIn(store.assetsURL()).isEmpty());

        // The sheet deletes the scan's folder once it lets the scan go.
        QCOMPARE(bool(scan.temporaryFolder), kind == "streamlabs zip" || kind == "overlay in folder");
        // Packs that come in an archive are unpacked to a temporary folder, which outlives the
        // import and has to be deleted by the caller before leftovers() can be empty.
        if (scan.temporaryFolder)
            QVERIFY(QDir(*scan.temporaryFolder).removeRecursively());
        QVERIFY(leftovers().isEmpty());
    }

    // Cancelled while its video converts, the last file of the run: only
    // the converter can stop it now. The store's assets are as they were.
    void cancelledDuringAConversion()
    {
        QTemporaryDir packs;
        QTemporaryDir base;
        TemplateStore store(base.path(), base.filePath("resources"));
        AssetLibrary library([&](const QString &id) { return store.assetURL(id); });
        TemplateStoreAssets assets(store, library);
        // An asset from before the run, neither held nor used by a template. It must be the sole
        // file left after the cancelled run, which shows that the run takes back its own files and
        // no others.
        QVERIFY(writeFileAt(QDir(store.assetsURL()).filePath("KEPT.png"), png(4, 4)));

        QVERIFY(writeFiles(packs.filePath("Clips"), media()));
        CancellationToken token;
        const PackScan scan = PackScan::scan(packs.filePath("Clips"), PackReaders::standard(token), token);
        // The video has to come last, so that both pictures are already imported when the
        // cancellation arrives.
        QCOMPARE(scan.looseFiles.last().section('/', -1), QStringLiteral("intro.webm"));

        PackImporter importer(assets);
        QStringList reports;
        const ImportResult result = importer.run(
            scan, {}, QSet<QString>(scan.looseFiles.cbegin(), scan.looseFiles.cend()), false, false,
            [&](const QString &line, double) {
                reports << line;
                // Cancels from inside the progress callback, on the line that announces the video
                // and thus before its conversion has finished.
                if (line.startsWith("Importing “intro.webm”"))
                    token.cancel();
            },
            1920, token);
        // "Done" is reported for a cancelled run too, so a caller must look at result.cancelled to
        // tell the two apart.
        QCOMPARE(reports,
                 QStringList({"Importing “frame.png” (1 of 3)", "Importing “logo.png” (2 of 3)",
                              "Importing “intro.webm” (3 of 3)", "Done"}));
        QVERIFY(result.cancelled);
        QVERIFY(result.templates.isEmpty());
        QVERIFY(result.heldAssets.isEmpty());
        QCOMPARE(result.videosConverted, 0);
        // The frame and the logo had been imported before the cancellation and are gone again.
        QCOMPARE(filesIn(store.assetsURL()), QStringList{"KEPT.png"});
        // Installed fonts stay.
        QCOMPARE(result.fontsInstalled, QStringList{"QuorvelTestSans"});
        QCOMPARE(filesIn(store.fontsURL()), QStringList{"QuorvelTestSans.ttf"});
    }
};

// Creates the application object that fonts and pictures need. The .moc is included below because
// the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestPackImportStore)
#include "tst_packimportstore.moc"
