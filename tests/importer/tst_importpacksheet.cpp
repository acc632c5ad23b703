// The import sheet's widgets driven offscreen over the model with a scripted
// scan and run: every stage's page, its buttons and keys, the review's rows
// and options, drops, a sheet that goes while importing, and the screenshot
// views of every stage.

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/GlassMenuButton.h"
#include "Quorvel/importer/ImportSheetModel.h"
#include "Quorvel/importer/sheet/FileNameElision.h"
#include "Quorvel/importer/sheet/FileNameLabel.h"
#include "Quorvel/importer/sheet/ImportChoosePage.h"
#include "Quorvel/importer/sheet/ImportDonePage.h"
#include "Quorvel/importer/sheet/ImportPackPresenter.h"
#include "Quorvel/importer/sheet/ImportPackSheet.h"
#include "Quorvel/importer/sheet/ImportProgressPage.h"
#include "Quorvel/importer/sheet/ImportReadingPage.h"
#include "Quorvel/importer/sheet/ImportReviewPage.h"
#include "Quorvel/importer/sheet/LinearProgress.h"
#include "Quorvel/importer/sheet/PackEntryRow.h"
#include "Quorvel/store/FontFamilyCache.h"
#include "tests/app/AppModelRig.h"
#include "tests/importer/FakeAssetStore.h"
#include "tests/importer/ScriptedImport.h"
#include "tests/support/PollFor.h"
#include "tools/screenshot/ScreenshotOptions.h"
#include "tools/screenshot/ScreenshotRenderer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;
using quorvel::testing::pollFor;
using Stage = ImportSheetModel::Stage;
using Choice = ImportSheetServices::Choice;

namespace {

// A name far too wide for a row, used both as a loose file of filesPack() and in the elision rows.
// It ends in ").webm", so the sheet test can check that the cut leaves the closing bracket and the
// extension standing.
const QString longName = QStringLiteral("Starting Soon Background Loop (Animated, 60 fps, Final Version 3 for Twitch "
                                        "and YouTube, with Sparkles).webm");

// Four loose files, chosen so that the default selection splits them: follow.webm lies in an
// "Alerts" folder and logo-small.png has a hyphenated name, and both start unticked, while the
// long name and logo.png start ticked. Tests that count templates rely on this order and on the
// two-two split.
PackScan filesPack()
{
    PackScan scan;
    scan.format = PackScan::Format::files;
    scan.name = QStringLiteral("Stream Assets");
    scan.looseFiles = {QStringLiteral("/a/Alerts/follow.webm"), QStringLiteral("/a/") + longName,
                       QStringLiteral("/a/logo.png"), QStringLiteral("/a/logo-small.png")};
    return scan;
}

// Two scenes of which only "Live" has a camera, so ticking that one scene decides whether the
// webcam toggle shows. The canvas differs from the model's default of 1920 × 1080, which makes a
// canvas taken from the pack tell itself apart from one left alone. The second note names a
// missing file, which the tip about choosing the whole folder needs.
PackScan obsPack()
{
    PackScan scan;
    scan.format = PackScan::Format::obs;
    scan.name = QStringLiteral("Neon");
    scan.canvas = QSizeF(2560, 1440);
    scan.scenes = {scene(QStringLiteral("Live"), {pictureItem(QStringLiteral("frame")), cameraItem()}),
                   scene(QStringLiteral("BRB"), {pictureItem(QStringLiteral("brb"))})};
    scan.notes
        = {QStringLiteral("2 × browser source(s) left out"), QStringLiteral("Files not found in the pack: chat.png")};
    return scan;
}

// Waits for a condition rather than a value: the predicate accepts only true, and callers compare
// the answer with true, so a condition that is never met fails the test at the calling line.
template<typename Probe> bool waitFor(Probe probe)
{
    return quorvel::testing::pollUntil(probe, [](bool value) { return value; });
}

// Asks for both the current page and its visibility, because isVisible() is false for a child of a
// hidden window. A page that is current in a closed sheet therefore does not count as shown.
bool shows(ImportPackSheet &sheet, QWidget *page)
{
    return sheet.currentPage() == page && page->isVisible();
}

} // namespace

// Holds no data, so tests cannot leak state into each other. Where a test scripts its import, the
// script is declared before the model and the model before the sheet: locals are destroyed in
// reverse, so the sheet goes while its model still exists, and the model while the script its
// services came from still exists.
class TestImportPackSheet : public QObject {
    Q_OBJECT

private slots:
    void drivesEveryStage();
    void reviewOfScenes();
    void escapeClosesOnlyWhereAButtonWould_data();
    void escapeClosesOnlyWhereAButtonWould();
    void dropsOnTheSheet_data();
    void dropsOnTheSheet();
    void sheetGoneWhileImporting();
    void presentedOverTheApplicationModel();
    void presentedSheetClosedWhileImporting();
    void fileNamesKeepTheirExtension_data();
    void fileNamesKeepTheirExtension();
    void screenshotViewsWritePictures_data();
    void screenshotViewsWritePictures();
};

// Walks a single sheet from choose to done. The scan and the run work in the background, so gates
// hold them at the points where the reading and importing pages are inspected; without a gate
// those stages could be over before the checks ran.
void TestImportPackSheet::drivesEveryStage()
{
    ScriptedImport script;
    // The chooser hands out these answers in order: the first goes to the Return key below, the
    // second to the folder button. Once they are used up, a further choice counts as cancelled.
    script.chooserAnswers << QStringLiteral("/broken.zip") << QStringLiteral("/a");
    // A text in place of a PackScan makes the scripted scan fail with that text as its message.
    script.packs.insert(QStringLiteral("/broken.zip"), QStringLiteral("The archive is damaged."));
    script.packs.insert(QStringLiteral("/a"), filesPack());
    // The gate is in place long before the import starts. It keeps the run waiting once Return has
    // started it, so that the progress page stays up until the gate is opened near the end.
    script.runGate = std::make_shared<Gate>();
    script.runResult.templates = {importedTemplate(QStringLiteral("logo")), importedTemplate(QStringLiteral("loop"))};
    script.runResult.videosConverted = 1;
    ImportSheetModel model(script.services());
    ImportPackSheet sheet(model);
    sheet.show();
    QCOMPARE(sheet.width(), 560);
    QVERIFY(sheet.height() >= 320);

    // Choose: a failed read comes back with its message.
    QVERIFY(shows(sheet, sheet.choosePage()));
    QVERIFY(sheet.choosePage()->choosePackButton()->isProminent());
    QVERIFY(sheet.choosePage()->choosePackButton()->isDefault());
    QVERIFY(!sheet.choosePage()->chooseFolderButton()->isProminent());
    QVERIFY(sheet.choosePage()->errorText().isEmpty());
    // The key goes to the sheet and not to a button, so it only opens the chooser if the sheet
    // passes Return on to its default button.
    QTest::keyClick(&sheet, Qt::Key_Return);
    QCOMPARE(script.chooserAsked, QList<Choice>{Choice::packFile});
    // Polled because the read ends in the background. The page is checked again afterwards, since
    // the message has to come back on the choose page.
    QCOMPARE(pollFor([&] { return sheet.choosePage()->errorText(); }, QStringLiteral("The archive is damaged.")),
             QStringLiteral("The archive is damaged."));
    QVERIFY(shows(sheet, sheet.choosePage()));

    // Reading: no way out by Escape.
    script.scanGate = std::make_shared<Gate>();
    // The gate must exist before this click, as the click starts the second scan at once. The
    // first scan ran without one and could end by itself.
    QTest::mouseClick(sheet.choosePage()->chooseFolderButton(), Qt::LeftButton);
    QCOMPARE(script.chooserAsked.last(), Choice::folder);
    QVERIFY(shows(sheet, sheet.readingPage()));
    QTest::keyClick(&sheet, Qt::Key_Escape);
    QVERIFY(sheet.isVisible());
    script.scanGate->open();

    // Review of loose files.
    QCOMPARE(waitFor([&] { return shows(sheet, sheet.reviewPage()); }), true);
    ImportReviewPage *review = sheet.reviewPage();
    QCOMPARE(review->packName(), QStringLiteral("Stream Assets"));
    QCOMPARE(review->formatLabel(), QStringLiteral("Overlay files"));
    QCOMPARE(review->rows().size(), 4);
    QList<bool> ticks;
    for (PackEntryRow *row : review->rows())
        ticks << row->isChecked();
    // In the order of filesPack(): follow.webm is off because of its "Alerts" folder, the long
    // name and logo.png are on, logo-small.png is off. Two ticks give the "Import 2 Templates"
    // checked further down.
    QCOMPARE(ticks, (QList<bool>{false, true, true, false}));
    QVERIFY(review->makeRow()->isVisible());
    // Canvas and webcam belong to scenes, and the left-out box to a scan's notes. This pack has
    // neither, so those parts must be hidden, while "Make" shows because it has loose files.
    QVERIFY(!review->canvasRow()->isVisible());
    QVERIFY(!review->webcamToggle()->isVisible());
    QVERIFY(!review->leftOut()->isVisible());
    QVERIFY(review->list()->height() >= ImportReviewPage::minimumListHeight);
    QVERIFY(review->list()->height() <= ImportReviewPage::maximumListHeight);
    QCOMPARE(review->importButton()->text(), QStringLiteral("Import 2 Templates"));
    QVERIFY(review->importButton()->isEnabled());
    QVERIFY(review->importButton()->isProminent());

    // A click anywhere on a row ticks it.
    PackEntryRow *follow = review->rows().first();
    // Aims 5 pixels inside the right edge, well away from the check box, so the tick can only come
    // from the row's own handling of the click. The count goes from 2 to 3.
    QTest::mouseClick(follow, Qt::LeftButton, {}, QPoint(follow->width() - 5, follow->height() / 2));
    QVERIFY(model.isFileChosen(QStringLiteral("/a/Alerts/follow.webm")));
    QVERIFY(follow->isChecked());
    QCOMPARE(review->importButton()->text(), QStringLiteral("Import 3 Templates"));
    // This click hits the box itself. Were the box and the row both to react, the tick would flip
    // twice and the file would still be chosen, which the next check would catch.
    QTest::mouseClick(review->rows()[1]->checkBox(), Qt::LeftButton);
    QVERIFY(!model.isFileChosen(QStringLiteral("/a/") + longName));

    // Nothing ticked: the button is off and Return does nothing.
    QTest::mouseClick(review->selectNoneButton(), Qt::LeftButton);
    QCOMPARE(review->importButton()->text(), QStringLiteral("Import 0 Templates"));
    QVERIFY(!review->importButton()->isEnabled());
    // Return reaches a default button that is disabled. The stage is read straight afterwards
    // because an import that did start would have changed it within the key press.
    QTest::keyClick(&sheet, Qt::Key_Return);
    QCOMPARE(model.stage(), Stage::review);
    QTest::mouseClick(review->selectAllButton(), Qt::LeftButton);
    // Selecting everything also ticks the two files that the default selection had left out, hence
    // 4 and not 2.
    QCOMPARE(review->importButton()->text(), QStringLiteral("Import 4 Templates"));
    for (PackEntryRow *row : review->rows())
        QVERIFY(row->isChecked());

    // The long name is cut in the middle and keeps its extension.
    const QList<FileNameLabel *> names = review->rows()[1]->findChildren<FileNameLabel *>();
    QCOMPARE(names.size(), 1);
    QVERIFY(names.first()->shownText().contains(QStringLiteral("…")));
    QVERIFY(names.first()->shownText().endsWith(QStringLiteral(").webm")));
    QVERIFY(names.first()->shownText().startsWith(QStringLiteral("Starting Soon")));

    // "Make" writes combineFiles when picked.
    review->makePicker()->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user.
    // The test emits it by hand to stand for that choice; without it the model would not hear of
    // the new index.
    emit review->makePicker()->activated(1);
    QVERIFY(model.options().combineFiles);

    // Importing: Return starts it; no button, and Escape does nothing.
    QTest::keyClick(&sheet, Qt::Key_Return);
    QVERIFY(shows(sheet, sheet.progressPage()));
    // The stage and its first text are set within the key press, before the run has reported
    // anything, so neither needs polling.
    QCOMPARE(sheet.progressPage()->text(), QStringLiteral("Starting…"));
    QVERIFY(sheet.progressPage()->findChildren<QAbstractButton *>().isEmpty());
    // Stands in for a report from the run, which is still waiting at its gate. The text is polled
    // because a report is not bound to reach the page within the call. The fraction 0.5 has an
    // exact binary form, so it can be compared directly.
    model.reportProgress(QStringLiteral("Importing “logo.png” (3 of 4)"), 0.5);
    QCOMPARE(pollFor([&] { return sheet.progressPage()->text(); }, QStringLiteral("Importing “logo.png” (3 of 4)")),
             QStringLiteral("Importing “logo.png” (3 of 4)"));
    QCOMPARE(sheet.progressPage()->bar()->fraction(), 0.5);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    QVERIFY(sheet.isVisible());
    script.runGate->open();

    // Done: the summary, and Done closes with Return.
    QCOMPARE(waitFor([&] { return shows(sheet, sheet.donePage()); }), true);
    const QStringList texts = sheet.donePage()->texts();
    // value() gives an empty text when the index is past the end, so a summary with too few lines
    // fails the comparison instead of stopping the program.
    QCOMPARE(texts.value(0), QStringLiteral("Imported 2 templates"));
    QCOMPARE(texts.value(1), QStringLiteral("1 WebM video was converted."));
    QVERIFY(texts.last().startsWith(QStringLiteral("They're in the “Stream Assets” folder")));
    QVERIFY(sheet.donePage()->doneButton()->isDefault());
    // Set up only now, so that it counts what the closing of the sheet causes. The run is already
    // over, so the close releases the model at once and exactly one signal is expected.
    QSignalSpy released(&model, &ImportSheetModel::released);
    QTest::keyClick(&sheet, Qt::Key_Return);
    QVERIFY(!sheet.isVisible());
    QCOMPARE(released.size(), 1);
    // The templates were handed over when the run ended; closing the finished sheet must not hand
    // them over again.
    QCOMPARE(script.importedCalls.size(), 1);
}

// Reads the pack straight through the model, without the chooser. The ".json" at the end of the
// path matters: together with the missing file in the notes it brings up the tip.
void TestImportPackSheet::reviewOfScenes()
{
    ScriptedImport script;
    script.packs.insert(QStringLiteral("/p/scenes.json"), obsPack());
    ImportSheetModel model(script.services());
    ImportPackSheet sheet(model);
    sheet.show();
    model.readPack(QStringLiteral("/p/scenes.json"));
    QCOMPARE(waitFor([&] { return shows(sheet, sheet.reviewPage()); }), true);
    ImportReviewPage *review = sheet.reviewPage();
    QCOMPARE(review->rows().size(), 2);
    QCOMPARE(review->rows().first()->title(), QStringLiteral("Live"));
    QCOMPARE(review->formatLabel(), QStringLiteral("OBS Studio scene collection"));
    QVERIFY(!review->makeRow()->isVisible());
    QVERIFY(review->canvasRow()->isVisible());
    // The pack's 2560 × 1440 is preselected as the third entry. Emitting activated(0) then moves
    // the model to 1280 × 720, although the picker's own index is left as it was: the model
    // follows the signal's argument.
    QCOMPARE(review->canvasPicker()->currentIndex(), 2);
    QCOMPARE(review->canvasPicker()->currentText(), QStringLiteral("2560 × 1440"));
    emit review->canvasPicker()->activated(0);
    QCOMPARE(model.options().canvas, QSizeF(1280, 720));

    // The webcam toggle comes and goes with the scene that has a webcam.
    QVERIFY(review->webcamToggle()->isVisible());
    // Clicks near the left edge, at half height, and not in the middle of the widget, which may be
    // stretched beyond the part that reacts to a click.
    QTest::mouseClick(review->webcamToggle(), Qt::LeftButton, {}, QPoint(8, review->webcamToggle()->height() / 2));
    QVERIFY(!model.options().fillWithWebcam);
    // Unticking "Live" leaves only "BRB", which has no camera, so the toggle hides. Ticking it
    // again brings the toggle back still unticked: hiding it must not reset the user's choice.
    QTest::mouseClick(review->rows().first()->checkBox(), Qt::LeftButton);
    QVERIFY(!review->webcamToggle()->isVisible());
    QTest::mouseClick(review->rows().first()->checkBox(), Qt::LeftButton);
    QVERIFY(review->webcamToggle()->isVisible());
    QVERIFY(!review->webcamToggle()->isChecked());

    // Chosen as .json with a missing file: the notes and the tip.
    QVERIFY(review->leftOut()->isVisible());
    QCOMPARE(review->leftOutTexts(),
             (QStringList{QStringLiteral("• 2 × browser source(s) left out"),
                          QStringLiteral("• Files not found in the pack: chat.png"),
                          QStringLiteral("Tip: choose the pack's whole folder instead of the .json file, so Quorvel "
                                         "can find its images and videos.")}));

    // "Choose Another…" offers both kinds; a cancelled choice keeps the review.
    const QList<QAction *> actions = review->chooseAnotherButton()->menu()->actions();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions[0]->text(), QStringLiteral("Choose Pack…"));
    QCOMPARE(actions[1]->text(), QStringLiteral("Choose Folder…"));
    // The script has no chooser answers, so this choice is cancelled. The canvas picked earlier is
    // still 1280 × 720 afterwards, which shows that the review was kept and not read afresh.
    actions[1]->trigger();
    QCOMPARE(pollFor([&] { return script.chooserAsked.size(); }, 1), 1);
    QCOMPARE(script.chooserAsked.first(), Choice::folder);
    QVERIFY(shows(sheet, review));
    QCOMPARE(model.options().canvas, QSizeF(1280, 720));
}

// Reading and importing are the two stages with a worker under way, and there Escape must leave
// the sheet open. In the other three it closes the sheet.
void TestImportPackSheet::escapeClosesOnlyWhereAButtonWould_data()
{
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<bool>("closes");
    QTest::newRow("choose") << Stage::choose << true;
    QTest::newRow("reading") << Stage::reading << false;
    QTest::newRow("review") << Stage::review << true;
    QTest::newRow("importing") << Stage::importing << false;
    QTest::newRow("done") << Stage::done << true;
}

// Brings a fresh model to the wanted stage by the shortest way, then presses Escape once. A gate
// is made only for the stage that has to be held, and always before the call that starts the work;
// for "done" the run has no gate and ends by itself.
void TestImportPackSheet::escapeClosesOnlyWhereAButtonWould()
{
    QFETCH(Stage, stage);
    QFETCH(bool, closes);
    ScriptedImport script;
    script.packs.insert(QStringLiteral("/p"), obsPack());
    script.runResult.templates = {importedTemplate(QStringLiteral("Live"))};
    ImportSheetModel model(script.services());
    ImportPackSheet sheet(model);
    sheet.show();
    if (stage == Stage::reading)
        script.scanGate = std::make_shared<Gate>();
    if (stage != Stage::choose)
        model.readPack(QStringLiteral("/p"));
    if (stage != Stage::choose && stage != Stage::reading) {
        QCOMPARE(pollFor([&] { return model.stage(); }, Stage::review), Stage::review);
        if (stage == Stage::importing)
            script.runGate = std::make_shared<Gate>();
        if (stage != Stage::review)
            model.startImport();
        if (stage == Stage::done)
            QCOMPARE(pollFor([&] { return model.stage(); }, Stage::done), Stage::done);
    }
    // Guards the set-up: without it a row that never reached its stage could pass for the wrong
    // reason.
    QCOMPARE(model.stage(), stage);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    // The window and the model must agree. A sheet that hid itself without telling the model would
    // leave the pack and its folder in place.
    QCOMPARE(sheet.isVisible(), !closes);
    QCOMPARE(model.isSheetClosed(), closes);
    // Lets a worker that is still held at its gate finish before the model and the script go out
    // of scope.
    if (script.scanGate)
        script.scanGate->open();
    if (script.runGate)
        script.runGate->open();
}

// A folder is taken for what it is on disk, a file by its ending. "Neon.ZIP" is in capitals to
// show that case does not matter, and ".rar" is the kind that is refused.
void TestImportPackSheet::dropsOnTheSheet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("read");
    QTest::newRow("folder") << QStringLiteral("Neon") << true;
    QTest::newRow("zip") << QStringLiteral("Neon.ZIP") << true;
    QTest::newRow("rar") << QStringLiteral("Neon.rar") << false;
}

void TestImportPackSheet::dropsOnTheSheet()
{
    QFETCH(QString, name);
    QFETCH(bool, read);
    QTemporaryDir dir;
    // The folder and the files really exist, because a dropped path may be checked on disk. The
    // files stay empty, as the scripted scan never opens them.
    QDir(dir.path()).mkdir(QStringLiteral("Neon"));
    for (const QString &file : {QStringLiteral("Neon.ZIP"), QStringLiteral("Neon.rar")}) {
        QFile made(dir.path() + QLatin1Char('/') + file);
        QVERIFY(made.open(QIODevice::WriteOnly));
    }
    const QString path = dir.path() + QLatin1Char('/') + name;
    ScriptedImport script;
    // Holds the read, so that after an accepted drop the sheet is sure to be in the reading stage
    // still when it is checked.
    script.scanGate = std::make_shared<Gate>();
    ImportSheetModel model(script.services());
    ImportPackSheet sheet(model);
    sheet.show();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint centre = sheet.rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&sheet, &enter);
    QCOMPARE(enter.isAccepted(), read);
    // Sent even when the enter event was refused, which a real drag would not do. The drop handler
    // has to judge the data for itself and may not count on the earlier refusal.
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&sheet, &drop);
    QCOMPARE(drop.isAccepted(), read);
    QCOMPARE(model.stage(), read ? Stage::reading : Stage::choose);
    QCOMPARE(shows(sheet, sheet.readingPage()), read);

    // While reading, another drop is not taken.
    if (read) {
        // Carries the same data that was accepted a moment ago, so only the reading stage can be
        // the reason for the refusal.
        QDragEnterEvent again(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&sheet, &again);
        QVERIFY(!again.isAccepted());
    }
    script.scanGate->open();
}

// Destroys the sheet outright, with no close() before it, while the run is held. The model has to
// carry on alone, add the templates, remove the unpacked folder and then let go of itself.
void TestImportPackSheet::sheetGoneWhileImporting()
{
    QTemporaryDir dir;
    ScriptedImport script;
    PackScan pack = obsPack();
    pack.temporaryFolder = makeUnpackedFolder(dir.path());
    script.packs.insert(QStringLiteral("/p.zip"), pack);
    script.runGate = std::make_shared<Gate>();
    script.runResult.templates = {importedTemplate(QStringLiteral("Live")), importedTemplate(QStringLiteral("BRB"))};
    QObject owner;
    auto *model = new ImportSheetModel(script.services(), &owner);
    QPointer<ImportSheetModel> watched(model);
    // The model frees itself once it is released, so it has to live on the heap. The owner is its
    // parent and would delete it if the signal never came.
    connect(model, &ImportSheetModel::released, model, &QObject::deleteLater);
    {
        auto sheet = std::make_unique<ImportPackSheet>(*model);
        sheet->show();
        model->readPack(QStringLiteral("/p.zip"));
        QCOMPARE(pollFor([&] { return model->stage(); }, Stage::review), Stage::review);
        QTest::keyClick(sheet.get(), Qt::Key_Return);
        QCOMPARE(model->stage(), Stage::importing);
        // Its window goes, and the sheet with it.
    }
    QVERIFY(model->isSheetClosed());
    QVERIFY(QFileInfo(*pack.temporaryFolder).isDir());
    script.runGate->open();
    // Waits for the model's deletion, which comes after its release. From here on only the script
    // and the copy of the pack may be used.
    QCOMPARE(pollFor([&] { return watched.isNull(); }, true), true);
    QCOMPARE(script.addCalls.size(), 1);
    QCOMPARE(script.addCalls.first().second, QStringLiteral("Neon"));
    QCOMPARE(script.importedCalls.size(), 1);
    QVERIFY(!QFileInfo::exists(*pack.temporaryFolder));
}

void TestImportPackSheet::presentedOverTheApplicationModel()
{
    // A folder "Neon" of three pictures and a font, read and imported for
    // real into an application model that already has a folder "Neon".
    QTemporaryDir dir;
    const QString pack = dir.path() + QStringLiteral("/Neon");
    QVERIFY(QDir().mkpath(pack));
    for (const QString &name :
         {QStringLiteral("/frame.png"), QStringLiteral("/glow.png"), QStringLiteral("/bar.png")}) {
        // Real picture files, if tiny, because here nothing is scripted: the scan and the import
        // have to read them.
        QImage picture(16, 9, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(pack + name));
    }
    QVERIFY(QFile::copy(QStringLiteral(QUORVEL_TEST_DATA "/fonts/QuorvelTestSans.ttf"),
                        pack + QStringLiteral("/QuorvelTestSans.ttf")));

    quorvel::testing::AppModelRig rig;
    // Takes the name "Neon" in advance, so the import has to move to "Neon 2".
    Template intro = quorvel::testing::named(QStringLiteral("Intro"));
    intro.folder = QStringLiteral("Neon");
    AppModel &app = rig.startedWith({intro});
    auto assets = std::make_shared<FakeAssetStore>();
    assets->installableFonts = {QStringLiteral("QuorvelTestSans.ttf")};
    QSignalSpy fonts(&app.fonts().familyCache(), &FontFamilyCache::familiesChanged);
    QList<QList<Template>> imported;

    QWidget window;
    window.show();
    QPointer<ImportPackSheet> sheet = ImportPackPresenter::present(
        &window, ImportPackPresenter::services(app, assets, [&](const QList<Template> &added) { imported << added; }),
        &app);
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->parentWidget(), &window);
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QPointer<ImportSheetModel> model = sheet->model();
    // The model belongs to the application model and not to the sheet or its window, so an import
    // can outlive both.
    QCOMPARE(model->parent(), &app);

    model->readPack(pack);
    QCOMPARE(waitFor([&] { return shows(*sheet, sheet->reviewPage()); }), true);
    // Four files lie in the folder, but the font is installed and not made into a template.
    QCOMPARE(sheet->reviewPage()->importButton()->text(), QStringLiteral("Import 3 Templates"));
    QTest::keyClick(sheet, Qt::Key_Return);
    QCOMPARE(waitFor([&] { return shows(*sheet, sheet->donePage()); }), true);

    // One template was there and three came in. They stand behind "Intro", so mid(1) is exactly
    // the imported ones; the callback must get them as stored, with the final folder name.
    QCOMPARE(app.templates().size(), 4);
    for (const Template &tpl : app.templates().mid(1))
        QCOMPARE(tpl.folder, QStringLiteral("Neon 2"));
    QCOMPARE(imported.size(), 1);
    QCOMPARE(imported.first(), app.templates().mid(1));
    // One font was added, and the cache announces the change once for the whole import.
    QCOMPARE(fonts.size(), 1);
    QVERIFY(sheet->donePage()->texts().last().startsWith(QStringLiteral("They're in the “Neon 2” folder")));

    // Done closes the sheet; sheet and model go.
    QTest::keyClick(sheet, Qt::Key_Return);
    QCOMPARE(waitFor([&] { return sheet.isNull() && model.isNull(); }), true);
}

// Here the window is closed, not destroyed. The sheet must delete itself straight away, while the
// model stays until the gate opens and the templates are added, and only then goes too.
void TestImportPackSheet::presentedSheetClosedWhileImporting()
{
    ScriptedImport script;
    script.packs.insert(QStringLiteral("/p.zip"), obsPack());
    script.runGate = std::make_shared<Gate>();
    script.runResult.templates = {importedTemplate(QStringLiteral("Live"))};
    QObject owner;
    QWidget window;
    window.show();
    QPointer<ImportPackSheet> sheet = ImportPackPresenter::present(&window, script.services(), &owner);
    QPointer<ImportSheetModel> model = sheet->model();
    model->readPack(QStringLiteral("/p.zip"));
    QCOMPARE(pollFor([&] { return model->stage(); }, Stage::review), Stage::review);
    model->startImport();
    sheet->close();
    QCOMPARE(waitFor([&] { return sheet.isNull(); }), true);
    QVERIFY(model);
    QVERIFY(script.importedCalls.isEmpty());
    script.runGate->open();
    QCOMPARE(waitFor([&] { return model.isNull(); }), true);
    QCOMPARE(script.importedCalls.size(), 1);
    QCOMPARE(script.addCalls.size(), 1);
}

void TestImportPackSheet::fileNamesKeepTheirExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("end");
    QTest::newRow("fits") << QStringLiteral("logo.png") << 300 << QStringLiteral("logo.png");
    QTest::newRow("long, wide") << longName << 300 << QStringLiteral(".webm");
    // At 60 and 10 pixels there is little or no room for the name, yet the extension has to stay:
    // it takes precedence over the width.
    QTest::newRow("long, narrow") << longName << 60 << QStringLiteral(".webm");
    QTest::newRow("long, tiny") << longName << 10 << QStringLiteral(".webm");
    QTest::newRow("no extension") << QStringLiteral("A very long name without any extension at all") << 80 << QString();
}

void TestImportPackSheet::fileNamesKeepTheirExtension()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(QString, end);
    const QFontMetricsF metrics(QApplication::font());
    const QString shown = FileNameElision::elide(name, metrics, width);
    QVERIFY2(shown.endsWith(end), qPrintable(shown));
    // Font widths differ between systems, so the measured width and not the row decides which
    // result to expect. A name that fits must come back unchanged; one that is cut must have lost
    // more characters than the ellipsis adds.
    if (metrics.horizontalAdvance(name) <= width) {
        QCOMPARE(shown, name);
    } else {
        QVERIFY(shown.contains(QStringLiteral("…")));
        QVERIFY(shown.size() < name.size());
    }
}

void TestImportPackSheet::screenshotViewsWritePictures_data()
{
    QTest::addColumn<QString>("view");
    for (const char *view :
         {"import-choose", "import-choose-error", "import-reading", "import-review-obs", "import-review-streamlabs",
          "import-review-files", "import-importing", "import-done", "import-done-problems"})
        QTest::newRow(view) << QString::fromLatin1(view);
}

// Renders the view to a file and loads it again, which shows that a readable picture was written.
// The size limits are those of the live sheet: 560 wide and at least 320 high.
void TestImportPackSheet::screenshotViewsWritePictures()
{
    QFETCH(QString, view);
    QTemporaryDir dir;
    ScreenshotOptions options;
    options.view = view;
    options.output = dir.filePath(view + QStringLiteral(".png"));
    QCOMPARE(ScreenshotRenderer::renderToFile(options), QString());
    const QImage picture(options.output);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.width(), 560);
    QVERIFY(picture.height() >= 320);
}

// Makes a QApplication, which widgets need. The moc file is included below because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestImportPackSheet)
#include "tst_importpacksheet.moc"
