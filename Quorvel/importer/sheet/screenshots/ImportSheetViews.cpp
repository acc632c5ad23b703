// Every stage of the import sheet for quorvel-screenshot, over fixed packs
// and results: the scan and the run are stand-ins that answer at once, or
// hold until the sheet goes.

#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/ImportNotes.h"
#include "Quorvel/importer/ImportSheetModel.h"
#include "Quorvel/importer/sheet/ImportPackSheet.h"
#include "Quorvel/model/ImportError.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace quorvel {

namespace {

using Stage = ImportSheetModel::Stage;

// All items share one centre and one size; only the name and the kind tell them apart.
PackItem item(const QString &name, PackItem::Kind kind)
{
    PackItem made;
    made.name = name;
    made.kind = std::move(kind);
    made.center = QPointF(960, 540);
    made.size = QSizeF(400, 300);
    return made;
}

// The name also makes the file name: “Logo” refers to Logo.png, a path that is only text here.
PackItem picture(const QString &name)
{
    return item(name, PackItem::Image{name + QStringLiteral(".png")});
}

PackItem video(const QString &name)
{
    return item(name, PackItem::Video{name + QStringLiteral(".webm"), true});
}

PackItem webcam()
{
    return item(QStringLiteral("Webcam"), PackItem::Camera{});
}

PackItem text(const QString &name)
{
    return item(name, PackItem::Text{});
}

// The id is left as PackScene sets it. The review page and reviewObsView address scenes by that
// id, not by name.
PackScene scene(const QString &name, QList<PackItem> items)
{
    PackScene made;
    made.name = name;
    made.items = std::move(items);
    return made;
}

// Six scenes and two notes, the base of most views here. The order of the scenes matters:
// reviewObsView picks one by its index.
PackScan obsPack()
{
    PackScan scan;
    scan.format = PackScan::Format::obs;
    scan.name = QStringLiteral("Neon Drift");
    scan.scenes = {
        scene(QStringLiteral("Starting Soon"),
              {video(QStringLiteral("Background")), picture(QStringLiteral("Logo")), text(QStringLiteral("Title")),
               text(QStringLiteral("Countdown"))}),
        scene(QStringLiteral("Just Chatting"),
              {picture(QStringLiteral("Background")), picture(QStringLiteral("Webcam Frame")), webcam(),
               text(QStringLiteral("Name"))}),
        scene(QStringLiteral("Gameplay"),
              {picture(QStringLiteral("Frame")), webcam(), picture(QStringLiteral("Socials")),
               video(QStringLiteral("Sparkles"))}),
        scene(QStringLiteral("Be Right Back"), {video(QStringLiteral("Loop")), text(QStringLiteral("BRB"))}),
        scene(QStringLiteral("Ending"),
              {video(QStringLiteral("Background")), picture(QStringLiteral("Logo")), text(QStringLiteral("Thanks")),
               video(QStringLiteral("Confetti"))}),
        scene(QStringLiteral("Intermission"), {picture(QStringLiteral("Background"))}),
    };
    scan.notes = {
        QStringLiteral("3 × browser source(s) left out (alerts, chat and other web widgets)"),
        QStringLiteral("Files not found in the pack: chat-frame.png, sub-goal.png"),
    };
    return scan;
}

// A pack that leaves out thousands of kinds of source and fonts, its notes
// made as a reader makes them.
PackScan manyNotesPack()
{
    // Keeps the scenes of obsPack; the name and the notes are replaced.
    PackScan scan = obsPack();
    scan.name = QStringLiteral("Plugin Heaven");
    ImportNotes notes;
    // The number makes each source and each font different, so none of them falls together with
    // another: 20,000 details under one kind of note, and 20,000 fonts.
    for (int i = 0; i < 20'000; ++i) {
        notes.countDetail(QStringLiteral("unsupported source(s)"), QStringLiteral("plugin_source_%1").arg(i));
        notes.fonts.insert(QStringLiteral("Display Face %1").arg(i));
    }
    notes.count(QStringLiteral("web page source(s) such as alerts or chat – these need a live web page, so they're "
                               "left out"));
    notes.missing = {QStringLiteral("chat-frame.png"), QStringLiteral("sub-goal.png")};
    notes.mirrored = 3;
    // Has to come after everything is counted, as it turns the collected notes into lines. The
    // assignment drops the two notes copied from obsPack.
    scan.notes = notes.lines();
    return scan;
}

// The same shape as obsPack but smaller, with three scenes and one note. The format is what gives
// the review page a different label for it.
PackScan streamlabsPack()
{
    PackScan scan;
    scan.format = PackScan::Format::streamlabs;
    scan.name = QStringLiteral("Cyber Pulse");
    scan.scenes = {
        scene(QStringLiteral("Live"), {picture(QStringLiteral("Frame")), webcam(), text(QStringLiteral("Handle"))}),
        scene(QStringLiteral("Starting"), {video(QStringLiteral("Intro")), text(QStringLiteral("Starting"))}),
        scene(QStringLiteral("Paused"), {picture(QStringLiteral("Paused"))}),
    };
    scan.notes = {QStringLiteral("4 × widget(s) left out (alert box, chat box, event list, goal)")};
    return scan;
}

// A pack of this format fills looseFiles and leaves scenes empty, and the review page chooses file
// rows by the format. The names mix folders, picture and video suffixes and one very long name,
// which exercises the shortening.
PackScan filesPack()
{
    PackScan scan;
    scan.format = PackScan::Format::files;
    scan.name = QStringLiteral("Stream Assets");
    // Joined to the names as plain text. The scripted scan returns these paths without opening
    // them, so the folder need not exist.
    const QString root = QStringLiteral("/home/ana/Downloads/Stream Assets/");
    for (const char *file :
         {"Alerts/follow.webm",
          "Backgrounds/Starting Soon Background Loop (Animated, 60 fps, Final Version 3 for Twitch and YouTube).webm",
          "Backgrounds/gameplay-frame.png", "Backgrounds/just-chatting.png", "Emotes/hype.png", "Overlay Main.png",
          "logo.png", "logo-small.png", "webcam-border-silicon.png", "Transitions/Stinger.mov",
          "Transitions/Swipe.webm"})
        scan.looseFiles << root + QString::fromUtf8(file);
    return scan;
}

// Both callers pass no folder. The folder that the done stage gets is set later, in
// addImportedTemplates.
QList<Template> templates(const QStringList &names, const std::optional<QString> &folder)
{
    QList<Template> made;
    for (const QString &name : names) {
        Template tpl(name);
        tpl.folder = folder;
        made << tpl;
    }
    return made;
}

// What the views' packs and runs give. "hold" waits until the sheet goes.
struct Script {
    // When this is empty, the scan fails with the error below.
    std::optional<PackScan> pack;
    QString error;
    // Takes precedence over both pack and error.
    bool holdScan = false;
    // Given back unchanged by a run that is not held.
    ImportResult result;
    bool holdRun = false;
    // Replaces the folder that a run asks for; when empty, the requested name is kept.
    std::optional<QString> folder;
};

// Looks at the token every 5 ms and blocks its thread until then. It must not run on the GUI
// thread, where it would stop the very sheet that has to cancel it.
void holdUntilCancelled(const CancellationToken &cancel)
{
    while (!cancel.isCancelled())
        QThread::msleep(5);
}

// Each lambda holds its own copy of the script. The views return their sheet while a held scan or
// run may still be waiting, when the local Script they filled is already gone.
ImportSheetServices services(const Script &script)
{
    ImportSheetServices made;
    // The path is ignored: the script alone decides what reading gives. A view's path still goes
    // to the model through readPack.
    made.scan = [script](const QString &, const CancellationToken &cancel) {
        if (script.holdScan) {
            holdUntilCancelled(cancel);
            // A cancelled scan is reported by an exception, while a cancelled run below returns a
            // result with its flag set.
            throw ImportCancelled();
        }
        if (!script.pack)
            throw ImportError(script.error);
        return *script.pack;
    };
    // The pack, the options and the progress callback are ignored, so a held run reports no
    // progress of its own. importingView supplies it instead.
    made.run = [script](const PackScan &, const ImportOptions &, const PackImporter::Progress &,
                        const CancellationToken &cancel) {
        if (script.holdRun) {
            holdUntilCancelled(cancel);
            ImportResult cancelled;
            cancelled.cancelled = true;
            return cancelled;
        }
        return script.result;
    };
    made.addImportedTemplates = [script](const QList<Template> &list, const std::optional<QString> &folder) {
        QList<Template> added = list;
        // With “Neon Drift 2” in the script, any requested folder becomes that name. Without it,
        // the requested name stays. When no folder is requested the templates get none, whatever
        // the script says.
        for (Template &tpl : added)
            tpl.folder = folder ? script.folder.value_or(*folder) : std::optional<QString>();
        return added;
    };
    return made;
}

// Runs the event loop in short turns until the condition holds or 5 seconds have passed, so that
// work delivered through events can arrive. The condition is tested before the first turn and once
// more at the end, so a true result always describes the state on return.
bool settle(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A sheet with its model, brought to a stage: read `chosen`, then (when
// `import`) start the run.
std::unique_ptr<QWidget> sheet(const Script &script, const QString &chosen, bool import = false,
                               const std::function<void(ImportSheetModel &)> &inReview = {})
{
    // The sheet takes the model by reference, so the model has to exist first. Making the sheet
    // its parent afterwards hands over ownership, and the one pointer returned then frees both.
    auto *model = new ImportSheetModel(services(script));
    auto made = std::make_unique<ImportPackSheet>(*model);
    model->setParent(made.get());
    // No path means nothing is read and the sheet stays as it was built.
    if (chosen.isEmpty())
        return made;
    model->readPack(chosen);
    // A held scan does not end by itself, so waiting for it would only use up the 5 seconds of
    // settle.
    if (script.holdScan)
        return made;
    settle([model] { return model->stage() != Stage::reading; });
    // Runs after reading and before the import, so changes made here are in place when the run
    // starts.
    if (inReview)
        inReview(*model);
    if (!import)
        return made;
    model->startImport();
    // Ends when the stage has moved on, or when the model is no longer working even though the
    // stage is still importing.
    settle([model] { return model->stage() != Stage::importing || !model->isWorking(); });
    return made;
}

// The empty path keeps sheet() from reading, so the default script is never consulted for a scan.
std::unique_ptr<QWidget> chooseView()
{
    return sheet({}, {});
}

std::unique_ptr<QWidget> chooseErrorView()
{
    Script script;
    // The script has no pack, so the scan throws an ImportError with this text.
    script.error = QStringLiteral("No overlays found in “Neon Drift”. Quorvel looks for an OBS scene collection "
                                  "(.json), a Streamlabs .overlay, or PNG, GIF, WebM, MOV and MP4 files.");
    return sheet(script, QStringLiteral("/home/ana/Downloads/Neon Drift"));
}

// The sheet is returned with its scan still waiting. That scan ends only when its token is
// cancelled.
std::unique_ptr<QWidget> readingView()
{
    Script script;
    script.holdScan = true;
    return sheet(script, QStringLiteral("/home/ana/Downloads/Neon Drift.zip"));
}

// Index 5 is “Intermission”, the last scene of obsPack, which is unticked here. The callback reads
// the model's scan, so it depends on sheet() calling it after the reading stage.
std::unique_ptr<QWidget> reviewObsView()
{
    Script script;
    script.pack = obsPack();
    // Chosen as the scene collection itself, so the tip shows.
    return sheet(script, QStringLiteral("/home/ana/Downloads/Neon Drift/Neon Drift.json"), false,
                 [](ImportSheetModel &model) { model.setSceneChosen(model.scan()->scenes[5].id, false); });
}

// The path names the folder, not a .json file as in reviewObsView, and the notes are the long
// generated ones.
std::unique_ptr<QWidget> reviewManyNotesView()
{
    Script script;
    script.pack = manyNotesPack();
    return sheet(script, QStringLiteral("/home/ana/Downloads/Plugin Heaven"));
}

// Nothing is changed during review, so the ticks and pickers show the model's own starting state.
std::unique_ptr<QWidget> reviewStreamlabsView()
{
    Script script;
    script.pack = streamlabsPack();
    return sheet(script, QStringLiteral("/home/ana/Downloads/Cyber Pulse.overlay"));
}

// The one view whose pack has loose files, and so the one that shows file rows.
std::unique_ptr<QWidget> reviewFilesView()
{
    Script script;
    script.pack = filesPack();
    return sheet(script, QStringLiteral("/home/ana/Downloads/Stream Assets"));
}

std::unique_ptr<QWidget> importingView()
{
    Script script;
    script.pack = obsPack();
    script.holdRun = true;
    std::unique_ptr<QWidget> made = sheet(script, QStringLiteral("/home/ana/Downloads/Neon Drift.zip"), true);
    // sheet() builds nothing but ImportPackSheet, so the downcast holds. The model belongs to the
    // sheet and is valid as long as that lives.
    ImportSheetModel *model = static_cast<ImportPackSheet *>(made.get())->model();
    const QString line = QStringLiteral("Importing “Just Chatting” – Webcam Frame");
    // Handed to the model directly, because the held run says nothing. The wait below compares the
    // whole text, so it ends only when this very line is the current one.
    model->reportProgress(line, 0.42);
    settle([model, line] { return model->progressText() == line; });
    return made;
}

// The result is written by hand, not worked out from the pack: five templates are listed, although
// obsPack has six scenes.
std::unique_ptr<QWidget> doneView()
{
    Script script;
    script.pack = obsPack();
    script.result.templates
        = templates({QStringLiteral("Starting Soon"), QStringLiteral("Just Chatting"), QStringLiteral("Gameplay"),
                     QStringLiteral("Be Right Back"), QStringLiteral("Ending")},
                    std::nullopt);
    script.result.videosConverted = 4;
    script.result.fontsInstalled = {QStringLiteral("Orbitron-Bold"), QStringLiteral("Rajdhani-Medium")};
    return sheet(script, QStringLiteral("/home/ana/Downloads/Neon Drift.zip"), true);
}

std::unique_ptr<QWidget> doneProblemsView()
{
    Script script;
    script.pack = obsPack();
    // The templates below carry no folder; addImportedTemplates gives them this name when the run
    // asks for one.
    script.folder = QStringLiteral("Neon Drift 2");
    script.result.templates = templates(
        {QStringLiteral("Starting Soon"), QStringLiteral("Just Chatting"), QStringLiteral("Gameplay")}, std::nullopt);
    script.result.videosConverted = 1;
    // arg returns a filled copy and leaves the pattern as it is, so one text serves seven of the
    // entries below.
    const QString damaged = QStringLiteral("The file “%1” couldn't be opened because it isn't a picture that "
                                           "Quorvel can read.");
    // Eight entries, with socials.png in there twice, so the view also covers a repeated problem.
    // The order is the one handed to the done stage.
    script.result.problems = {
        damaged.arg(QStringLiteral("socials.png")),
        QStringLiteral("“sparkles.webm” couldn't be converted: the video has no picture track."),
        damaged.arg(QStringLiteral("frame-left.png")),
        damaged.arg(QStringLiteral("socials.png")),
        damaged.arg(QStringLiteral("badge-tier1.png")),
        damaged.arg(QStringLiteral("badge-tier2.png")),
        damaged.arg(QStringLiteral("badge-tier3.png")),
        damaged.arg(QStringLiteral("logo-glow.png")),
    };
    return sheet(script, QStringLiteral("/home/ana/Downloads/Neon Drift.zip"), true);
}

// Constructed during static initialisation, which registers the views without a call from
// elsewhere. The lambdas build a sheet only when they are called, so nothing is read or run at
// that point. A new view needs its builder above and an entry here.
const ScreenshotRegistration registration({
    ScreenshotView{QStringLiteral("import-choose"),
                   QStringLiteral("import sheet: choosing a pack"),
                   0,
                   {},
                   [](ScreenshotContext &) { return chooseView(); }},
    ScreenshotView{QStringLiteral("import-choose-error"),
                   QStringLiteral("import sheet: choosing again after a pack could not be read"),
                   0,
                   {},
                   [](ScreenshotContext &) { return chooseErrorView(); }},
    ScreenshotView{QStringLiteral("import-reading"),
                   QStringLiteral("import sheet: reading a pack"),
                   0,
                   {},
                   [](ScreenshotContext &) { return readingView(); }},
    ScreenshotView{QStringLiteral("import-review-obs"),
                   QStringLiteral("import sheet: an OBS scene collection chosen as .json, with notes and the tip"),
                   0,
                   {},
                   [](ScreenshotContext &) { return reviewObsView(); }},
    ScreenshotView{QStringLiteral("import-review-many-notes"),
                   QStringLiteral("import sheet: a pack that left out 20,000 kinds of source and fonts"),
                   0,
                   {},
                   [](ScreenshotContext &) { return reviewManyNotesView(); }},
    ScreenshotView{QStringLiteral("import-review-streamlabs"),
                   QStringLiteral("import sheet: a Streamlabs overlay"),
                   0,
                   {},
                   [](ScreenshotContext &) { return reviewStreamlabsView(); }},
    ScreenshotView{QStringLiteral("import-review-files"),
                   QStringLiteral("import sheet: a folder of loose files, long names shortened"),
                   0,
                   {},
                   [](ScreenshotContext &) { return reviewFilesView(); }},
    ScreenshotView{QStringLiteral("import-importing"),
                   QStringLiteral("import sheet: a run under way"),
                   0,
                   {},
                   [](ScreenshotContext &) { return importingView(); }},
    ScreenshotView{QStringLiteral("import-done"),
                   QStringLiteral("import sheet: five templates in a folder, videos converted, fonts installed"),
                   0,
                   {},
                   [](ScreenshotContext &) { return doneView(); }},
    ScreenshotView{QStringLiteral("import-done-problems"),
                   QStringLiteral("import sheet: three templates and eight problems, six shown"),
                   0,
                   {},
                   [](ScreenshotContext &) { return doneProblemsView(); }},
});

} // namespace

} // namespace quorvel
