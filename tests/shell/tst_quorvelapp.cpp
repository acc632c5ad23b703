/*
 * Drives the whole application on fake services and checks what a user or a second process would
 * notice: which windows exist, where the panel sits, and how it starts and ends. Most tests build
 * a rig that starts the application with or without a tray, act on its windows, then read two
 * kinds of evidence: the demand counters on the model and the fakes' log of calls. Showing a view
 * raises the preview demand, and hiding, minimising or destroying it must lower it again, which is
 * the balance many of these tests verify. The count of open windows is shared by the whole
 * process, so it has to be back at zero after each test.
 */
#include "Quorvel/app/AppModel.h"
#include "Quorvel/controls/OpenWindowCount.h"
#include "Quorvel/controls/ViewDemand.h"
#include "Quorvel/menubar/settings/SettingsView.h"
#include "Quorvel/shell/AppViews.h"
#include "Quorvel/shell/PanelHost.h"
#include "Quorvel/shell/PanelPlacement.h"
#include "Quorvel/shell/QuorvelApp.h"
#include "Quorvel/shell/WindowRouter.h"
#include "platform/files/PrivateFolder.h"
#include "platform/session/SingleInstance.h"
#include "tests/support/PollFor.h"
#include "tests/support/RuntimeFolder.h"
#include "tools/fakes/FakeServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;

// Lets QtTest carry these types in data columns and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<quorvel::UnreadableTemplates>)

namespace {

// The application on fakes: two cameras, an extension bundle, nothing stored.
struct AppRig {
    // Without a tray the panel is a window that start() shows, so the preview demand begins at 1;
    // with a tray it is a closed popup and the demand begins at 0.
    explicit AppRig(bool tray = false)
    {
        // The fakes are filled before the application is built on them, so it finds the camera and
        // the extension from its very start.
        fakes.camera.cameras = {{QStringLiteral("usb-Desk_Camera-video-index0"), QStringLiteral("Desk Camera")}};
        fakes.useExtensionBundle(QStringLiteral("7"));
        app = std::make_unique<QuorvelApp>(fakes.services());
        app->start(tray);
        // Drops what starting up logged; counts in the tests cover only what they do themselves.
        fakes.log.clear();
    }
    ~AppRig() { app.reset(); } // before the fakes it holds

    AppModel &model() { return app->model(); }
    // Each begin or end of a preview tells the pipeline whether snapshots are wanted.
    int demandCalls() const { return fakes.log.count(QStringLiteral("pipeline.setWantsSnapshots")); }

    FakeServices fakes;
    std::unique_ptr<QuorvelApp> app;
};

// Adds the minimised bit and keeps the others, so a repeated call changes nothing. The tests read
// the counters right after it, without running the event loop.
void minimise(QWidget *window)
{
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
}

// Clears just the minimised bit; a window that was also maximised stays so.
void restore(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

} // namespace

// The application's entry on the offscreen platform: tray icon choice, the
// windows opened by identifier, the panel's host, the view demand the root
// views keep, the start of a second process, and the way out.
class TestQuorvelApp : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void menuBarLabel_data();
    void menuBarLabel();

    void windowsOpenOnce_data();
    void windowsOpenOnce();
    void editorSizes();
    void settingsFollowsItsContent();
    void unknownWindowOpensNothing();
    void windowsCountAndAskForPreviews();
    void closingEveryWindowDoesNotQuit();

    void panelPlacement_data();
    void panelPlacement();
    void panelWindowPairsPreviewDemand();
    void panelPopupPairsPreviewDemand();
    void viewGoneWhileShownGivesBack();
    void laterStartRaisesOnlyTheFallbackWindow();
    void panelFooterOpensWindows();

    void secondProcessTellsTheFirstAndLeaves();
    void unreadableTemplatesAreToldOnce_data();
    void unreadableTemplatesAreToldOnce();
    void shutdownClosesViewsThenWaitsForSaves();
};

// The count and the backup path together choose the wording: singular or plural by the count, the
// whole list for a count of 0, and a different ending when the path is empty.
void TestQuorvelApp::unreadableTemplatesAreToldOnce_data()
{
    QTest::addColumn<std::optional<UnreadableTemplates>>("unreadable");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");
    const QString backup = QStringLiteral("/home/sam/.local/share/Quorvel/templates-unreadable-1700000000.json");
    const QString kept = QStringLiteral("\n\nA copy of the whole template list, as it was, is kept in:\n") + backup;
    // An empty optional means that everything was read, so no alert is expected and the two texts
    // go unused.
    QTest::newRow("everything read") << std::optional<UnreadableTemplates>() << QString() << QString();
    QTest::newRow("one template") << std::optional(UnreadableTemplates{1, backup})
                                  << QStringLiteral("1 of your saved templates couldn\u2019t be read.")
                                  << QStringLiteral("It was left out; the other templates are there as usual.") + kept;
    QTest::newRow("three templates") << std::optional(UnreadableTemplates{3, backup})
                                     << QStringLiteral("3 of your saved templates couldn\u2019t be read.")
                                     << QStringLiteral("They were left out; the other templates are there as usual.")
            + kept;
    // A count of 0 is not "none unreadable" but "the list as a whole", which is why the text
    // carries no number and speaks of the built-in templates.
    QTest::newRow("the whole list") << std::optional(UnreadableTemplates{0, backup})
                                    << QStringLiteral("Your saved templates couldn\u2019t be read.")
                                    << QStringLiteral("Quorvel started with its built-in templates.") + kept;
    // An empty path means there is no copy. The details then have to say that changes are not
    // being saved, since the user would otherwise lose edits without knowing it.
    QTest::newRow("no copy could be made")
        << std::optional(UnreadableTemplates{2, QString()})
        << QStringLiteral("2 of your saved templates couldn\u2019t be read.")
        << QStringLiteral("They were left out; the other templates are there as usual.\n\nThe template list "
                          "couldn\u2019t be copied, so Quorvel leaves it as it is and saves no changes to your "
                          "templates until it can.");
}

// In a window of its own, not only in the log, while the application starts.
void TestQuorvelApp::unreadableTemplatesAreToldOnce()
{
    QFETCH(std::optional<UnreadableTemplates>, unreadable);
    QFETCH(QString, text);
    QFETCH(QString, details);
    FakeServices fakes;
    fakes.store.stored = QList<Template>();
    // Set before the application is built, because the templates are read while it starts.
    fakes.store.unreadable = unreadable;
    QuorvelApp app(fakes.services());
    app.start(false);
    QCOMPARE(app.model().unreadableTemplates(), unreadable);
    QMessageBox *alert = app.unreadableTemplatesAlert();
    // The alert exists exactly when the store reported something unreadable. In the other case the
    // test ends at the return below.
    QCOMPARE(alert != nullptr, unreadable.has_value());
    if (!alert)
        return;
    QVERIFY(alert->isVisible());
    // Not modal, so the rest of the application can be used while the message is still open.
    QVERIFY(!alert->isModal());
    QCOMPARE(alert->text(), text);
    QCOMPARE(alert->informativeText(), details);
    QCOMPARE(alert->windowTitle(), QStringLiteral("Quorvel"));
    app.start(false); // once
    // The same object, not one that looks alike: a second start() must not put up another message.
    QCOMPARE(app.unreadableTemplatesAlert(), alert);
    app.shutdown();
    // The pointer is read after shutdown(), so shutdown() has to hide the alert without destroying
    // it at once.
    QVERIFY(!alert->isVisible());
}

// QtTest calls this after each test function and each data row, when the local rig is already
// gone. A window still counted here would shift the numbers in the tests that follow.
void TestQuorvelApp::cleanup()
{
    QCOMPARE(OpenWindowCount::shared().count(), 0);
}

// No known client count and a count of 0 look the same; from 1 upwards the filled symbol is used,
// whatever the number.
void TestQuorvelApp::menuBarLabel_data()
{
    QTest::addColumn<std::optional<qint64>>("clients");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("absent") << std::optional<qint64>() << QStringLiteral("video");
    QTest::newRow("0") << std::optional<qint64>(0) << QStringLiteral("video");
    QTest::newRow("1") << std::optional<qint64>(1) << QStringLiteral("video.fill");
    QTest::newRow("5") << std::optional<qint64>(5) << QStringLiteral("video.fill");
}

void TestQuorvelApp::menuBarLabel()
{
    QFETCH(std::optional<qint64>, clients);
    QFETCH(QString, symbol);
    QCOMPARE(QuorvelApp::menuBarLabel(clients), symbol);
}

void TestQuorvelApp::windowsOpenOnce_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::newRow("editor") << WindowRouter::editor << QStringLiteral("Template Editor");
    QTest::newRow("settings") << WindowRouter::settings << QStringLiteral("Settings");
}

// Follows one window through its life: made on the first open(), reused while it exists, destroyed
// on closing, and made again after that.
void TestQuorvelApp::windowsOpenOnce()
{
    QFETCH(QString, id);
    QFETCH(QString, title);
    AppRig rig;
    WindowRouter &windows = rig.app->windows();
    // Attached before the first open(), otherwise the first creation would be missed and the
    // counts of 1 and 2 below would be off.
    QSignalSpy created(&windows, &WindowRouter::windowCreated);

    QWidget *first = windows.open(id);
    QVERIFY(first);
    QVERIFY(first->isWindow());
    QCOMPARE(first->windowTitle(), title);
    QVERIFY(first->isVisible());

    // Opening again brings the same window forward, also from the task bar.
    minimise(first);
    QWidget *second = windows.open(id);
    QCOMPARE(second, first);
    QVERIFY(second->isVisible());
    QVERIFY(!second->isMinimized());
    QCOMPARE(created.count(), 1);
    QCOMPARE(QApplication::topLevelWidgets().count(first), 1);

    // Closing destroys it; the next opening makes it anew.
    QPointer<QWidget> closed = first;
    first->close();
    // Deletion is left to the event loop, so the check has to keep it running until the guarded
    // pointer turns null. From here on, first must not be touched.
    QTRY_VERIFY(closed.isNull());
    // The router has to forget the destroyed window; handing out the old pointer would make the
    // next open() work on freed memory.
    QCOMPARE(windows.window(id), nullptr);
    QVERIFY(windows.open(id));
    QCOMPARE(created.count(), 2);
}

void TestQuorvelApp::editorSizes()
{
    AppRig rig;
    QWidget *editor = rig.app->windows().open(WindowRouter::editor);
    QVERIFY(editor);
    QCOMPARE(editor->size(), QSize(1360, 840));
    QCOMPARE(editor->minimumSize(), QSize(980, 620));
    // Centred, up to the platform's frame margins.
    const QPoint offset = editor->frameGeometry().center() - editor->screen()->availableGeometry().center();
    // The distance is the sum of both offsets: 2 across and 2 down gives 4 and passes, 3 and 2
    // gives 5 and fails.
    QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));

    // Both sides are below the minimum of 980 × 620, so the request ends at the minimum; the next
    // one, 1100 × 700, lies above it and is taken as it is.
    editor->resize(500, 400);
    QCOMPARE(editor->size(), QSize(980, 620));
    editor->resize(1100, 700);
    QCOMPARE(editor->size(), QSize(1100, 700));
}

void TestQuorvelApp::settingsFollowsItsContent()
{
    AppRig rig;
    QWidget *settings = rig.app->windows().open(WindowRouter::settings);
    QVERIFY(qobject_cast<SettingsView *>(settings));
    QCOMPARE(settings->size(), QSize(560, 720));
    // Equal minimum and maximum sizes are what fixes the window, so the resize to 800 × 900 below
    // has no effect.
    QCOMPARE(settings->minimumSize(), settings->maximumSize());
    settings->resize(800, 900);
    QCOMPARE(settings->size(), QSize(560, 720));
}

// An unknown identifier and an empty one both give null, so a caller has to check what open()
// returns.
void TestQuorvelApp::unknownWindowOpensNothing()
{
    AppRig rig;
    QCOMPARE(rig.app->windows().open(QStringLiteral("inspector")), nullptr);
    QCOMPARE(rig.app->windows().open(QString()), nullptr);
}

void TestQuorvelApp::windowsCountAndAskForPreviews()
{
    AppRig rig(true); // the panel stays closed
    AppModel &model = rig.model();
    WindowRouter &windows = rig.app->windows();
    OpenWindowCount &count = OpenWindowCount::shared();

    QWidget *settings = windows.open(WindowRouter::settings);
    QCOMPARE(count.count(), 1);
    // Settings asks for previews but not for snapshots. The editor asks for both, so opening it
    // next takes the counters to 2 and 1.
    QCOMPARE(model.previewDemand(), 1);
    QCOMPARE(model.snapshotDemand(), 0);
    // Opening the settings sends one such request. It is counted again after both windows are
    // reopened, to show that raising a window does not repeat it.
    QCOMPARE(rig.fakes.log.count(QStringLiteral("sysext.submit properties")), 1);

    QWidget *editor = windows.open(WindowRouter::editor);
    QCOMPARE(count.count(), 2);
    QCOMPARE(model.previewDemand(), 2);
    QCOMPARE(model.snapshotDemand(), 1);

    // Opening an open window again asks for nothing more.
    windows.open(WindowRouter::editor);
    windows.open(WindowRouter::settings);
    QCOMPARE(count.count(), 2);
    QCOMPARE(model.previewDemand(), 2);
    QCOMPARE(rig.fakes.log.count(QStringLiteral("sysext.submit properties")), 1);

    // Minimised, a window is not counted and needs no preview.
    minimise(editor);
    // Only the editor's share goes: the open count falls from 2 to 1 and the snapshot demand from
    // 1 to 0, while the settings window keeps its preview.
    QCOMPARE(count.count(), 1);
    QCOMPARE(model.previewDemand(), 1);
    QCOMPARE(model.snapshotDemand(), 0);
    restore(editor);
    QCOMPARE(count.count(), 2);
    QCOMPARE(model.snapshotDemand(), 1);

    settings->close();
    editor->close();
    // Read without running the event loop, so the shares have to be given back when the window
    // closes, not when it is deleted later.
    QCOMPARE(count.count(), 0);
    QCOMPARE(model.previewDemand(), 0);
    QCOMPARE(model.snapshotDemand(), 0);
}

// Closes all windows from inside a running event loop and checks that the loop goes on. A quit
// caused by the closing would end it with 0, before the timer could end it with 42.
void TestQuorvelApp::closingEveryWindowDoesNotQuit()
{
    AppRig rig; // no tray: the panel is a window
    // Qt starts with this switched on, so the application must have switched it off by now.
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    rig.app->windows().open(WindowRouter::editor);
    rig.app->windows().open(WindowRouter::settings);
    QVERIFY(rig.app->panel()->isShown());

    // Qt quits on the last window's closing only from inside the event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            window->close();
    });
    // Fires well after the closing at 0 ms, which leaves time for an unwanted quit to show itself.
    QTimer::singleShot(300, [] { QCoreApplication::exit(42); });
    QCOMPARE(QCoreApplication::exec(), 42);
    QVERIFY(!rig.app->panel()->isShown());
    // Closing the panel's window counts as hiding it, so its share of the demand is gone together
    // with those of the other two windows.
    QCOMPARE(rig.model().previewDemand(), 0);
}

// Each expected corner is worked out from the icon or the cursor: centred across it, 4 pixels away
// from the icon, then pushed back inside the area left free by the bar.
void TestQuorvelApp::panelPlacement_data()
{
    QTest::addColumn<QRect>("icon");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QPoint>("topLeft");
    const QPoint nowhere(-1, -1);
    const QSize panel(390, 500);
    // A 1920 × 1080 screen with a 28-high bar at the top or at the bottom;
    // the icon (24 × 24, centre x 1011) sits in the bar.
    QTest::newRow("top bar") << QRect(1000, 2, 24, 24) << nowhere << panel << QPoint(1011 - 195, 25 + 1 + 4);
    // The icon's centre is x 1901, so centring would put the left edge at 1706 and the right one
    // at 2096. The panel is pushed back to 1920 - 390 = 1530.
    QTest::newRow("top bar, right edge") << QRect(1890, 2, 24, 24) << nowhere << panel << QPoint(1920 - 390, 30);
    // Here centring would give 15 - 195 = -180, which is moved to 0.
    QTest::newRow("top bar, left edge") << QRect(4, 2, 24, 24) << nowhere << panel << QPoint(0, 30);
    // For a bar at the bottom the panel opens upwards: its lower edge stays 4 above the icon, so
    // its top is at 1054 - 4 - 500 = 550. Across, 1811 - 195 = 1616 is cut back to 1530.
    QTest::newRow("bottom bar") << QRect(1800, 1054, 24, 24) << nowhere << panel << QPoint(1920 - 390, 1054 - 4 - 500);
    // The cursor in the bar: the panel starts under the bar.
    QTest::newRow("no geometry: cursor, top") << QRect() << QPoint(700, 10) << panel << QPoint(700 - 195, 28);
    // Kept inside the area the panel may cover (above the bottom bar).
    QTest::newRow("no geometry: cursor on a bottom bar")
        << QRect() << QPoint(100, 1070) << panel << QPoint(0, 1052 - 500);
    // Too tall for the area: its top edge shows, under the bar.
    QTest::newRow("panel taller than the area")
        << QRect(1000, 2, 24, 24) << nowhere << QSize(390, 1200) << QPoint(816, 28);
}

void TestQuorvelApp::panelPlacement()
{
    QFETCH(QRect, icon);
    QFETCH(QPoint, cursor);
    QFETCH(QSize, panel);
    QFETCH(QPoint, topLeft);
    // The areas a panel may cover: the 1080 rows of the screen less the 28 of the bar, starting
    // below it or ending above it.
    const QRect topBar(0, 28, 1920, 1052);
    const QRect bottomBar(0, 0, 1920, 1052);
    // Picks the area that fits the row. The vertical positions in the table are 2, 10, 1054 and
    // 1070, so 500 divides the top rows from the bottom ones; without icon geometry the cursor
    // decides.
    const int anchorY = icon.isEmpty() ? cursor.y() : icon.top();
    QCOMPARE(PanelPlacement::topLeft(panel, icon, cursor, anchorY < 500 ? topBar : bottomBar), topLeft);
}

// Walks the panel's window through ways of appearing and disappearing, and checks that the demand
// is 1 while it can be seen and 0 while it cannot. Repeated steps are there to catch a share that
// is taken or returned twice.
void TestQuorvelApp::panelWindowPairsPreviewDemand()
{
    AppRig rig; // no tray: the panel is a window, shown at start
    AppModel &model = rig.model();
    PanelHost *panel = rig.app->panel();
    QCOMPARE(panel->mode(), PanelHost::Mode::window);
    QVERIFY(panel->isShown());
    QCOMPARE(model.previewDemand(), 1);

    // show, hide, show, minimise, restore, hide, with repeats in between.
    struct Step {
        const char *name;
        std::function<void()> run;
        // The demand expected right after the step has run.
        qint64 demand;
    };
    QWidget *window = panel->window();
    // The sequence gives 0, 0, 1, 1, 0, 0, 1, 0. It changes value five times counting from the 1
    // at the start, and that is the number of calls the pipeline must have seen.
    const QList<Step> steps{
        {"hide", [&] { panel->hide(); }, 0},        {"hide again", [&] { panel->hide(); }, 0},
        {"show", [&] { panel->present(); }, 1},     {"show again", [&] { panel->present(); }, 1},
        {"minimise", [&] { minimise(window); }, 0}, {"minimise again", [&] { minimise(window); }, 0},
        {"restore", [&] { restore(window); }, 1},   {"close", [&] { window->close(); }, 0},
    };
    for (const Step &step : steps) {
        step.run();
        // The step's name is the failure message, since the line number alone would not tell which
        // step went wrong.
        QVERIFY2(model.previewDemand() == step.demand, step.name);
    }
    // Two begins and three ends since the start's begin: exactly paired.
    QCOMPARE(rig.demandCalls(), 5);
    QCOMPARE(model.snapshotDemand(), 0);
    // The panel wants previews but no snapshots, so none of those five calls may carry true.
    QVERIFY(rig.fakes.log.matching(QStringLiteral("pipeline.setWantsSnapshots true")).isEmpty());
}

void TestQuorvelApp::panelPopupPairsPreviewDemand()
{
    AppRig rig(true);
    AppModel &model = rig.model();
    PanelHost *panel = rig.app->panel();
    QCOMPARE(panel->mode(), PanelHost::Mode::popup);
    QVERIFY(rig.app->trayIcon());
    QVERIFY(!panel->isShown()); // the tray opens it
    QCOMPARE(model.previewDemand(), 0);

    const QRect icon(1000, 2, 24, 24);
    // The first toggle opens the popup at the icon and the second closes it, moving the demand
    // from 0 to 1 and back.
    panel->toggleAt(icon, QPoint());
    QVERIFY(panel->isShown());
    QVERIFY(panel->window()->windowFlags().testFlag(Qt::Popup));
    QCOMPARE(model.previewDemand(), 1);
    panel->toggleAt(icon, QPoint());
    QVERIFY(!panel->isShown());
    QCOMPARE(model.previewDemand(), 0);
    panel->showAt(QRect(), QPoint(300, 10));
    // A second showAt() on an open popup takes no further share: the demand stays at 1 and no call
    // is logged for it.
    panel->showAt(QRect(), QPoint(300, 10));
    QCOMPARE(model.previewDemand(), 1);
    // Escape closes the popup.
    QTest::keyClick(panel->window(), Qt::Key_Escape);
    QVERIFY(!panel->isShown());
    QCOMPARE(model.previewDemand(), 0);
    // Two openings and two closings, one by toggle and one by Escape, make four calls.
    QCOMPARE(rig.demandCalls(), 4);
}

// A view may be destroyed while still shown, with no hide or close by the caller first. Its share
// has to be returned on that path too, or the demand would stay too high for as long as the
// application runs.
void TestQuorvelApp::viewGoneWhileShownGivesBack()
{
    AppRig rig;
    AppModel &model = rig.model();
    // Built directly and not through the router, so the test owns the view and can destroy it at a
    // moment of its choosing.
    auto view = AppViews::editor(model, rig.fakes.settings);
    view->show();
    QCOMPARE(model.previewDemand(), 2); // the panel's window and the editor
    QCOMPARE(OpenWindowCount::shared().count(), 1);
    view.reset();
    QCOMPARE(model.previewDemand(), 1);
    QCOMPARE(model.snapshotDemand(), 0);
    QCOMPARE(OpenWindowCount::shared().count(), 0);

    // A view moved into a window that is minimised is not in front of the user.
    auto panelView = AppViews::panel(model, rig.app->windows());
    QWidget *raw = panelView.get();
    QWidget host;
    host.show();
    minimise(&host);
    // From here until release() the view has two owners, its parent and the unique pointer. No
    // check that may return early belongs between the two, as both would then delete it.
    raw->setParent(&host);
    raw->show();
    panelView.release();
    // The 1 belongs to the panel's own window. The view has been shown, but its window is
    // minimised, so it adds nothing until that window is restored.
    QCOMPARE(model.previewDemand(), 1);
    restore(&host);
    QCOMPARE(model.previewDemand(), 2);
    // Deleted by hand while shown; Qt takes it out of its parent's children, so the host does not
    // delete it again.
    delete raw;
    QCOMPARE(model.previewDemand(), 1);
}

// A later start of the program has to bring something to the front only where the panel is a
// window. With a tray icon the user already has a way in, so nothing may open.
void TestQuorvelApp::laterStartRaisesOnlyTheFallbackWindow()
{
    {
        AppRig rig;
        PanelHost *panel = rig.app->panel();
        panel->hide();
        // Counted after hiding and compared later: the activation has to reuse the existing
        // window, not make another.
        const int windows = int(QApplication::topLevelWidgets().size());
        rig.app->activationRequested();
        QVERIFY(panel->isShown());
        // The second way of being out of sight: this window is minimised rather than hidden, and
        // the activation has to bring it back as well.
        minimise(panel->window());
        rig.app->activationRequested();
        QVERIFY(panel->isShown());
        QCOMPARE(int(QApplication::topLevelWidgets().size()), windows);
        // The later start's token serves this activation and no later one.
        panel->hide();
        rig.app->activationRequested(QStringLiteral("kwin-7"));
        QVERIFY(panel->isShown());
        // The token reaches the application as an argument; it must not be left in the
        // environment, where a later activation would find it.
        QVERIFY(!qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    }
    {
        AppRig rig(true);
        const int windows = int(QApplication::topLevelWidgets().size());
        // Nothing may appear here: the popup stays closed, the router holds neither window, and
        // the number of top-level widgets is unchanged.
        rig.app->activationRequested();
        QVERIFY(!rig.app->panel()->isShown());
        QCOMPARE(rig.app->windows().window(WindowRouter::editor), nullptr);
        QCOMPARE(rig.app->windows().window(WindowRouter::settings), nullptr);
        QCOMPARE(int(QApplication::topLevelWidgets().size()), windows);
    }
}

void TestQuorvelApp::panelFooterOpensWindows()
{
    AppRig rig;
    QWidget *view = rig.app->panel()->view();
    QVERIFY(view);
    QAbstractButton *edit = nullptr;
    QAbstractButton *quit = nullptr;
    QAbstractButton *settings = nullptr;
    // Two buttons are known by their exact text and the third by the start of its accessible name.
    // Changing those words in the panel breaks this search, which the check after the loop
    // reports.
    for (QAbstractButton *button : view->findChildren<QAbstractButton *>()) {
        if (button->text() == QLatin1String("Edit Templates"))
            edit = button;
        else if (button->text() == QLatin1String("Quit"))
            quit = button;
        else if (button->accessibleName().startsWith(QLatin1String("Settings")))
            settings = button;
    }
    QVERIFY(edit && quit && settings);
    edit->click();
    QVERIFY(rig.app->windows().window(WindowRouter::editor));
    settings->click();
    QVERIFY(rig.app->windows().window(WindowRouter::settings));

    // Delayed until the loop below is running, because a quit asked for before exec() has no
    // effect.
    QTimer::singleShot(0, quit, &QAbstractButton::click);
    QTimer giveUp; // gone with the test, so it cannot end a later loop
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(42); });
    // Ends the loop if the click does not: the result is then 42 instead of 0, and the test fails
    // after five seconds rather than hanging.
    giveUp.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
    rig.app->windows().closeAll();
}

// Plays the first instance in this process and starts the real program as the second. The second
// has to pass on its activation token, say that the program is already running, and exit with 0.
void TestQuorvelApp::secondProcessTellsTheFirstAndLeaves()
{
    // Stands before the line that asks for the runtime folder, so the path is read while this
    // object is in place.
    RuntimeFolder runtime;
    SingleInstance first(files::userRuntimeFolder(), QStringLiteral("quorvel"));
    // The role must be held before the program starts; otherwise that program would become the
    // first instance and keep running.
    QCOMPARE(first.claim(1000), SingleInstance::Role::first);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    // Started by a launcher that gave it an activation token.
    QProcess second;
    // Puts both output streams into one, so the message is found whichever of them it was written
    // to.
    second.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("kwin-7"));
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(QUORVEL_PROGRAM), {});
    QVERIFY(second.waitForStarted());
    // This process answers while the second one waits for the answer.
    QVERIFY(pollUntil([&] { return second.state() == QProcess::NotRunning; }, [](bool done) { return done; }, 60000));
    const QByteArray output = second.readAll();
    // The exit code means something only after a normal exit, so this is checked first.
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QVERIFY2(second.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("already running"), output.constData());
    QTRY_COMPARE(activations.count(), 1);
    QCOMPARE(activations.first().first().toString(), QStringLiteral("kwin-7"));
    // Waits a little longer after the first signal, so that a duplicate would have time to arrive
    // and be counted.
    QTest::qWait(50);
    QCOMPARE(activations.count(), 1);
}

// Checks the order of the way out: the views go first and return their demand, then the template
// list that is still waiting is handed to the store, and last comes the wait for the store to
// finish.
void TestQuorvelApp::shutdownClosesViewsThenWaitsForSaves()
{
    AppRig rig;
    rig.app->windows().open(WindowRouter::editor);
    rig.app->windows().open(WindowRouter::settings);
    // The panel's window, the editor and the settings hold one share each. The three calls counted
    // after shutdown() are these shares being returned.
    QCOMPARE(rig.model().previewDemand(), 3);
    // A change whose save still waits for its debounce (virtual time stands still).
    QList<Template> templates = rig.model().templates();
    templates.removeLast();
    rig.model().setTemplates(templates);
    // Cleared after the change, so that the positions compared below belong to the shutdown alone.
    rig.fakes.log.clear();

    rig.app->shutdown();
    QCOMPARE(rig.model().previewDemand(), 0);
    QCOMPARE(rig.model().snapshotDemand(), 0);
    QCOMPARE(OpenWindowCount::shared().count(), 0);
    QCOMPARE(rig.demandCalls(), 3);
    // The views first, then the waiting list handed over and waited for.
    const QStringList &log = rig.fakes.log.entries();
    // The logged entry ends with the number of templates, so a match also shows that the shortened
    // list was saved and not the earlier one.
    QCOMPARE(rig.fakes.log.matching(QStringLiteral("store.saveTemplates")),
             QStringList{QStringLiteral("store.saveTemplates %1").arg(templates.size())});
    // Compares the first save with the last return of demand: the save has to come after all the
    // views have let go, not just after one of them.
    QVERIFY(rig.fakes.log.indexOf(QStringLiteral("store.saveTemplates"))
            > log.lastIndexOf(QStringLiteral("pipeline.setWantsSnapshots false")));
    // Waiting has to be the final call, because a save handed over after it might not be finished
    // when the process ends.
    QCOMPARE(log.last(), QStringLiteral("store.waitForSaves"));
    // Nothing is saved twice: the debounced save was cancelled.
    rig.fakes.scheduler.advance(1);
    QCOMPARE(rig.fakes.log.count(QStringLiteral("store.saveTemplates")), 1);
    // Once only.
    rig.app->shutdown();
    QCOMPARE(rig.fakes.log.count(QStringLiteral("store.waitForSaves")), 1);
}

// One QApplication serves all the tests, while most of them build and destroy their own QuorvelApp
// in it. State kept by Qt or in shared objects therefore carries over from test to test.
QTEST_MAIN(TestQuorvelApp)
#include "tst_quorvelapp.moc"
