/*
 * Tests how pictures, videos and dropped data become layers of a template, and what the user is
 * shown meanwhile. Each test builds an EditorRig around one or more templates, drives its
 * commands, and compares layer names, frames, selection, busy text or reported errors. Video
 * imports are asynchronous: a command only starts one, and the test ends it by index through
 * finishVideo or failVideo on the rig's media store. Those results arrive through the event loop,
 * so the checks after them wait with QTRY macros, or call settle() where nothing more should
 * happen. Pictures are added within the command itself and are compared straight away.
 */
#include "Quorvel/editor/BusyWork.h"
#include "Quorvel/editor/CanvasView.h"
#include "Quorvel/editor/MediaLayers.h"
#include "Quorvel/editor/TemplatePayload.h"
#include "tests/editor/EditorRig.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Every busy text the model showed, none as "-".
struct BusyLog {
    QStringList texts;
    QMetaObject::Connection connection;
    // The lambda keeps a pointer to this log while the connection's context is the model, so Qt
    // would not break the connection when the log goes away.
    explicit BusyLog(AppModel &model)
    {
        connection = QObject::connect(&model, &AppModel::busyMessageChanged, &model,
                                      [this, &model] { texts << model.busyMessage().value_or(QStringLiteral("-")); });
    }
    // Locals die in reverse order, so the log goes before the rig that owns the model. Without
    // this, a busy change during the rig's teardown would write to a destroyed list.
    ~BusyLog() { QObject::disconnect(connection); }
};

// The caller owns the returned object; the tests put it in a unique_ptr.
QMimeData *files(const QStringList &paths, const QString &text = {})
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    // An entry with a colon and no leading slash is parsed as an address, such as an https one;
    // the rest become local file URLs. An absolute path that contains a colon therefore stays a
    // file.
    for (const QString &path : paths)
        urls << (path.contains(u':') && !path.startsWith(u'/') ? QUrl(path) : QUrl::fromLocalFile(path));
    data->setUrls(urls);
    // Text is set only when given, so that a drop can also carry addresses with no text of its
    // own.
    if (!text.isEmpty())
        data->setText(text);
    return data;
}

// The caller owns the result, as with files().
QMimeData *text(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

// Lets queued work (finished imports, progress hops) run.
void settle()
{
    // One pass may post events that only a later pass delivers, hence several. Tests call this
    // before checking that something did not happen, where a QTRY macro would pass at once, before
    // the event in question had arrived.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Qt Test runs the private slots one by one. The class has no fields and each slot makes its own
// rig, so no test depends on another.
class EditorMediaTest : public QObject {
    Q_OBJECT
private slots:
    void mediaAddsPicturesFirstThenVideosOneAtATime();
    void failedPicturesAreReported();
    void cancelledPanelAddsNothing();
    void conversionShowsItsProgress();
    void busyTextStaysWhileAnotherImportRuns();
    void lateProgressChangesNothing();
    void completionAfterTheTemplateWasDeleted();
    void completionAfterAnotherTemplateWasOpened();
    void queueStopsWhenTheTemplateIsDeleted();

    void dropsTakeFilesBeforeText();
    void droppedFilesAreCentredOnThePoint();
    void droppedVideosImportSideBySide();
    void dropsThatAreNotRegularFiles();
    void droppedTemplates();
    void dropsOnTheCanvasWidget();
};

void EditorMediaTest::mediaAddsPicturesFirstThenVideosOneAtATime()
{
    EditorRig rig({shapes("Show", {"Base"})});
    rig.mediaStore.pictures = {{"a.png", QSize(4000, 1000)}, {"c.jpg", QSize(100, 50)}};
    // The kinds are mixed on purpose, so the order of the layers proves that pictures go ahead of
    // videos. The upper-case MP4 shows that the extension is matched whatever its case.
    rig.panels.media = {rig.file("a.png"), rig.file("b.mov"), rig.file("c.jpg"), rig.file("d.webm"), rig.file("e.MP4")};
    BusyLog busy(rig.model());

    rig.commands().addMedia();
    QCOMPARE(rig.panels.asked, QStringList{"media, several"});
    // The pictures at once, in order, each selected in turn; one video started.
    QCOMPARE(rig.layerNames(), (QStringList{"Base", "a", "c"}));
    // Too large for the 1920x1080 design, so it is scaled to fit: 1920 / 4000 = 0.48 gives
    // 1920x480, and (1080 - 480) / 2 = 300 centres it vertically.
    QCOMPARE(rig.current().layers[1].frame, (LayerFrame{0, 300, 1920, 480}));
    // A picture that fits is not enlarged, only centred: (1920 - 100) / 2 = 910 and (1080 - 50) /
    // 2 = 515.
    QCOMPARE(rig.current().layers[2].frame, (LayerFrame{910, 515, 100, 50}));
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>("c"));
    QCOMPARE(rig.mediaStore.calls, (QStringList{"image a.png", "image c.jpg", "video b.mov"}));
    // The two pictures left no busy text of their own; the only entry belongs to the first video.
    QCOMPARE(busy.texts, QStringList{"Adding \u201Cb\u201D\u2026"});

    // The index counts videos in the order the store was asked for them, not their place in the
    // pick: b.mov is 0 although it was picked second.
    rig.mediaStore.finishVideo(0, QSize(3840, 2160));
    QTRY_COMPARE(rig.layerNames(), (QStringList{"Base", "a", "c", "b"}));
    // 3840x2160 is halved and then fills the design exactly.
    QCOMPARE(rig.current().layers[3].frame, (LayerFrame{0, 0, 1920, 1080}));
    QCOMPARE(rig.current().layers[3].content,
             LayerContent(VideoContent{QStringLiteral("VID-b.mov"), ImageFit::fit, 0, true}));
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>("b"));
    // Only now the next one.
    QCOMPARE(rig.mediaStore.calls.last(), QStringLiteral("video d.webm"));
    QCOMPARE(rig.mediaStore.videos.size(), 2);

    // A failing video: one alert, nothing added, and on to the next.
    rig.mediaStore.failVideo(1, QStringLiteral("The file \u201Cd.webm\u201D has no video."));
    // Waiting for the third request, not for the alert, shows that the queue went on after the
    // failure; the state checked below is then the one the failure left.
    QTRY_COMPARE(rig.mediaStore.videos.size(), 3);
    QCOMPARE(rig.panels.errors, QStringList{"The file \u201Cd.webm\u201D has no video."});
    QCOMPARE(rig.layerNames(), (QStringList{"Base", "a", "c", "b"}));
    // The failed import must not disturb the selection made by the last one that worked.
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>("b"));

    rig.mediaStore.finishVideo(2, QSize(640, 480));
    QTRY_COMPARE(rig.layerNames(), (QStringList{"Base", "a", "c", "b", "e"}));
    // Smaller than the design, so centred at its own size: (1920 - 640) / 2 = 640 and (1080 - 480)
    // / 2 = 300.
    QCOMPARE(rig.current().layers[4].frame, (LayerFrame{640, 300, 640, 480}));
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>("e"));
    // Each video clears its text before the next one sets its own, and the failed one clears it
    // too. The webm file is announced as a conversion, the mov and MP4 files as plain additions.
    QCOMPARE(busy.texts,
             (QStringList{"Adding \u201Cb\u201D\u2026", "-", "Converting \u201Cd\u201D\u2026", "-",
                          "Adding \u201Ce\u201D\u2026", "-"}));
    QVERIFY(!rig.model().busyMessage());
    QCOMPARE(rig.panels.errors.size(), 1);
}

void EditorMediaTest::failedPicturesAreReported()
{
    EditorRig rig({shapes("Show", {})});
    rig.mediaStore.pictures = {{"good.png", QSize(10, 10)}};
    rig.mediaStore.undecodable = {"broken.png"};
    // The two bad files come first, so good.png is reached only if the loop carries on after a
    // failure. A file that is neither picture nor video, like notes.txt, is handled as a picture
    // and fails there.
    rig.panels.media = {rig.file("notes.txt"), rig.file("broken.png"), rig.file("good.png")};
    rig.commands().addMedia();
    // Each failure in its own words; the other files are still added.
    QCOMPARE(rig.panels.errors,
             (QStringList{"\u201Cnotes.txt\u201D isn\u2019t a picture.",
                          "The file \u201Cbroken.png\u201D couldn't be opened because it isn't a picture that Quorvel "
                          "can read."}));
    QCOMPARE(rig.layerNames(), QStringList{"good"});
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>("good"));
    QVERIFY(!rig.model().busyMessage());
}

// The rig's list of picked files is left unset here, which stands for a cancelled panel. The panel
// must still have been asked, and no undo step may be left behind.
void EditorMediaTest::cancelledPanelAddsNothing()
{
    EditorRig rig({shapes("Show", {"A"})});
    rig.commands().addMedia();
    QCOMPARE(rig.panels.asked, QStringList{"media, several"});
    QCOMPARE(rig.layerNames(), QStringList{"A"});
    QVERIFY(!rig.model().canUndo(rig.id(0)));
    QVERIFY(rig.mediaStore.calls.isEmpty());
}

void EditorMediaTest::conversionShowsItsProgress()
{
    EditorRig rig({shapes("Show", {})});
    BusyLog busy(rig.model());
    rig.commands().addVideoLayers({rig.file("clip.webm")});
    // The percentage is cut off, not rounded: 0.427 shows as 42%, not 43%.
    rig.mediaStore.reportProgress(0, 0.427);
    QTRY_COMPARE(rig.model().busyMessage(), std::optional<QString>("Converting \u201Cclip\u201D \u2013 42%"));
    rig.mediaStore.reportProgress(0, 0.9);
    // Each report is awaited before the next is sent, so the log below can expect both
    // percentages.
    QTRY_COMPARE(rig.model().busyMessage(), std::optional<QString>("Converting \u201Cclip\u201D \u2013 90%"));
    rig.mediaStore.finishVideo(0, QSize(1280, 720));
    QTRY_COMPARE(rig.layerNames(), QStringList{"clip"});
    QCOMPARE(busy.texts,
             (QStringList{"Converting \u201Cclip\u201D\u2026", "Converting \u201Cclip\u201D \u2013 42%",
                          "Converting \u201Cclip\u201D \u2013 90%", "-"}));

    // A plain copy shows no percentage.
    busy.texts.clear();
    rig.commands().addVideoLayers({rig.file("intro.mov")});
    // The store's index runs on through the whole test, so the second import is number 1.
    rig.mediaStore.reportProgress(1, 0.5);
    // The text is expected to stay as it is, so the report must be delivered first; comparing at
    // once would prove nothing.
    settle();
    QCOMPARE(rig.model().busyMessage(), std::optional<QString>("Adding \u201Cintro\u201D\u2026"));
    rig.mediaStore.finishVideo(1, QSize(1280, 720));
    QTRY_VERIFY(!rig.model().busyMessage());
    QCOMPARE(busy.texts, (QStringList{"Adding \u201Cintro\u201D\u2026", "-"}));
}

void EditorMediaTest::busyTextStaysWhileAnotherImportRuns()
{
    EditorRig rig({shapes("Show", {})});
    // Dropped files skip the one-at-a-time queue, which is how two imports come to run together
    // here.
    rig.commands().addDroppedFile(rig.file("first.webm"), QPointF(960, 540));
    rig.commands().addDroppedFile(rig.file("second.webm"), QPointF(960, 540));
    QCOMPARE(rig.mediaStore.videos.size(), 2);
    QCOMPARE(BusyWork::of(rig.model()).runningCount(), 2);
    // With several tasks running, the text of the newest is shown.
    QCOMPARE(rig.model().busyMessage(), std::optional<QString>("Converting \u201Csecond\u201D\u2026"));

    // The newer one ends first: the older one's text comes back.
    rig.mediaStore.reportProgress(0, 0.25);
    // The progress just reported belongs to the import whose text is covered. It must be
    // remembered, so that the text returns with 25% and not in its first form.
    rig.mediaStore.finishVideo(1, QSize(100, 100));
    QTRY_COMPARE(rig.layerNames(), QStringList{"second"});
    QCOMPARE(rig.model().busyMessage(), std::optional<QString>("Converting \u201Cfirst\u201D \u2013 25%"));
    rig.mediaStore.failVideo(0, QStringLiteral("Broken."));
    QTRY_VERIFY(!rig.model().busyMessage());
    // A failure has to end its task as surely as a success does, or the busy text would stay for
    // good.
    QCOMPARE(BusyWork::of(rig.model()).runningCount(), 0);
    QCOMPARE(rig.panels.errors, QStringList{"Broken."});
}

void EditorMediaTest::lateProgressChangesNothing()
{
    EditorRig rig({shapes("Show", {})});
    rig.commands().addVideoLayers({rig.file("clip.webm")});
    // Reported just before the end, delivered after it.
    ProgressCallback progress = rig.mediaStore.videos[0].progress;
    rig.mediaStore.finishVideo(0, QSize(100, 100));
    QTRY_COMPARE(rig.layerNames(), QStringList{"clip"});
    // If this late call set a text, no running import would be left to clear it again.
    progress(0.99);
    settle();
    QVERIFY(!rig.model().busyMessage());

    // The handle of a task ends it once, and a second end changes nothing.
    BusyWork &work = BusyWork::of(rig.model());
    {
        BusyWork::Task outer(work, QStringLiteral("outer"));
        BusyWork::Task inner(work, QStringLiteral("inner"));
        // The move hands the running task over: the count stays at 2, and the emptied inner must
        // end nothing when it is destroyed.
        BusyWork::Task moved = std::move(inner);
        QCOMPARE(work.runningCount(), 2);
        moved.end();
        // A second end that took effect would also stop outer, and the text checked next would be
        // gone.
        moved.end();
        QCOMPARE(rig.model().busyMessage(), std::optional<QString>("outer"));
    }
    // outer was never ended by hand; its destructor did so when the block closed.
    QVERIFY(!rig.model().busyMessage());
}

// A video whose template vanished during the import is dropped silently: the template is not
// brought back, the other one is not touched, and no error is shown.
void EditorMediaTest::completionAfterTheTemplateWasDeleted()
{
    EditorRig rig({shapes("Show", {"A"}), shapes("Other", {"B"})});
    rig.commands().addDroppedFile(rig.file("clip.mov"), QPointF(100, 100));
    const QList<Template> before = rig.model().templates();
    rig.model().deleteTemplates({rig.id(0)});
    // Deleting the open template also closes its editor, so the import finishes with no editor to
    // turn to.
    QVERIFY(!rig.window->templateEditor());

    rig.mediaStore.finishVideo(0, QSize(640, 360));
    QTRY_VERIFY(!rig.model().busyMessage());
    settle();
    QCOMPARE(rig.model().templates().size(), 1);
    QCOMPARE(rig.layerNames(1), QStringList{"B"});
    QVERIFY(!rig.model().editableTemplate(rig.id(0)));
    QVERIFY(!rig.model().hasUnsavedChanges(rig.id(1)));
    QVERIFY(rig.panels.errors.isEmpty());
}

void EditorMediaTest::completionAfterAnotherTemplateWasOpened()
{
    EditorRig rig({shapes("Show", {"A"}), shapes("Other", {"B"})});
    rig.commands().addVideoLayers({rig.file("clip.mov")});
    rig.selection().openTemplate(rig.id(1));
    // The editor switches through the event loop, so wait for it before working in the second
    // template.
    QTRY_COMPARE(rig.editor().templateID(), rig.id(1));
    // Gives the second template a selection of its own, which the finishing import could wrongly
    // replace.
    rig.selection().setSelectedLayerID(rig.current(1).layers[0].id);

    rig.mediaStore.finishVideo(0, QSize(640, 360));
    // The video lands where it was asked for; the other template keeps its
    // selection.
    QTRY_COMPARE(rig.layerNames(0), (QStringList{"A", "clip"}));
    QVERIFY(rig.model().hasUnsavedChanges(rig.id(0)));
    QCOMPARE(rig.selectedLayerName(1), std::optional<QString>("B"));
}

void EditorMediaTest::queueStopsWhenTheTemplateIsDeleted()
{
    EditorRig rig({shapes("Show", {"A"}), shapes("Other", {"B"})});
    rig.commands().addVideoLayers({rig.file("one.mov"), rig.file("two.mov")});
    rig.model().deleteTemplates({rig.id(0)});
    rig.mediaStore.finishVideo(0, QSize(640, 360));
    QTRY_VERIFY(!rig.model().busyMessage());
    // The busy text also clears between two queued videos, so its absence alone does not show that
    // the queue stopped. These passes give two.mov the chance to start.
    settle();
    QCOMPARE(rig.mediaStore.calls, QStringList{"video one.mov"});
    QCOMPARE(rig.layerNames(1), QStringList{"B"});
}

void EditorMediaTest::dropsTakeFilesBeforeText()
{
    Template other = shapes("Other", {"X", "Y"});
    EditorRig rig({shapes("Show", {"A"}), other});
    rig.mediaStore.pictures = {{"logo.png", QSize(200, 100)}};

    // The text is a valid payload that would add X and Y if it were read; that only logo appears
    // shows the file won.
    std::unique_ptr<QMimeData> both(files({rig.file("logo.png")}, TemplatePayload::text(other.id)));
    QVERIFY(EditorCommands::acceptsDrop(*both));
    rig.commands().drop(*both, QPointF(960, 540));
    QCOMPARE(rig.layerNames(), (QStringList{"A", "logo"}));

    // A remote address is no file: the text is read instead.
    std::unique_ptr<QMimeData> remote(files({"https://example.com/logo.png"}, TemplatePayload::text(other.id)));
    QVERIFY(EditorCommands::acceptsDrop(*remote));
    rig.commands().drop(*remote, QPointF(960, 540));
    QCOMPARE(rig.layerNames(), (QStringList{"A", "logo", "X", "Y"}));
    // The remote address never reached the store.
    QCOMPARE(rig.mediaStore.calls, QStringList{"image logo.png"});

    std::unique_ptr<QMimeData> remoteOnly(files({"https://example.com/logo.png"}));
    // With no local file and no template payload, nothing is left to accept.
    QVERIFY(!EditorCommands::acceptsDrop(*remoteOnly));
    QVERIFY(!EditorCommands::acceptsDrop(QMimeData()));
}

void EditorMediaTest::droppedFilesAreCentredOnThePoint()
{
    EditorRig rig({shapes("Show", {})});
    rig.mediaStore.pictures = {{"a.png", QSize(100, 50)}, {"b.png", QSize(100, 50)}, {"c.gif", QSize(20, 20)}};
    std::unique_ptr<QMimeData> three(files({rig.file("a.png"), rig.file("b.png"), rig.file("c.gif")}));
    rig.commands().drop(*three, QPointF(100, 100));
    QCOMPARE(rig.layerNames(), (QStringList{"a", "b", "c"}));
    // The frame is centred on the drop point: 100 - 50 = 50 and 100 - 25 = 75. The next file gets
    // the very same frame, as files dropped together are stacked and not staggered.
    QCOMPARE(rig.current().layers[0].frame, (LayerFrame{50, 75, 100, 50}));
    QCOMPARE(rig.current().layers[1].frame, (LayerFrame{50, 75, 100, 50}));
    QCOMPARE(rig.current().layers[2].frame, (LayerFrame{90, 90, 20, 20}));
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>("c"));
}

void EditorMediaTest::droppedVideosImportSideBySide()
{
    EditorRig rig({shapes("Show", {})});
    std::unique_ptr<QMimeData> two(files({rig.file("clip.webm"), rig.file("intro.mov")}));
    rig.commands().drop(*two, QPointF(100, 100));
    // Both at once, unlike a toolbar pick.
    QCOMPARE(rig.mediaStore.calls, (QStringList{"video clip.webm", "video intro.mov"}));
    // Finished in reverse order, to show that neither import waits for the other.
    rig.mediaStore.finishVideo(1, QSize(640, 360));
    rig.mediaStore.finishVideo(0, QSize(640, 360));
    QTRY_COMPARE(rig.layerNames().size(), 2);
    // 100 - 320 = -220 and 100 - 180 = -80: the frame may reach outside the design and is not
    // pushed back in. Both videos have the same size, so this holds whichever layer came first.
    QCOMPARE(rig.current().layers[0].frame, (LayerFrame{-220, -80, 640, 360}));
    // The order of the two layers is left open; whichever was added last must be selected.
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>(rig.current().layers[1].name));
    QVERIFY(!rig.model().busyMessage());
}

void EditorMediaTest::dropsThatAreNotRegularFiles()
{
    EditorRig rig({shapes("Show", {"A"})});
    // The names end like media files, so the extension alone would let them through; the refusal
    // has to come from the kind of file.
    const QString fifo = QDir(rig.files.path()).filePath(QStringLiteral("stream.png"));
    // Opening a pipe for reading blocks until someone writes to it, so code that tried to read
    // this one would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = QDir(rig.files.path()).filePath(QStringLiteral("folder.mov"));
    QVERIFY(QDir().mkdir(folder));

    std::unique_ptr<QMimeData> data(files({fifo, folder, QDir(rig.files.path()).filePath("missing.png")}));
    rig.commands().drop(*data, QPointF(10, 10));
    // Refused without a read: the store is never asked.
    QVERIFY(rig.mediaStore.calls.isEmpty());
    QCOMPARE(rig.panels.errors,
             (QStringList{"\u201Cstream.png\u201D couldn\u2019t be added because it isn\u2019t a regular file.",
                          "\u201Cfolder.mov\u201D couldn\u2019t be added because it isn\u2019t a regular file.",
                          "\u201Cmissing.png\u201D couldn\u2019t be added because it isn\u2019t a regular file."}));
    QCOMPARE(rig.layerNames(), QStringList{"A"});
    QVERIFY(!rig.model().busyMessage());
    QCOMPARE(BusyWork::of(rig.model()).runningCount(), 0);
}

void EditorMediaTest::droppedTemplates()
{
    Template withCamera = shapes("Guest", {"Name", "Title"});
    // Prepending puts the camera at the bottom: layer 0 is the webcam, 1 is Name, 2 is Title. The
    // target gets a webcam as well, so the incoming one would be a second.
    withCamera.layers.prepend(Layer(QStringLiteral("Their webcam"), CameraContent{}, LayerFrame{0, 0, 640, 360}));
    Template show = shapes("Show", {"A"});
    show.layers.prepend(Layer(QStringLiteral("Webcam"), CameraContent{}, LayerFrame{320, 180, 1280, 720}));
    const Template empty = shapes("Empty", {});
    const Template drafted = shapes("Drafted", {"Saved"});
    EditorRig rig({show, withCamera, empty, drafted});
    // The drafted template's unsaved version is what comes in.
    Template draft = drafted;
    // The edit is recorded but not saved, so the template now has a saved name, Saved, and an
    // unsaved one, Draft.
    draft.layers[0].name = QStringLiteral("Draft");
    rig.model().recordEdit(draft);

    auto dropText = [&rig](const QString &payload) {
        std::unique_ptr<QMimeData> data(text(payload));
        rig.commands().drop(*data, QPointF(1, 1));
    };
    const QStringList before = rig.layerNames();
    // None of these five drops may change anything: the template itself, one without layers, an
    // unknown id, ordinary text, and a known id written with braces.
    dropText(TemplatePayload::text(show.id)); // onto itself
    dropText(TemplatePayload::text(empty.id));
    dropText(TemplatePayload::text(QUuid::createUuid()));
    dropText(QStringLiteral("Lower third"));
    dropText(QStringLiteral("quorvel-template:{") + withCamera.id.toString(QUuid::WithoutBraces) + u'}');
    QCOMPARE(rig.layerNames(), before);
    QVERIFY(!rig.model().canUndo(rig.id(0)));

    // The other webcam stays out; the rest come on top, in place; the last
    // one is selected.
    dropText(TemplatePayload::text(withCamera.id));
    QCOMPARE(rig.layerNames(), (QStringList{"Webcam", "A", "Name", "Title"}));
    // Title is layer 2 in its source and layer 3 here. Its frame is unchanged, so the drop point
    // (1, 1) plays no part for templates.
    QCOMPARE(rig.current().layers[3].frame, withCamera.layers[2].frame);
    // The copies get ids of their own, since a layer is selected by its id.
    QVERIFY(rig.current().layers[3].id != withCamera.layers[2].id);
    QCOMPARE(rig.selectedLayerName(), std::optional<QString>("Title"));
    QVERIFY(rig.model().canUndo(rig.id(0)));

    // A payload in lower case must still be recognised.
    dropText(TemplatePayload::text(drafted.id).toLower());
    QCOMPARE(rig.layerNames().last(), QStringLiteral("Draft"));
}

void EditorMediaTest::dropsOnTheCanvasWidget()
{
    EditorRig rig({shapes("Show", {})});
    rig.mediaStore.pictures = {{"logo.png", QSize(100, 100)}};
    QVERIFY(rig.show());
    CanvasView *canvas = rig.editor().canvas();
    // Read after the window is shown, so that the fit belongs to the canvas as laid out.
    const CanvasFit fit = canvas->fit();
    // The middle of the drawn canvas is the middle of the design.
    const QPointF middle = fit.canvas.center();

    std::unique_ptr<QMimeData> data(files({rig.file("logo.png")}));
    QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    // In a real drag Qt delivers the drop only if the enter event was accepted; here both are sent
    // by hand, so this is checked separately.
    QVERIFY(enter.isAccepted());
    QDropEvent dropEvent(middle, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &dropEvent);
    QCOMPARE(rig.layerNames(), QStringList{"logo"});
    const LayerFrame frame = rig.current().layers[0].frame;
    // A 100x100 picture centred on (960, 540) starts at (910, 490). The margin allows for rounding
    // between widget pixels and design units.
    QVERIFY2(qAbs(frame.x - 910) < 2 && qAbs(frame.y - 490) < 2, qPrintable(QString::number(frame.x)));
}

// The test class is declared in a .cpp file, so the moc output has to be included below it.
QTEST_MAIN(EditorMediaTest)
#include "tst_editormedia.moc"
