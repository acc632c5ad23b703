// The import sheet's model with a scripted scan and run: the review's options
// and texts, drops, and the real scan and run behind the sheet.

#include "Quorvel/importer/ImportSheetModel.h"
#include "Quorvel/importer/ImportSheetTexts.h"
#include "Quorvel/store/FontFamilyCache.h"
#include "tests/importer/FakeAssetStore.h"
#include "tests/importer/ImportSheetFixture.h"
#include "tests/importer/ScriptedImport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;
using Stage = ImportSheetModel::Stage;
using Choice = ImportSheetServices::Choice;

// Qt Test runs each private slot as a test, and a slot named with _data supplies the rows for the
// slot it is named after. Most tests hand a ScriptedImport's services to a fresh ImportSheetModel,
// bring it to the review stage with a made-up pack and read back its state. The last two build
// their services with ImportSheetServices::packImport over a FakeAssetStore instead.
class TestImportSheetReview : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot of this name before every test function, and again before each data
    // row.
    void init();

    // Review.
    void importButtonTitle_data();
    void importButtonTitle();
    void selectAllPerFormat_data();
    void selectAllPerFormat();
    void pickersPerFormat_data();
    void pickersPerFormat();
    void webcamToggleFollowsTheTicks();
    void unknownCanvasShowsTheStandardChoice();
    void leftOutBlockAndTip_data();
    void leftOutBlockAndTip();
    void leftOutLinesAreCapped();

    // Drops.
    void drops_data();
    void drops();
    void dropsWhileReadingAreIgnored();

    // The real scan and run.
    void packImportRefreshesTheEditorsFontList();
    void packImportReadsARealPack();

private:
    // Null until the first init(). Tests build their paths from it, so it has to outlive the model
    // under test.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestImportSheetReview::init()
{
    // Replacing the pointer deletes the previous folder with its contents, so files made by one
    // row can't be seen by the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// ---- review

void TestImportSheetReview::importButtonTitle_data()
{
    // The column names and types here have to match the QFETCH lines of the test, which look them
    // up by name at run time.
    QTest::addColumn<int>("ticked");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("0") << 0 << QStringLiteral("Import 0 Templates") << false;
    QTest::newRow("1") << 1 << QStringLiteral("Import 1 Template") << true;
    QTest::newRow("12") << 12 << QStringLiteral("Import 12 Templates") << true;
}

// Ticks the first scenes of a twelve-scene pack and checks that count, title, enabled state and
// the effect of starting all agree.
void TestImportSheetReview::importButtonTitle()
{
    QFETCH(int, ticked);
    QFETCH(QString, title);
    QFETCH(bool, enabled);
    QList<PackScene> scenes;
    // Twelve scenes cover the largest row, so scenes[i] stays in range when the ticks are set. A
    // row with a higher count needs more scenes here.
    for (int i = 0; i < 12; ++i)
        scenes << scene(QStringLiteral("Scene %1").arg(i), {pictureItem(QStringLiteral("p"))});
    ScriptedImport script;
    ImportSheetModel model(script.services());
    review(model, script, QStringLiteral("/packs/Many"), obsPack(QStringLiteral("Many"), scenes));
    // Clears whatever the review ticked at the start, so the count comes only from the loop below.
    model.selectAll(false);
    for (int i = 0; i < ticked; ++i)
        model.setSceneChosen(scenes[i].id, true);
    QCOMPARE(model.selectedCount(), ticked);
    QCOMPARE(model.importButtonTitle(), title);
    QCOMPARE(model.canImport(), enabled);
    // The button's state is the model's: nothing starts without a tick.
    model.startImport();
    // With 0 ticked, startImport() has to leave the stage at review; with 1 or 12 it moves to
    // importing at once, before any event loop runs.
    QCOMPARE(model.stage(), enabled ? Stage::importing : Stage::review);
    // In the enabled rows the import has been started and not waited for, so the model is shut
    // down before it and the script go out of scope.
    model.shutDown();
}

void TestImportSheetReview::selectAllPerFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("files") << int(PackScan::Format::files);
    QTest::newRow("obs") << int(PackScan::Format::obs);
    QTest::newRow("streamlabs") << int(PackScan::Format::streamlabs);
}

// selectAll() acts only on the kind the format lists: loose files for a files pack, scenes for the
// other two. The kind that isn't listed must keep the ticks it started with.
void TestImportSheetReview::selectAllPerFormat()
{
    QFETCH(int, format);
    PackScan pack;
    pack.format = PackScan::Format(format);
    pack.name = QStringLiteral("Mixed");
    // Packs of scenes may carry loose files too; only the listed kind counts.
    pack.scenes = {scene(QStringLiteral("A"), {cameraItem()}), scene(QStringLiteral("B"), {cameraItem()})};
    pack.looseFiles = {QStringLiteral("/m/a.png"), QStringLiteral("/m/badge.png"), QStringLiteral("/m/c.webm")};
    ScriptedImport script;
    ImportSheetModel model(script.services());
    review(model, script, QStringLiteral("/m"), pack);
    const bool files = pack.format == PackScan::Format::files;
    const QSet<QUuid> allScenes{pack.scenes[0].id, pack.scenes[1].id};
    const QSet<QString> allFiles(pack.looseFiles.cbegin(), pack.looseFiles.cend());
    // badge.png is missing from the starting ticks, which is what tells "left alone" from "all
    // ticked" in the checks below.
    const QSet<QString> defaultFiles{QStringLiteral("/m/a.png"), QStringLiteral("/m/c.webm")};

    model.selectAll(false);
    // For a files pack both scene ids survive selectAll(false), since its scenes aren't the listed
    // kind. For obs and streamlabs the scene set empties and the two default files stay.
    QCOMPARE(model.options().sceneIDs, files ? allScenes : QSet<QUuid>());
    QCOMPARE(model.options().fileURLs, files ? QSet<QString>() : defaultFiles);
    // The count is 0 even though the other kind still has two ticks, so the title and count can't
    // be taken from both sets together.
    QCOMPARE(model.selectedCount(), 0);
    QCOMPARE(model.importButtonTitle(), QStringLiteral("Import 0 Templates"));

    model.selectAll(true);
    QCOMPARE(model.options().sceneIDs, allScenes);
    QCOMPARE(model.options().fileURLs, files ? allFiles : defaultFiles);
    // A files pack counts all three files, badge.png included; a pack of scenes counts its two
    // scenes and not its files.
    QCOMPARE(model.selectedCount(), files ? 3 : 2);
}

void TestImportSheetReview::pickersPerFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("make");
    QTest::addColumn<bool>("canvas");
    QTest::addColumn<QString>("label");
    QTest::newRow("files") << int(PackScan::Format::files) << true << false << QStringLiteral("Overlay files");
    QTest::newRow("obs") << int(PackScan::Format::obs) << false << true
                         << QStringLiteral("OBS Studio scene collection");
    QTest::newRow("streamlabs") << int(PackScan::Format::streamlabs) << false << false
                                << QStringLiteral("Streamlabs overlay");
}

void TestImportSheetReview::pickersPerFormat()
{
    QFETCH(int, format);
    QFETCH(bool, make);
    QFETCH(bool, canvas);
    QFETCH(QString, label);
    PackScan pack;
    pack.format = PackScan::Format(format);
    pack.scenes = {scene(QStringLiteral("A"), {cameraItem()})};
    pack.looseFiles = {QStringLiteral("/m/a.png")};
    ScriptedImport script;
    ImportSheetModel model(script.services());
    // Before a pack has been read there is no format to go by, so all three controls are hidden.
    QVERIFY(!model.showsMakePicker() && !model.showsCanvasPicker() && !model.showsWebcamToggle());
    review(model, script, QStringLiteral("/m"), pack);
    QCOMPARE(model.showsMakePicker(), make);
    // Only the files row has make set, so its opposite stands for a pack of scenes. The one scene
    // has a camera item and is ticked, which the toggle also needs.
    QCOMPARE(model.showsCanvasPicker(), canvas);
    // The webcam toggle belongs to packs of scenes.
    QCOMPARE(model.showsWebcamToggle(), !make);
    QCOMPARE(ImportSheetTexts::formatLabel(pack.format), label);
}

// The toggle shows as long as at least one ticked scene has a camera item. Hiding it must not
// change the stored setting, so that the choice is still there when it comes back.
void TestImportSheetReview::webcamToggleFollowsTheTicks()
{
    const PackScene camA = scene(QStringLiteral("Cam A"), {pictureItem(QStringLiteral("bg")), cameraItem()});
    const PackScene camB = scene(QStringLiteral("Cam B"), {cameraItem()});
    const PackScene still = scene(QStringLiteral("Still"), {pictureItem(QStringLiteral("s"))});
    ScriptedImport script;
    ImportSheetModel model(script.services());
    review(model, script, QStringLiteral("/p"), obsPack(QStringLiteral("P"), {camA, still, camB}));
    QVERIFY(model.showsWebcamToggle());
    // Set to false first, so that a reset to true while the toggle is hidden or shown again would
    // be noticed.
    model.setFillWithWebcam(false);
    model.setSceneChosen(camA.id, false);
    QVERIFY(model.showsWebcamToggle());
    model.setSceneChosen(camB.id, false);
    // Only the picture scene is still ticked here, and it has no camera item.
    QVERIFY(!model.showsWebcamToggle());
    QVERIFY(!model.options().fillWithWebcam);
    model.setSceneChosen(camB.id, true);
    QVERIFY(model.showsWebcamToggle());
    QVERIFY(!model.options().fillWithWebcam);
    model.selectAll(false);
    QVERIFY(!model.showsWebcamToggle());
}

// A canvas that is none of the standard sizes is shown in the picker as index 1, but the options
// keep the pack's own 1000 by 562 until a choice is made.
void TestImportSheetReview::unknownCanvasShowsTheStandardChoice()
{
    PackScan pack = obsPack(QStringLiteral("Odd"), {scene(QStringLiteral("A"), {cameraItem()})});
    pack.canvas = QSizeF(1000, 562);
    ScriptedImport script;
    ImportSheetModel model(script.services());
    review(model, script, QStringLiteral("/odd"), pack);
    QCOMPARE(model.canvasIndex(), 1);
    QCOMPARE(model.options().canvas, QSizeF(1000, 562));
    // Index 1 is already the one shown, yet choosing it must still store 1920 by 1080. Skipping a
    // choice because the index hasn't changed would leave the odd size in place.
    model.chooseCanvas(1);
    QCOMPARE(model.options().canvas, QSizeF(1920, 1080));
    model.chooseCanvas(3);
    QCOMPARE(model.canvasIndex(), 3);
    QCOMPARE(model.options().canvas, QSizeF(3840, 2160));
    // The four sizes have indexes 0 to 3, so 4 is out of range and must leave the earlier choice
    // standing.
    model.chooseCanvas(4);
    QCOMPARE(model.canvasIndex(), 3);
    QStringList choices;
    for (const QSizeF &size : standardCanvasSizes())
        choices << ImportSheetTexts::canvasChoice(size);
    QCOMPARE(choices,
             (QStringList{QStringLiteral("1280 × 720"), QStringLiteral("1920 × 1080"), QStringLiteral("2560 × 1440"),
                          QStringLiteral("3840 × 2160")}));
}

// In these rows the block shows when there are notes or the chosen path is a .json file. The tip
// needs both a .json path and a note about files not found, so neither the folder with missing
// files nor the .json with only a browser source note gets it.
void TestImportSheetReview::leftOutBlockAndTip_data()
{
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("block");
    QTest::addColumn<bool>("tip");
    const QString missing = QStringLiteral("Files not found in the pack: logo.png");
    const QString widgets = QStringLiteral("2 × browser source(s) left out");
    QTest::newRow("folder without notes") << QStringList() << QStringLiteral("/p/Neon") << false << false;
    QTest::newRow(".json without notes") << QStringList() << QStringLiteral("/p/scenes.json") << true << false;
    QTest::newRow(".json with missing files")
        << QStringList{widgets, missing} << QStringLiteral("/p/scenes.json") << true << true;
    QTest::newRow("folder with missing files") << QStringList{missing} << QStringLiteral("/p/Neon") << true << false;
    QTest::newRow(".JSON with other notes")
        << QStringList{widgets} << QStringLiteral("/p/Scenes.JSON") << true << false;
}

void TestImportSheetReview::leftOutBlockAndTip()
{
    QFETCH(QStringList, notes);
    QFETCH(QString, chosen);
    QFETCH(bool, block);
    QFETCH(bool, tip);
    PackScan pack = obsPack(QStringLiteral("Neon"), {scene(QStringLiteral("A"), {cameraItem()})});
    pack.notes = notes;
    ScriptedImport script;
    ImportSheetModel model(script.services());
    review(model, script, chosen, pack);
    QCOMPARE(model.showsLeftOut(), block);
    QCOMPARE(model.showsFolderTip(), tip);
    QStringList lines;
    // Every note becomes one line, in the scan's order, behind a bullet. Without notes the list is
    // empty, even in the .json row where the block shows.
    for (const QString &note : notes)
        lines << QStringLiteral("• ") + note;
    QCOMPARE(model.leftOutLines(), lines);
}

// However many notes a scan brings, the page gets the first forty, each
// shortened, then how many more.
void TestImportSheetReview::leftOutLinesAreCapped()
{
    PackScan pack = obsPack(QStringLiteral("Neon"), {scene(QStringLiteral("A"), {cameraItem()})});
    for (int i = 0; i < 20'000; ++i)
        pack.notes << QStringLiteral("1 × unsupported source(s) (kind_%1)").arg(i);
    // Index 3 lies within the first forty, so the long note is one that gets shown and has to be
    // shortened.
    pack.notes[3] = QString(100'000, u'x');
    ScriptedImport script;
    ImportSheetModel model(script.services());
    review(model, script, QStringLiteral("/p/Neon"), pack);
    const QStringList lines = model.leftOutLines();
    QCOMPARE(lines.size(), 41);
    QCOMPARE(lines[0], QStringLiteral("• 1 × unsupported source(s) (kind_0)"));
    // The shortened note is 1,999 characters plus the ellipsis, 2,000 in all, with the bullet and
    // space not counted.
    QCOMPARE(lines[3], QStringLiteral("• ") + QString(1'999, u'x') + u'…');
    QCOMPARE(lines[39], QStringLiteral("• 1 × unsupported source(s) (kind_39)"));
    // The last line makes up for the rest: 20,000 notes less the 40 shown is 19,960.
    QCOMPARE(lines[40], QStringLiteral("• and 19960 more"));
}

// ---- drops

void TestImportSheetReview::drops_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("read");
    QTest::newRow("folder") << QStringList{QStringLiteral("Neon Pack")} << false << true;
    QTest::newRow("zip in capitals") << QStringList{QStringLiteral("Pack.ZIP")} << false << true;
    QTest::newRow("scene collection") << QStringList{QStringLiteral("scenes.json")} << false << true;
    QTest::newRow("overlay") << QStringList{QStringLiteral("Neon.overlay")} << false << true;
    QTest::newRow("rar") << QStringList{QStringLiteral("pack.rar")} << false << false;
    // Both files exist and are zips, so the refusal comes from there being two of them.
    QTest::newRow("two files") << QStringList{QStringLiteral("a.zip"), QStringLiteral("b.zip")} << false << false;
    QTest::newRow("remote") << QStringList{QStringLiteral("Pack.zip")} << true << false;
    // The test creates no file of this name, so the path has a fitting ending but nothing behind
    // it.
    QTest::newRow("missing file") << QStringList{QStringLiteral("gone.zip")} << false << false;
}

// Checks the same drop twice: droppedPack() only decides which path, if any, a drop stands for,
// while dropPack() acts on it and starts the reading.
void TestImportSheetReview::drops()
{
    QFETCH(QStringList, names);
    QFETCH(bool, remote);
    QFETCH(bool, read);
    QDir().mkpath(m_dir->path() + QStringLiteral("/Neon Pack"));
    // Empty files are enough, because the drop is judged before any content is read and the scan
    // itself is scripted.
    for (const QString &name :
         {QStringLiteral("Pack.ZIP"), QStringLiteral("scenes.json"), QStringLiteral("Neon.overlay"),
          QStringLiteral("pack.rar"), QStringLiteral("a.zip"), QStringLiteral("b.zip")}) {
        QFile file(m_dir->path() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QList<QUrl> urls;
    for (const QString &name : names) {
        urls << (remote ? QUrl(QStringLiteral("https://example.com/") + name)
                        : QUrl::fromLocalFile(m_dir->path() + QLatin1Char('/') + name));
    }
    const QString expected = m_dir->path() + QLatin1Char('/') + names.first();
    QCOMPARE(ImportSheetModel::droppedPack(urls), read ? std::optional<QString>(expected) : std::nullopt);

    ScriptedImport script;
    ImportSheetModel model(script.services());
    QVERIFY(model.acceptsDrops());
    QCOMPARE(model.dropPack(urls), read);
    QCOMPARE(model.stage(), read ? Stage::reading : Stage::choose);
    if (read) {
        // The script has been given no pack to return, so the model goes from reading back to
        // choose rather than on to review.
        QCOMPARE(waitForStage(model, Stage::choose), Stage::choose);
        QCOMPARE(script.scanned(), QStringList{expected});
        QCOMPARE(model.chosenFromJSON(), names.first().endsWith(QLatin1String(".json")));
    }
}

// The gate holds the first scan open, which keeps the model in the reading stage for as long as
// the second drop needs to be tried.
void TestImportSheetReview::dropsWhileReadingAreIgnored()
{
    QDir().mkpath(m_dir->path() + QStringLiteral("/one"));
    QDir().mkpath(m_dir->path() + QStringLiteral("/two"));
    ScriptedImport script;
    script.scanGate = std::make_shared<Gate>();
    ImportSheetModel model(script.services());
    QVERIFY(model.dropPack({QUrl::fromLocalFile(m_dir->path() + QStringLiteral("/one"))}));
    QVERIFY(!model.acceptsDrops());
    QVERIFY(!model.dropPack({QUrl::fromLocalFile(m_dir->path() + QStringLiteral("/two"))}));
    script.scanGate->open();
    QCOMPARE(waitForStage(model, Stage::choose), Stage::choose);
    // Only the first folder was scanned: the second drop was refused outright and not queued for
    // later.
    QCOMPARE(script.scanned(), QStringList{m_dir->path() + QStringLiteral("/one")});
}

// ---- the real scan and run

void TestImportSheetReview::packImportRefreshesTheEditorsFontList()
{
    auto assets = std::make_shared<FakeAssetStore>();
    // The store installs only Neon.ttf, so Broken.ttf in the pack below stands for a font that
    // fails.
    assets->installableFonts = {QStringLiteral("Neon.ttf")};
    FontFamilyCache families([] { return QStringList{QStringLiteral("System"), QStringLiteral("Neon")}; });
    const ImportSheetServices services = ImportSheetServices::packImport(assets, &families);
    // The spy has to be connected before the run, or it would miss the signal it counts.
    QSignalSpy changed(&families, &FontFamilyCache::familiesChanged);

    PackScan pack = filesPack(QStringLiteral("Fonts"), {});
    pack.fonts = {QStringLiteral("/p/Neon.ttf"), QStringLiteral("/p/Broken.ttf")};
    CancellationToken token;
    QStringList lines;
    const ImportResult result = services.run(
        pack, ImportOptions(), [&](const QString &line, double) { lines << line; }, token);
    // The result names the font family, not the file, and leaves out the font that couldn't be
    // installed.
    QCOMPARE(result.fontsInstalled, QStringList{QStringLiteral("Neon")});
    // One refresh for the whole run, although the pack brought two fonts.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(families.families(), (QStringList{QStringLiteral("System"), QStringLiteral("Neon")}));
    QCOMPARE(lines.last(), QStringLiteral("Done"));

    // Held assets are let go or removed through the same store.
    ImportResult held;
    held.heldAssets = {QStringLiteral("A.png")};
    assets->holdAsset(QStringLiteral("A.png"));
    // Takes the result by reference and empties its list, so the same names can't be discarded a
    // second time.
    services.discardAssets(held);
    QVERIFY(held.heldAssets.isEmpty());
    QVERIFY(assets->removed.contains(QStringLiteral("A.png")));
}

void TestImportSheetReview::packImportReadsARealPack()
{
    // A folder of loose pictures through the standard readers, into the model.
    const QString folder = m_dir->path() + QStringLiteral("/Loose Pack");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Alerts")));
    for (const QString &name : {QStringLiteral("/logo.png"), QStringLiteral("/Alerts/follow.png")}) {
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(folder + name));
    }
    // Only the scan runs in this test and no import is started, so no font cache is passed.
    ImportSheetServices services = ImportSheetServices::packImport(std::make_shared<FakeAssetStore>(), nullptr);
    ImportSheetModel model(std::move(services));
    model.readPack(folder);
    QCOMPARE(waitForStage(model, Stage::review), Stage::review);
    QCOMPARE(model.scan()->format, PackScan::Format::files);
    QCOMPARE(model.scan()->name, QStringLiteral("Loose Pack"));
    QCOMPARE(model.scan()->looseFiles.size(), 2);
    // Both pictures are found, the one in the subfolder too, but only logo.png starts out ticked.
    // That is why the title below says 1 and not 2.
    QCOMPARE(model.options().fileURLs, QSet<QString>{folder + QStringLiteral("/logo.png")});
    QCOMPARE(model.importButtonTitle(), QStringLiteral("Import 1 Template"));
}

// Runs with a QCoreApplication, which gives the event loop that waiting for a stage needs without
// a display. The .moc include after it is required because the Q_OBJECT class is declared in a
// source file.
QTEST_GUILESS_MAIN(TestImportSheetReview)
#include "tst_importsheetreview.moc"
