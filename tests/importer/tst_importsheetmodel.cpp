// The import sheet's model with a scripted scan and run: its stages and what
// moves between them, the done stage, and the temporary folder of an unpacked
// pack.

#include "Quorvel/importer/ImportSheetModel.h"
#include "tests/importer/ImportSheetFixture.h"
#include "tests/importer/ScriptedImport.h"
#include "tests/support/PollFor.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>

using namespace quorvel;
using namespace quorvel::test;
using quorvel::testing::pollFor;
using Stage = ImportSheetModel::Stage;
using Choice = ImportSheetServices::Choice;

// The only thing shared is a temporary folder that is renewed for each test. Most of the checks
// lean on one split: the stage changes within the call that starts some work, while the result of
// that work arrives later and has to be waited for.
class TestImportSheetModel : public QObject {
    Q_OBJECT

private slots:
    void init();

    // Stages.
    void startsInChoose();
    void chosenPackIsReadIntoTheReview();
    void failedReadReturnsToChooseWithTheMessage();
    void cancelledChooserChangesNothing_data();
    void cancelledChooserChangesNothing();
    void secondReadResetsTheOptions();
    void failedReadAfterChooseAnotherHasRemovedTheOldFolder();
    void importRunsThroughProgressToDone();
    void closingEndsTheSheet_data();
    void closingEndsTheSheet();
    void onlyOneReadOrRunAtATime();

    // Default selection of loose files.
    void defaultSelection_data();
    void defaultSelection();

    // Done stage.
    void oneTemplateMakesNoFolder();
    void threeScenesLandInTheUniqueFolder();
    void nothingImported();
    void problemsAreDistinctSortedAndCut();
    void convertedAndFontsLines_data();
    void convertedAndFontsLines();
    void lateProgressKeepsDone();

    // The sheet going away.
    void closingWhileImportingStillAddsTheTemplates();
    void closingWhileReadingRemovesThePackWhenTheReadEnds_data();
    void closingWhileReadingRemovesThePackWhenTheReadEnds();
    void destroyedWhileWorkingLeavesNothing_data();
    void destroyedWhileWorkingLeavesNothing();
    void quittingCancelsTheRun();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and again before each data row. Replacing the
// pointer deletes the previous folder with its contents, so an unpacked folder left by one test
// cannot be seen by the next.
void TestImportSheetModel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// ---- stages

void TestImportSheetModel::startsInChoose()
{
    ScriptedImport script;
    ImportSheetModel model(script.services());
    QCOMPARE(model.stage(), Stage::choose);
    QVERIFY(!model.scan());
    QVERIFY(!model.chosenFromJSON());
    // Compares with fresh options first and then names the default values one by one further down.
    // The first check alone would still pass if the defaults themselves were changed.
    QCOMPARE(model.options(), ImportOptions());
    QVERIFY(!model.error());
    QVERIFY(!model.isWorking());
    QCOMPARE(model.options().canvas, QSizeF(1920, 1080));
    QVERIFY(model.options().fillWithWebcam);
    QVERIFY(!model.options().combineFiles);
}

// Follows a chosen pack through reading into the review. The gate holds the scan so that the
// reading stage can be examined first.
void TestImportSheetModel::chosenPackIsReadIntoTheReview()
{
    ScriptedImport script;
    script.scanGate = std::make_shared<Gate>();
    PackScan pack = obsPack(QStringLiteral("Neon"),
                            {scene(QStringLiteral("Main"), {cameraItem()}),
                             scene(QStringLiteral("BRB"), {pictureItem(QStringLiteral("b"))})});
    // Differs from the default 1920 × 1080, so the later check proves that the canvas was taken
    // from the pack.
    pack.canvas = QSizeF(3840, 2160);
    pack.temporaryFolder = makeUnpackedFolder(m_dir->path());
    // The ending is in capitals to show that a JSON file is recognised whatever its case.
    const QString path = m_dir->path() + QStringLiteral("/Neon.JSON");
    script.packs.insert(path, pack);
    script.chooserAnswers << path;

    ImportSheetModel model(script.services());
    QSignalSpy stages(&model, &ImportSheetModel::stageChanged);
    QSignalSpy fromJSON(&model, &ImportSheetModel::chosenFromJSONChanged);
    model.choosePack(Choice::packFile);
    QCOMPARE(script.chooserAsked, QList<Choice>{Choice::packFile});
    // Checked with no waiting: the stage and the JSON flag are set before choosePack() returns.
    QCOMPARE(model.stage(), Stage::reading);
    QVERIFY(model.chosenFromJSON());
    QCOMPARE(fromJSON.size(), 1);
    QVERIFY(model.isWorking());

    script.scanGate->open();
    QCOMPARE(waitForStage(model, Stage::review), Stage::review);
    QCOMPARE(script.scanned(), QStringList{path});
    QCOMPARE(*model.scan(), pack);
    QCOMPARE(model.options().canvas, QSizeF(3840, 2160));
    // Both scenes start chosen, told apart by their ids and not by their names. The set of files
    // stays empty because the pack has no loose files.
    QCOMPARE(model.options().sceneIDs, (QSet<QUuid>{pack.scenes[0].id, pack.scenes[1].id}));
    QVERIFY(model.options().fileURLs.isEmpty());
    // One change to reading and one to review; a third would mean a detour through another stage.
    QCOMPARE(stages.size(), 2);
    QVERIFY(!model.isWorking());
    // The review's pack keeps its unpacked folder until it is let go.
    QVERIFY(QFileInfo(*pack.temporaryFolder).isDir());
}

void TestImportSheetModel::failedReadReturnsToChooseWithTheMessage()
{
    ScriptedImport script;
    const QString path = m_dir->path() + QStringLiteral("/pack.rar");
    script.packs.insert(path, QStringLiteral("“pack.rar” isn't a folder, .zip, .json or .overlay file."));
    script.chooserAnswers << path;
    ImportSheetModel model(script.services());
    QSignalSpy errors(&model, &ImportSheetModel::errorChanged);
    model.choosePack(Choice::packFile);
    // Waiting for choose means something here only because choosePack() has already moved the
    // model to reading.
    QCOMPARE(waitForStage(model, Stage::choose), Stage::choose);
    QCOMPARE(model.error(), QStringLiteral("“pack.rar” isn't a folder, .zip, .json or .overlay file."));
    // There was no message to clear when the read began, so the failure is the only change.
    QCOMPARE(errors.size(), 1);
    QVERIFY(!model.scan());

    // The next choice clears the message as the read starts.
    script.scanGate = std::make_shared<Gate>();
    // No pack is entered for this path, so the scripted scan fails with its own "Not a pack." The
    // new message also shows that the old one did not simply stay.
    script.chooserAnswers << m_dir->path();
    model.choosePack(Choice::folder);
    QCOMPARE(model.stage(), Stage::reading);
    QVERIFY(!model.error());
    QVERIFY(!model.chosenFromJSON());
    script.scanGate->open();
    QCOMPARE(waitForStage(model, Stage::choose), Stage::choose);
    QCOMPARE(model.error(), QStringLiteral("Not a pack."));
}

void TestImportSheetModel::cancelledChooserChangesNothing_data()
{
    QTest::addColumn<bool>("fromReview");
    QTest::newRow("choose stage with an error") << false;
    QTest::newRow("review stage with changed options") << true;
}

// The script has no chooser answers, so both choices below are cancelled. The state is copied
// first and compared afterwards, once from a choose stage that shows an error and once from a
// review.
void TestImportSheetModel::cancelledChooserChangesNothing()
{
    QFETCH(bool, fromReview);
    ScriptedImport script;
    ImportSheetModel model(script.services());
    PackScan pack = filesPack(QStringLiteral("Loose"), {QStringLiteral("/p/a.png"), QStringLiteral("/p/b.png")});
    pack.temporaryFolder = makeUnpackedFolder(m_dir->path());
    if (fromReview) {
        review(model, script, QStringLiteral("/p/Loose.zip"), pack);
        // Moves the options away from what a fresh read would give. Without these changes a reset
        // would go unnoticed.
        model.setCombineFiles(true);
        model.setFileChosen(QStringLiteral("/p/a.png"), false);
    } else {
        // Nothing is entered for this path, so the read fails and leaves the message that this row
        // needs.
        model.readPack(QStringLiteral("/nothing/here"));
        QCOMPARE(waitForStage(model, Stage::choose), Stage::choose);
    }
    const Stage stage = model.stage();
    const std::optional<PackScan> scan = model.scan();
    const ImportOptions options = model.options();
    const std::optional<QString> error = model.error();
    const QStringList scanned = script.scanned();

    // Comparing the stage before and after would miss a short trip to reading and back; counting
    // the signals does not.
    QSignalSpy anything(&model, &ImportSheetModel::stageChanged);
    model.choosePack(Choice::packFile);
    model.choosePack(Choice::folder);
    QCOMPARE(script.chooserAsked.size(), 2);
    QCOMPARE(model.stage(), stage);
    QCOMPARE(model.scan(), scan);
    QCOMPARE(model.options(), options);
    QCOMPARE(model.error(), error);
    QCOMPARE(script.scanned(), scanned);
    QCOMPARE(anything.size(), 0);
    QVERIFY(QFileInfo(*pack.temporaryFolder).isDir());
}

// Changes the webcam, canvas, scene and combine options in the first pack, then reads a second one
// of another kind. None of the changes may carry over.
void TestImportSheetModel::secondReadResetsTheOptions()
{
    ScriptedImport script;
    ImportSheetModel model(script.services());
    const PackScan first = obsPack(QStringLiteral("First"),
                                   {scene(QStringLiteral("Cam"), {cameraItem()}),
                                    scene(QStringLiteral("Still"), {pictureItem(QStringLiteral("s"))})});
    review(model, script, QStringLiteral("/packs/first"), first);
    model.setFillWithWebcam(false);
    model.chooseCanvas(3);
    model.setSceneChosen(first.scenes[1].id, false);
    model.setCombineFiles(true);
    QVERIFY(!model.options().fillWithWebcam);

    const PackScan second = filesPack(
        QStringLiteral("Second"), {QStringLiteral("/packs/second/a.png"), QStringLiteral("/packs/second/badge.png")});
    script.chooserAnswers << QStringLiteral("/packs/second");
    script.packs.insert(QStringLiteral("/packs/second"), second);
    model.choosePack(Choice::folder);
    QCOMPARE(waitForStage(model, Stage::review), Stage::review);
    ImportOptions expected;
    // Only a.png is expected, since badge.png is among the files that the default selection leaves
    // out. The rest of the expected options are plain defaults, including an empty set of scenes.
    expected.fileURLs = {QStringLiteral("/packs/second/a.png")};
    QCOMPARE(model.options(), expected);
    QVERIFY(model.options().fillWithWebcam);
    QVERIFY(!model.options().combineFiles);
    QCOMPARE(model.scan()->name, QStringLiteral("Second"));
}

void TestImportSheetModel::failedReadAfterChooseAnotherHasRemovedTheOldFolder()
{
    ScriptedImport script;
    ImportSheetModel model(script.services());
    PackScan first = obsPack(QStringLiteral("First"), {scene(QStringLiteral("A"), {cameraItem()})});
    first.temporaryFolder = makeUnpackedFolder(m_dir->path());
    review(model, script, QStringLiteral("/packs/first.zip"), first);

    // Holds the second read, so that the state between letting go of the old folder and the end of
    // the new read can be looked at.
    script.scanGate = std::make_shared<Gate>();
    script.chooserAnswers << QStringLiteral("/packs/broken.zip");
    script.packs.insert(QStringLiteral("/packs/broken.zip"), QStringLiteral("The archive is damaged."));
    model.choosePack(Choice::packFile);
    QCOMPARE(model.stage(), Stage::reading);
    // Gone before the second read even started.
    QVERIFY(!QFileInfo::exists(*first.temporaryFolder));
    // The old scan stays, but without its folder path. A path left in it would point at a folder
    // that no longer exists.
    QVERIFY(model.scan());
    QVERIFY(!model.scan()->temporaryFolder);

    script.scanGate->open();
    QCOMPARE(waitForStage(model, Stage::choose), Stage::choose);
    QCOMPARE(model.error(), QStringLiteral("The archive is damaged."));
    // The earlier pack is still the scan, without its folder.
    QCOMPARE(model.scan()->name, QStringLiteral("First"));
    QVERIFY(!model.scan()->temporaryFolder);
}

// Follows one import to its end: the first progress text, the scripted report, the options the run
// was given, and the clearing up once it is over.
void TestImportSheetModel::importRunsThroughProgressToDone()
{
    ScriptedImport script;
    script.runGate = std::make_shared<Gate>();
    // The report is seen while the gate is still shut, so the halfway state can be checked without
    // racing the end of the run.
    script.runProgress = {{QStringLiteral("Importing “Main” – Logo"), 0.5}};
    script.runResult.templates = {importedTemplate(QStringLiteral("Main")), importedTemplate(QStringLiteral("BRB"))};
    script.runResult.heldAssets = {QStringLiteral("A.png")};
    ImportSheetModel model(script.services());
    PackScan pack = obsPack(QStringLiteral("Neon"),
                            {scene(QStringLiteral("Main"), {cameraItem()}),
                             scene(QStringLiteral("BRB"), {pictureItem(QStringLiteral("b"))})});
    pack.temporaryFolder = makeUnpackedFolder(m_dir->path());
    review(model, script, QStringLiteral("/packs/Neon.zip"), pack);
    // These two changes are looked for again in the options that the run receives, which shows
    // that it gets the user's choices and not the pack's own values.
    model.chooseCanvas(0);
    model.setFillWithWebcam(false);

    model.startImport();
    QCOMPARE(model.stage(), Stage::importing);
    QCOMPARE(model.progressText(), QStringLiteral("Starting…"));
    QCOMPARE(model.progressFraction(), 0.0);
    // The run reads the unpacked files: no removal while it runs.
    model.removeTemporaryFolder();
    QVERIFY(QFileInfo(*pack.temporaryFolder).isDir());
    // Reports come from the run's side and reach the model later, so the text is polled. The
    // fraction can be read straight afterwards because it arrives with the text.
    QCOMPARE(pollFor([&] { return model.progressText(); }, QStringLiteral("Importing “Main” – Logo")),
             QStringLiteral("Importing “Main” – Logo"));
    QCOMPARE(model.progressFraction(), 0.5);
    QCOMPARE(script.runOptions().size(), 1);
    QCOMPARE(script.runOptions().first().canvas, QSizeF(1280, 720));
    QVERIFY(!script.runOptions().first().fillWithWebcam);

    script.runGate->open();
    QCOMPARE(waitForStage(model, Stage::done), Stage::done);
    QCOMPARE(script.addCalls.size(), 1);
    QCOMPARE(script.addCalls.first().second, QStringLiteral("Neon"));
    // After a run whose templates were added, the assets it held are released once and not
    // discarded.
    QCOMPARE(script.releaseCalls, 1);
    QCOMPARE(script.discardCalls, 0);
    QCOMPARE(script.importedCalls.size(), 1);
    // The callback and the result must hold the same templates, in the form they have after being
    // added: the folder name is already set in them.
    QCOMPARE(script.importedCalls.first(), model.result().templates);
    QCOMPARE(model.result().templates.first().folder, QStringLiteral("Neon"));
    // The end of the run removes the unpacked folder and also clears its path in the scan, so that
    // the later close has nothing to remove a second time.
    QVERIFY(!QFileInfo::exists(*pack.temporaryFolder));
    QVERIFY(!model.scan()->temporaryFolder);
    QVERIFY(!model.isWorking());
}

// The three stages without a worker, where closing can release the model at once. Closing during a
// read or a run has tests of its own further down.
void TestImportSheetModel::closingEndsTheSheet_data()
{
    QTest::addColumn<Stage>("stage");
    QTest::newRow("choose") << Stage::choose;
    QTest::newRow("review") << Stage::review;
    QTest::newRow("done") << Stage::done;
}

void TestImportSheetModel::closingEndsTheSheet()
{
    QFETCH(Stage, stage);
    ScriptedImport script;
    script.runResult.templates = {importedTemplate(QStringLiteral("One"))};
    ImportSheetModel model(script.services());
    PackScan pack = filesPack(QStringLiteral("Loose"), {QStringLiteral("/p/a.png")});
    pack.temporaryFolder = makeUnpackedFolder(m_dir->path());
    if (stage != Stage::choose) {
        review(model, script, QStringLiteral("/p.zip"), pack);
        if (stage == Stage::done) {
            // Keep the folder through the run, to see the close remove it.
            model.startImport();
            // By the time the stage is done the folder is gone already. So it is the review row
            // that shows the close itself removing a folder.
            QCOMPARE(waitForStage(model, Stage::done), Stage::done);
            QVERIFY(!QFileInfo::exists(*pack.temporaryFolder));
        }
    }
    QSignalSpy released(&model, &ImportSheetModel::released);
    model.sheetClosed();
    // Read with no waiting: with no work under way, the signal comes from within sheetClosed().
    QCOMPARE(released.size(), 1);
    // In the choose stage no pack was ever read.
    QCOMPARE(QFileInfo::exists(*pack.temporaryFolder), stage == Stage::choose);
    QVERIFY(model.isSheetClosed());
    // A closed sheet reads and imports nothing more.
    model.readPack(QStringLiteral("/p.zip"));
    // The path is known to the script in the review and done rows, so there it is the closed sheet
    // and not a failing scan that keeps the stage as it was.
    QCOMPARE(model.stage(), stage);
}

// While the first read is held at its gate, a second read, a choice and an import are all tried.
// Each has to be dropped and not queued: after the gate opens, "/first" is still the only path
// scanned.
void TestImportSheetModel::onlyOneReadOrRunAtATime()
{
    ScriptedImport script;
    script.scanGate = std::make_shared<Gate>();
    // An answer is ready, so an empty list of questions below means that the chooser was not even
    // opened, and not that it was cancelled.
    script.chooserAnswers << QStringLiteral("/second");
    ImportSheetModel model(script.services());
    script.packs.insert(QStringLiteral("/first"), filesPack(QStringLiteral("F"), {QStringLiteral("/first/a.png")}));
    model.readPack(QStringLiteral("/first"));
    model.readPack(QStringLiteral("/second"));
    model.choosePack(Choice::folder);
    QVERIFY(script.chooserAsked.isEmpty());
    model.startImport();
    QCOMPARE(model.stage(), Stage::reading);
    script.scanGate->open();
    QCOMPARE(waitForStage(model, Stage::review), Stage::review);
    QCOMPARE(script.scanned(), QStringList{QStringLiteral("/first")});
}

// ---- default selection

void TestImportSheetModel::defaultSelection_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("folder name counts") << QStringLiteral("/packs/Neon/Stream Alerts/follow.png") << false;
    QTest::newRow("logo") << QStringLiteral("/packs/Neon/logo.png") << true;
    QTest::newRow("logo with hyphen") << QStringLiteral("/packs/Neon/logo-small.png") << false;
    QTest::newRow("word inside a word") << QStringLiteral("/packs/Neon/silicon.png") << false;
    QTest::newRow("upper case") << QStringLiteral("/packs/Neon/PANEL_About.PNG") << false;
    QTest::newRow("plain") << QStringLiteral("/packs/Neon/background.webm") << true;
    QTest::newRow("transition") << QStringLiteral("/packs/Neon/Stinger Transition.webm") << false;
}

// Checks the rule twice: directly, with the path alone, and through a review in which a second
// file is present. overlay.png has to stay ticked beside it, so each file is judged by itself.
void TestImportSheetModel::defaultSelection()
{
    QFETCH(QString, path);
    QFETCH(bool, ticked);
    QCOMPARE(ImportSheetModel::defaultFiles({path}).contains(path), ticked);

    ScriptedImport script;
    ImportSheetModel model(script.services());
    review(model, script, QStringLiteral("/packs/Neon"),
           filesPack(QStringLiteral("Neon"), {path, QStringLiteral("/packs/Neon/overlay.png")}));
    QCOMPARE(model.isFileChosen(path), ticked);
    QVERIFY(model.isFileChosen(QStringLiteral("/packs/Neon/overlay.png")));
}

// ---- done stage

void TestImportSheetModel::oneTemplateMakesNoFolder()
{
    ScriptedImport script;
    script.runResult.templates = {importedTemplate(QStringLiteral("Logo"))};
    ImportSheetModel model(script.services());
    review(model, script, QStringLiteral("/packs/Neon"),
           obsPack(QStringLiteral("Neon"), {scene(QStringLiteral("Logo"), {pictureItem(QStringLiteral("l"))})}));
    model.startImport();
    QCOMPARE(waitForStage(model, Stage::done), Stage::done);
    QCOMPARE(script.addCalls.size(), 1);
    // A single template gets no folder of its own, although the pack has a name that could have
    // been used.
    QCOMPARE(script.addCalls.first().second, std::nullopt);
    QCOMPARE(script.importedCalls, QList<QList<Template>>{model.result().templates});
    QCOMPARE(model.result().templates.size(), 1);
    const ImportSheetModel::DoneSummary summary = model.doneSummary();
    QCOMPARE(summary.title, QStringLiteral("Imported 1 template"));
    QVERIFY(summary.imported);
    QCOMPARE(summary.symbol, QStringLiteral("checkmark.circle.fill"));
    QCOMPARE(summary.hint,
             QStringLiteral("It's in My Templates. Give it a shortcut, then edit the text to make it yours."));
    // No videos and no fonts were reported, so those lines are absent altogether and not worded
    // with a count of zero.
    QVERIFY(!summary.converted);
    QVERIFY(!summary.fonts);
    QVERIFY(summary.problems.isEmpty());
}

// The model asks for the folder "Neon" and leaves it to the adding step to find a free name. The
// templates that come back carry "Neon 2", and the hint has to use that name and not the one asked
// for.
void TestImportSheetModel::threeScenesLandInTheUniqueFolder()
{
    ScriptedImport script;
    script.existingFolders = {QStringLiteral("Neon")};
    script.runResult.templates = {importedTemplate(QStringLiteral("Main")), importedTemplate(QStringLiteral("BRB")),
                                  importedTemplate(QStringLiteral("End"))};
    ImportSheetModel model(script.services());
    review(model, script, QStringLiteral("/packs/Neon.zip"),
           obsPack(QStringLiteral("Neon"),
                   {scene(QStringLiteral("Main"), {cameraItem()}),
                    scene(QStringLiteral("BRB"), {pictureItem(QStringLiteral("b"))}),
                    scene(QStringLiteral("End"), {pictureItem(QStringLiteral("e"))})}));
    model.startImport();
    QCOMPARE(waitForStage(model, Stage::done), Stage::done);
    QCOMPARE(script.addCalls.first().second, QStringLiteral("Neon"));
    for (const Template &tpl : model.result().templates)
        QCOMPARE(tpl.folder, QStringLiteral("Neon 2"));
    QCOMPARE(model.doneSummary().title, QStringLiteral("Imported 3 templates"));
    QCOMPARE(model.doneSummary().hint,
             QStringLiteral("They're in the “Neon 2” folder in the sidebar. To use pieces from several scenes "
                            "together, right-click the folder and choose Combine into One Template, or copy layers "
                            "between templates with Ctrl+C and Ctrl+V."));
}

// The run ends with a problem and no templates. The stage is still done, and the summary has to
// say that nothing came of it.
void TestImportSheetModel::nothingImported()
{
    ScriptedImport script;
    script.runResult.problems = {QStringLiteral("The file “a.png” couldn't be opened.")};
    ImportSheetModel model(script.services());
    review(model, script, QStringLiteral("/packs/Neon"),
           obsPack(QStringLiteral("Neon"), {scene(QStringLiteral("Main"), {pictureItem(QStringLiteral("a"))})}));
    model.startImport();
    QCOMPARE(waitForStage(model, Stage::done), Stage::done);
    // Nothing to add; the presenter still hears of the end.
    QVERIFY(script.addCalls.isEmpty());
    // The inner list is spelled out because one call with an empty list is expected. That is not
    // the same as no call at all.
    QCOMPARE(script.importedCalls, QList<QList<Template>>{QList<Template>{}});
    const ImportSheetModel::DoneSummary summary = model.doneSummary();
    QCOMPARE(summary.title, QStringLiteral("Nothing was imported"));
    QVERIFY(!summary.imported);
    QCOMPARE(summary.symbol, QStringLiteral("exclamationmark.triangle.fill"));
    // The hint is filled in even here with the wording for a single template, so "imported" is
    // what tells the two outcomes apart.
    QCOMPARE(summary.hint,
             QStringLiteral("It's in My Templates. Give it a shortcut, then edit the text to make it yours."));
    QCOMPARE(summary.problems, QStringList{QStringLiteral("• The file “a.png” couldn't be opened.")});
}

// Eight problems go in. The second “b.webm” is dropped, which leaves seven; sorted, they run a, b,
// c, e, f, g, h, and the cut at six removes “h.png”, though it came first.
void TestImportSheetModel::problemsAreDistinctSortedAndCut()
{
    const QStringList problems{
        QStringLiteral("“h.png” is damaged."), QStringLiteral("“b.webm” is damaged."),
        QStringLiteral("“g.png” is damaged."), QStringLiteral("“a.mov” is damaged."),
        QStringLiteral("“f.png” is damaged."), QStringLiteral("“b.webm” is damaged."),
        QStringLiteral("“e.png” is damaged."), QStringLiteral("“c.png” is damaged."),
    };
    ScriptedImport script;
    script.runResult.templates = {importedTemplate(QStringLiteral("Main"))};
    script.runResult.problems = problems;
    ImportSheetModel model(script.services());
    review(model, script, QStringLiteral("/packs/Neon"),
           obsPack(QStringLiteral("Neon"), {scene(QStringLiteral("Main"), {pictureItem(QStringLiteral("a"))})}));
    model.startImport();
    QCOMPARE(waitForStage(model, Stage::done), Stage::done);
    // The result keeps the raw list, with its repeat and its order. Sorting, cutting and the
    // bullets belong to the summary alone.
    QCOMPARE(model.result().problems, problems);
    QCOMPARE(model.doneSummary().problems,
             (QStringList{
                 QStringLiteral("• “a.mov” is damaged."),
                 QStringLiteral("• “b.webm” is damaged."),
                 QStringLiteral("• “c.png” is damaged."),
                 QStringLiteral("• “e.png” is damaged."),
                 QStringLiteral("• “f.png” is damaged."),
                 QStringLiteral("• “g.png” is damaged."),
             }));
}

// Covers the change from "video was" to "videos were" and the joining of font names with a comma.
// The font line has the same wording for one font and for two.
void TestImportSheetModel::convertedAndFontsLines_data()
{
    QTest::addColumn<int>("videos");
    QTest::addColumn<QStringList>("fonts");
    QTest::addColumn<QString>("converted");
    QTest::addColumn<QString>("fontsLine");
    QTest::newRow("none") << 0 << QStringList() << QString() << QString();
    QTest::newRow("one video, one font") << 1 << QStringList{QStringLiteral("Neon.Bold")}
                                         << QStringLiteral("1 WebM video was converted.")
                                         << QStringLiteral(
                                                "Fonts from the pack are now available in Quorvel: Neon.Bold");
    QTest::newRow("three videos, two fonts")
        << 3 << QStringList{QStringLiteral("Bebas"), QStringLiteral("Orbitron")}
        << QStringLiteral("3 WebM videos were converted.")
        << QStringLiteral("Fonts from the pack are now available in Quorvel: Bebas, Orbitron");
}

void TestImportSheetModel::convertedAndFontsLines()
{
    QFETCH(int, videos);
    QFETCH(QStringList, fonts);
    QFETCH(QString, converted);
    QFETCH(QString, fontsLine);
    ScriptedImport script;
    script.runResult.templates = {importedTemplate(QStringLiteral("Main"))};
    script.runResult.videosConverted = videos;
    script.runResult.fontsInstalled = fonts;
    ImportSheetModel model(script.services());
    review(model, script, QStringLiteral("/packs/Neon"),
           obsPack(QStringLiteral("Neon"), {scene(QStringLiteral("Main"), {pictureItem(QStringLiteral("a"))})}));
    model.startImport();
    QCOMPARE(waitForStage(model, Stage::done), Stage::done);
    const ImportSheetModel::DoneSummary summary = model.doneSummary();
    // value_or() turns an absent line into an empty text, so the row without videos and fonts can
    // share the comparison with the others.
    QCOMPARE(summary.converted.value_or(QString()), converted);
    QCOMPARE(summary.fonts.value_or(QString()), fontsLine);
}

// Progress may arrive when no run is under way, either before one or after its end. In neither
// case may it move the stage.
void TestImportSheetModel::lateProgressKeepsDone()
{
    ScriptedImport script;
    script.runResult.templates = {importedTemplate(QStringLiteral("Main"))};
    ImportSheetModel model(script.services());
    review(model, script, QStringLiteral("/packs/Neon"),
           obsPack(QStringLiteral("Neon"), {scene(QStringLiteral("Main"), {pictureItem(QStringLiteral("a"))})}));
    // A report before the run started is dropped as well.
    model.reportProgress(QStringLiteral("early"), 0.1);
    // A report may be delivered through the event loop, so the loop gets a little time; checking
    // at once could pass before the report had arrived.
    QTest::qWait(20);
    QCOMPARE(model.stage(), Stage::review);
    model.startImport();
    QCOMPARE(waitForStage(model, Stage::done), Stage::done);

    QSignalSpy stages(&model, &ImportSheetModel::stageChanged);
    // Reports from another thread, as a background run would. The thread is joined straight away,
    // so the captured reference to the model cannot outlive it; the next call then reports from
    // the model's own thread.
    std::thread late([&model] { model.reportProgress(QStringLiteral("Importing “Main” – late"), 0.9); });
    late.join();
    model.reportProgress(QStringLiteral("Done"), 1);
    QTest::qWait(50);
    QCOMPARE(model.stage(), Stage::done);
    QCOMPARE(stages.size(), 0);
}

// ---- the sheet going away

void TestImportSheetModel::closingWhileImportingStillAddsTheTemplates()
{
    ScriptedImport script;
    script.runGate = std::make_shared<Gate>();
    script.runResult.templates = {importedTemplate(QStringLiteral("Main")), importedTemplate(QStringLiteral("BRB"))};
    ImportSheetModel model(script.services());
    PackScan pack = obsPack(QStringLiteral("Neon"), {scene(QStringLiteral("Main"), {cameraItem()})});
    pack.temporaryFolder = makeUnpackedFolder(m_dir->path());
    review(model, script, QStringLiteral("/packs/Neon.zip"), pack);
    model.startImport();
    QSignalSpy released(&model, &ImportSheetModel::released);
    model.sheetClosed();
    // The run goes on with its unpacked files.
    QVERIFY(QFileInfo(*pack.temporaryFolder).isDir());
    QCOMPARE(released.size(), 0);
    // The close must leave the run's cancel token alone. Destroying the model or shutting it down
    // does cancel the run, as later tests show.
    QVERIFY(!script.runSawCancel());

    script.runGate->open();
    QCOMPARE(pollFor([&] { return released.size(); }, 1), 1);
    QCOMPARE(script.addCalls.size(), 1);
    QCOMPARE(script.importedCalls.size(), 1);
    // Two templates from a pack with one scene: the scripted result is handed on as it stands and
    // does not depend on the pack.
    QCOMPARE(script.importedCalls.first().size(), 2);
    QCOMPARE(script.releaseCalls, 1);
    QVERIFY(!QFileInfo::exists(*pack.temporaryFolder));
}

// A cancelled scan may stop at its token or may be too far along to notice. The model has to be
// released in both cases, but only after the read has ended.
void TestImportSheetModel::closingWhileReadingRemovesThePackWhenTheReadEnds_data()
{
    QTest::addColumn<bool>("readSeesTheCancel");
    QTest::newRow("read stops at its token") << true;
    QTest::newRow("read ends anyway") << false;
}

void TestImportSheetModel::closingWhileReadingRemovesThePackWhenTheReadEnds()
{
    QFETCH(bool, readSeesTheCancel);
    ScriptedImport script;
    script.scanGate = std::make_shared<Gate>();
    // Decides whether the cancel alone gets the scan past its gate. If it does not, the scan waits
    // until the test opens the gate.
    script.scanGate->honoursCancel = readSeesTheCancel;
    PackScan pack = filesPack(QStringLiteral("Big"), {QStringLiteral("/x/a.png")});
    pack.temporaryFolder = makeUnpackedFolder(m_dir->path());
    script.packs.insert(QStringLiteral("/packs/Big.zip"), pack);
    ImportSheetModel model(script.services());
    model.readPack(QStringLiteral("/packs/Big.zip"));
    QSignalSpy released(&model, &ImportSheetModel::released);
    model.sheetClosed();
    QCOMPARE(released.size(), 0);
    if (!readSeesTheCancel) {
        // Gives a release that came too early the time to show itself before the gate is opened.
        QTest::qWait(20);
        QCOMPARE(released.size(), 0);
        script.scanGate->open();
    }
    QCOMPARE(pollFor([&] { return released.size(); }, 1), 1);
    // A stopped scan removes what it unpacked itself; one that ended anyway
    // hands its pack back, and the model removes it.
    if (!readSeesTheCancel)
        QVERIFY(!QFileInfo::exists(*pack.temporaryFolder));
    // Nobody reviews it.
    QCOMPARE(model.stage(), Stage::reading);
    QVERIFY(!model.scan());
}

void TestImportSheetModel::destroyedWhileWorkingLeavesNothing_data()
{
    QTest::addColumn<bool>("importing");
    QTest::newRow("reading") << false;
    QTest::newRow("importing") << true;
}

// The model is destroyed at the end of the inner block, and the checks follow with no polling. So
// its destructor has to wait for the worker and clear up before it returns.
void TestImportSheetModel::destroyedWhileWorkingLeavesNothing()
{
    QFETCH(bool, importing);
    ScriptedImport script;
    PackScan pack = obsPack(QStringLiteral("Neon"), {scene(QStringLiteral("Main"), {cameraItem()})});
    pack.temporaryFolder = makeUnpackedFolder(m_dir->path());
    script.runResult.templates = {importedTemplate(QStringLiteral("Main"))};
    {
        ImportSheetModel model(script.services());
        if (importing) {
            review(model, script, QStringLiteral("/packs/Neon.zip"), pack);
            // Made only after the review was reached, and never opened. The run can leave it only
            // by seeing the cancel.
            script.runGate = std::make_shared<Gate>();
            model.startImport();
        } else {
            script.scanGate = std::make_shared<Gate>();
            // The opposite case: this scan ignores the cancel, so the destructor has to wait until
            // the gate is opened from outside.
            script.scanGate->honoursCancel = false;
            script.packs.insert(QStringLiteral("/packs/Neon.zip"), pack);
            model.readPack(QStringLiteral("/packs/Neon.zip"));
            // The read outlives the cancel and hands back an unpacked pack.
            std::thread([gate = script.scanGate] {
                QThread::msleep(30);
                gate->open();
            }).detach();
        }
    }
    QVERIFY(!QFileInfo::exists(*pack.temporaryFolder));
    QVERIFY(script.addCalls.isEmpty());
    QVERIFY(script.importedCalls.isEmpty());
    if (importing)
        QVERIFY(script.runSawCancel());
}

// shutDown() cancels the run and waits for it: the gate is never opened, and the checks follow at
// once. The model ends in the done stage with its result marked as cancelled.
void TestImportSheetModel::quittingCancelsTheRun()
{
    ScriptedImport script;
    script.runGate = std::make_shared<Gate>();
    script.runResult.templates = {importedTemplate(QStringLiteral("Main"))};
    ImportSheetModel model(script.services());
    PackScan pack = obsPack(QStringLiteral("Neon"), {scene(QStringLiteral("Main"), {cameraItem()})});
    pack.temporaryFolder = makeUnpackedFolder(m_dir->path());
    review(model, script, QStringLiteral("/packs/Neon.zip"), pack);
    model.startImport();
    model.shutDown();
    QVERIFY(script.runSawCancel());
    QCOMPARE(model.stage(), Stage::done);
    QVERIFY(model.result().cancelled);
    // The scripted result does hold a template, but a cancelled run adds nothing.
    QVERIFY(script.addCalls.isEmpty());
    QVERIFY(!QFileInfo::exists(*pack.temporaryFolder));
    QVERIFY(!model.isWorking());
}

// No widgets are used, so an application object without a GUI is enough. It is still needed for
// the event loop through which results of background work arrive.
QTEST_GUILESS_MAIN(TestImportSheetModel)
#include "tst_importsheetmodel.moc"
