/*
 * Runs the real settings window over an application model whose services are fakes. It checks what
 * the window asks of the model while it is shown, and how its sections follow the state of the
 * extension. A test sets up the fakes, starts the model, builds a SettingsView on it and then
 * clicks, types or lets the rig's clock advance. The rig is declared before the view, so the view
 * is destroyed first, while its model still exists. The count of open windows is shared by the
 * whole process, so a test has to end with its window hidden or destroyed, or the next one would
 * start from a wrong count.
 */
#include "Quorvel/app/CameraReach.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/HotkeyRecorder.h"
#include "Quorvel/controls/OpenWindowCount.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/menubar/CameraPicker.h"
#include "Quorvel/menubar/settings/CameraSection.h"
#include "Quorvel/menubar/settings/SettingsGroup.h"
#include "Quorvel/menubar/settings/SettingsToggle.h"
#include "Quorvel/menubar/settings/SettingsView.h"
#include "Quorvel/menubar/settings/ShortcutsSection.h"
#include "Quorvel/menubar/settings/VirtualCameraSection.h"
#include "Quorvel/menubar/settings/WarningLabel.h"
#include "tests/app/AppModelRig.h"
#include "tools/fakes/BridgeStates.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;
using Kind = ExtensionStatus::Kind;

namespace {

// The log entry that a properties request leaves, used below to find its place among the other
// calls and to count it.
const QString sysextProperties = QStringLiteral("sysext.submit properties");

// Records the open-window count's policy and activation into the fakes' log,
// so their order against the model's calls shows.
struct WindowHooks {
    // The hooks keep a reference to the log, so this object must be declared after the rig that
    // owns the log, and before the view whose last hide may still call them.
    explicit WindowHooks(CallLog &log)
    {
        OpenWindowCount::shared().setPolicyHook([&log](ActivationPolicy policy) {
            log.add(policy == ActivationPolicy::regular ? QStringLiteral("window.regular")
                                                        : QStringLiteral("window.accessory"));
        });
        OpenWindowCount::shared().setActivateHook([&log] { log.add(QStringLiteral("window.activate")); });
    }
    // The window count outlives every test, so the hooks have to be removed here. Otherwise the
    // next window shown would write to a log that no longer exists.
    ~WindowHooks()
    {
        OpenWindowCount::shared().setPolicyHook({});
        OpenWindowCount::shared().setActivateHook({});
    }
};

// A star marks a prominent button. Nothing marks a destructive one, so "Uninstall" appears here
// without any sign.
QStringList titles(const QList<GlassButton *> &buttons)
{
    QStringList out;
    for (const GlassButton *button : buttons)
        out << button->text() + (button->isProminent() ? QStringLiteral("*") : QString());
    return out;
}

// The extension manager brought into a status through the scripted
// system-extension service, as the system would answer.
void reach(AppModelRig &rig, Kind kind)
{
    // Works in two steps. The first switch handles the statuses that must be set up before or
    // without the usual start; the others start the model and then answer the installation request
    // that the start makes.
    FakeSystemExtensionService &service = rig.fakes.systemExtensions;
    // Looks the request up at the moment of the call and uses the result without a check, so it
    // may only be called once the start-up has made an activation request.
    const auto request = [&] { return service.last(SystemExtensionRequestKind::activation)->request.id; };
    switch (kind) {
    // The model is built but not started, so nothing has looked for the extension yet and the
    // status stays at its first value.
    case Kind::unknown:
        rig.make();
        return;
    // The device has to be there before the start, so that the model finds the extension at once.
    case Kind::installed:
        rig.publishDevice(1, 0);
        rig.started();
        return;
    // The path must be set before the start too. No device is published: with one, even a path
    // outside the installed location gives the installed status, as runningFromLongPath() shows.
    case Kind::wrongLocation:
        rig.fakes.location.programPath = QStringLiteral("/home/quorvel/Downloads/quorvel/bin/quorvel");
        rig.started();
        return;
    default:
        break;
    }
    rig.started(); // the start-up asks to install the missing extension
    switch (kind) {
    // The error code decides between two statuses: 11 leads to notInstalled, while 9 further down
    // leads to failed.
    case Kind::notInstalled:
        service.fail(request(), 11);
        break;
    case Kind::needsApproval:
        service.needsApproval(request());
        break;
    case Kind::rebootRequired:
        service.finish(request(), SystemExtensionResult::willCompleteAfterReboot);
        break;
    case Kind::failed:
        service.fail(request(), 9);
        break;
    // Kind::installing arrives here: the request is left without an answer, so the installation
    // goes on.
    default:
        break;
    }
}

// Presses Tab the given number of times and returns the widget that has the focus after each
// press, so the starting widget isn't in the list.
QList<QWidget *> tabChain(QWidget *window, int steps)
{
    QList<QWidget *> chain;
    for (int i = 0; i < steps; ++i) {
        // Each key goes to the widget that has the focus at that moment, as real typing would. The
        // window only stands in when nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        chain << QApplication::focusWidget();
    }
    return chain;
}

} // namespace

// The settings window on the application model over fakes: what it asks of
// the application while shown, and the Virtual Camera section in every state
// of the extension manager.
class TestSettingsWindow : public QObject {
    Q_OBJECT
private slots:
    void windowFrame();
    void showAndHideArePaired();
    void minimisingGivesBackWhatItAsked();
    void destroyedWhileShown();
    void opensWithNoControlFocusedAndTabReachesControls();
    void escapeAndCtrlWClose_data();
    void escapeAndCtrlWClose();

    void everyStatus_data();
    void everyStatus();
    void sectionSaysWhoCanSeeTheCamera_data();
    void sectionSaysWhoCanSeeTheCamera();
    void detailFollowsConnection();
    void systemReportsLine();
    void runningFromLongPath();
    void uninstallWithoutIdentifierDoesNothing();
    void uninstallAsksTheManager();
    void installAndFileManagerAndQuit();
};

void TestSettingsWindow::windowFrame()
{
    AppModelRig rig;
    SettingsView view(rig.started());
    QCOMPARE(view.windowTitle(), QStringLiteral("Settings"));
    // Size, hint, minimum and maximum are all the same, so the user can't resize the window.
    QCOMPARE(view.size(), QSize(560, 720));
    QCOMPARE(view.sizeHint(), QSize(560, 720));
    QCOMPARE(view.minimumSize(), QSize(560, 720));
    QCOMPARE(view.maximumSize(), QSize(560, 720));
    QStringList sections;
    for (const SettingsGroup *group : view.sections())
        sections << group->title();
    QCOMPARE(sections,
             (QStringList{QStringLiteral("Virtual Camera"), QStringLiteral("Camera"),
                          QStringLiteral("Global Shortcuts"), QStringLiteral("General")}));
    QCOMPARE(view.virtualCameraGroup()->footer(),
             QStringLiteral("The \u201CQuorvel\u201D camera that Zoom, Meet and Teams see."));
    // Only the first section has a footer. mid(1) skips it and takes in the other three.
    for (const SettingsGroup *group : view.sections().mid(1))
        QCOMPARE(group->footer(), QString());
    // The form is longer than the window: it scrolls inside.
    view.show();
    // Measured after show(), because the layout gives the form its real height only then. The form
    // has to be taller than the 720 pixels of the window.
    QVERIFY(view.scrollArea()->widget()->height() > 720);
    QCOMPARE(view.scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void TestSettingsWindow::showAndHideArePaired()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    // Placed between the rig and the view on purpose: the view goes first, then the hooks, then
    // the log they write to.
    WindowHooks hooks(rig.fakes.log);
    SettingsView view(model);
    // The start-up may have made such requests of its own, so later counts are compared with this
    // number and not with zero.
    const int requestsBefore = rig.fakes.systemExtensions.count(SystemExtensionRequestKind::properties);
    QCOMPARE(OpenWindowCount::shared().count(), 0);

    // Emptied so that the positions checked below count from this showing and not from the
    // start-up.
    rig.fakes.log.clear();
    view.show();
    QCOMPARE(OpenWindowCount::shared().count(), 1);
    QCOMPARE(model.previewDemand(), 1);
    QCOMPARE(model.snapshotDemand(), 0);
    QVERIFY(model.outputRunning());
    QStringList log = rig.fakes.log.entries();
    // Counted as a window first, then a preview (the output starts), then a
    // fresh properties request.
    QCOMPARE(log.mid(0, 2), (QStringList{QStringLiteral("window.regular"), QStringLiteral("window.activate")}));
    // indexOf() gives -1 for a missing entry. The two window entries hold positions 0 and 1, so
    // requiring more than 1 proves both that this call was made and that it came after them.
    const int snapshots = log.indexOf(QStringLiteral("pipeline.setWantsSnapshots false"));
    const int start = rig.fakes.log.indexOf(QStringLiteral("pipeline.start"));
    const int properties = rig.fakes.log.indexOf(sysextProperties);
    QVERIFY(snapshots > 1);
    // Each entry must come after the one before, so a missing one, with position -1, fails here as
    // well.
    QVERIFY(start > snapshots);
    QVERIFY(properties > start);
    QCOMPARE(rig.fakes.systemExtensions.count(SystemExtensionRequestKind::properties), requestsBefore + 1);

    // A second show event changes nothing.
    view.show();
    // show() on a visible window does nothing by itself. The event sent by hand is what really
    // tests that the window asks only once.
    QCoreApplication::sendEvent(&view, new QShowEvent);
    QCOMPARE(model.previewDemand(), 1);
    QCOMPARE(OpenWindowCount::shared().count(), 1);

    rig.fakes.log.clear();
    view.hide();
    QCOMPARE(OpenWindowCount::shared().count(), 0);
    QCOMPARE(model.previewDemand(), 0);
    QVERIFY(!model.outputRunning());
    log = rig.fakes.log.entries();
    // Giving up the window comes first when hiding as well. A position above 0 then means that the
    // stop was logged, and logged later.
    QCOMPARE(log.first(), QStringLiteral("window.accessory"));
    QVERIFY(log.indexOf(QStringLiteral("pipeline.stop")) > 0);
    // Hiding must not ask the system for anything: only a showing makes a properties request.
    QCOMPARE(rig.fakes.log.count(sysextProperties), 0);

    // A hide without a show, and every showing asks again.
    view.hide();
    // Without a guard, a second hide would give back a demand that the window no longer holds and
    // upset both counts.
    QCOMPARE(model.previewDemand(), 0);
    QCOMPARE(OpenWindowCount::shared().count(), 0);
    view.show();
    QCOMPARE(rig.fakes.systemExtensions.count(SystemExtensionRequestKind::properties), requestsBefore + 2);
    // The log was last emptied before the hide, so this single activation belongs to the second
    // showing.
    QCOMPARE(rig.fakes.log.count(QStringLiteral("window.activate")), 1);
    view.hide();
}

void TestSettingsWindow::minimisingGivesBackWhatItAsked()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    SettingsView view(model);
    const int requestsBefore = rig.fakes.systemExtensions.count(SystemExtensionRequestKind::properties);
    view.show();
    QCOMPARE(model.previewDemand(), 1);

    // The window isn't hidden by the program here, but a minimised preview is seen by nobody, so
    // it has to give back the same demands as a hide does.
    view.setWindowState(Qt::WindowMinimized);
    QCOMPARE(model.previewDemand(), 0);
    QCOMPARE(OpenWindowCount::shared().count(), 0);
    // The spontaneous hide and show of a minimised window count nothing.
    QCoreApplication::sendEvent(&view, new QHideEvent);
    // This show event arrives while the window is still minimised, so it must not be taken for a
    // return to the screen.
    QCoreApplication::sendEvent(&view, new QShowEvent);
    QCOMPARE(model.previewDemand(), 0);

    view.setWindowState(Qt::WindowNoState);
    QCOMPARE(model.previewDemand(), 1);
    QCOMPARE(OpenWindowCount::shared().count(), 1);
    // One request came from the first showing and one from the restoring. The event sent in
    // between added none.
    QCOMPARE(rig.fakes.systemExtensions.count(SystemExtensionRequestKind::properties), requestsBefore + 2);

    // The demand was taken again on restoring, so this hide must give back exactly one: from 1 to
    // 0, not below.
    view.hide();
    QCOMPARE(model.previewDemand(), 0);
    QCOMPARE(OpenWindowCount::shared().count(), 0);
}

void TestSettingsWindow::destroyedWhileShown()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    // Held by pointer so that the window can be destroyed in the middle of the test, while the
    // model is still there to be asked.
    auto view = std::make_unique<SettingsView>(model);
    view->show();
    QCOMPARE(model.previewDemand(), 1);
    // No hide comes first. If destruction didn't give the demand back, the count would stay at 1
    // and the output would go on running for a window that is gone.
    view.reset();
    QCOMPARE(model.previewDemand(), 0);
    QCOMPARE(OpenWindowCount::shared().count(), 0);
    QVERIFY(!model.outputRunning());
}

void TestSettingsWindow::opensWithNoControlFocusedAndTabReachesControls()
{
    AppModelRig rig;
    // With a device the status is installed, which gives the section the two buttons that the Tab
    // order below starts with.
    rig.publishDevice(1, 0);
    AppModel &model = rig.started();
    SettingsView view(model);
    view.show();
    view.activateWindow();
    // QApplication::focusWidget() only has a meaning once the window is active, so the test must
    // wait for this before it looks at the focus or sends keys.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    // The window itself holds the focus at first, so the first Tab lands on the first button and
    // not on the second.
    QCOMPARE(QApplication::focusWidget(), &view);

    CameraSection *camera = view.cameraSection();
    const QList<GlassButton *> buttons = view.virtualCameraSection()->shownButtons();
    QCOMPARE(buttons.size(), 2);
    const QList<QWidget *> expected{buttons[0], buttons[1], camera->cameraPicker(),
                                    // no effects switch or button: the fake system has no effects panel
                                    camera->mirrorToggle(), camera->cameraModePicker()};
    // One step per expected control, so the list compares order and completeness: a control that
    // takes the focus in between would shift all the rest.
    const QList<QWidget *> chain = tabChain(&view, expected.size());
    QCOMPARE(chain, expected);
    // Further on: the general section's switch, reached in turn.
    const QList<QWidget *> rest = tabChain(&view, 10);
    // Only asks that the switch is reached within ten more steps, so controls may be added or
    // removed in between without breaking this.
    QVERIFY(rest.contains(view.loginToggle()));
    // The form scrolled to the focused control.
    QVERIFY(view.scrollArea()->verticalScrollBar()->value() > 0);
}

void TestSettingsWindow::escapeAndCtrlWClose_data()
{
    // Key and modifiers travel as plain ints and are cast back to their Qt types when the key is
    // sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
}

void TestSettingsWindow::escapeAndCtrlWClose()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    AppModelRig rig;
    AppModel &model = rig.started();
    SettingsView view(model);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    // A recorder that records takes Esc for itself: the window stays.
    HotkeyRecorder *recorder = view.shortcutsSection()->recorder(ShortcutSettings::Row::next);
    // This part is the same for both rows. It shows that Esc has two meanings, and that the
    // recorder's comes before the window's.
    recorder->startRecording();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!recorder->isRecording());
    QVERIFY(view.isVisible());

    // The recorder is idle now, so the same Esc that only ended the recording above has to close
    // the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!view.isVisible());
    QCOMPARE(model.previewDemand(), 0);
}

void TestSettingsWindow::everyStatus_data()
{
    // The kind travels as an int and is cast back in the test, so the enum needs no meta type of
    // its own here.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("spinner");
    QTest::addColumn<QStringList>("buttons");

    QTest::newRow("unknown") << int(Kind::unknown) << QStringLiteral("Checking\u2026") << true
                             << QStringList{QStringLiteral("Install Virtual Camera*")};
    QTest::newRow("notInstalled") << int(Kind::notInstalled) << QStringLiteral("Virtual camera not installed") << false
                                  << QStringList{QStringLiteral("Install Virtual Camera*")};
    QTest::newRow("installing") << int(Kind::installing) << QStringLiteral("Installing\u2026") << true << QStringList();
    QTest::newRow("needsApproval") << int(Kind::needsApproval) << QStringLiteral("Waiting for your approval") << false
                                   << QStringList{QStringLiteral("Try Again")};
    QTest::newRow("installed") << int(Kind::installed) << QStringLiteral("Virtual camera ready") << false
                               << QStringList{QStringLiteral("Reinstall"), QStringLiteral("Uninstall")};
    QTest::newRow("rebootRequired") << int(Kind::rebootRequired) << QStringLiteral("Restart to finish") << false
                                    << QStringList();
    QTest::newRow("wrongLocation") << int(Kind::wrongLocation)
                                   << QStringLiteral("Open Quorvel from its installed location") << false
                                   << QStringList{QStringLiteral("Show App in the file manager*"),
                                                  QStringLiteral("Quit Quorvel")};
    QTest::newRow("failed") << int(Kind::failed) << QStringLiteral("Installation failed") << false
                            << QStringList{QStringLiteral("Try Again*")};
}

void TestSettingsWindow::everyStatus()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(bool, spinner);
    QFETCH(QStringList, buttons);

    AppModelRig rig;
    reach(rig, Kind(kind));
    AppModel &model = *rig.model;
    // Checks the setup before the window: if reach() missed its status, the test stops here and
    // not at a puzzling difference in some label.
    QCOMPARE(model.extensionManager().status().kind(), Kind(kind));
    SettingsView view(model);
    view.show();
    VirtualCameraSection *section = view.virtualCameraSection();
    QCOMPARE(section->titleLabel()->text(), title);
    QCOMPARE(section->showsSpinner(), spinner);
    // The spinner and the symbol share one place, so exactly one of them is to be seen.
    QCOMPARE(section->statusSymbol()->isVisible(), !spinner);
    QCOMPARE(titles(section->shownButtons()), buttons);
    // For an installed extension the detail is the model's connection text, while the other
    // statuses bring their own. The unknown status has none, and its label must then be hidden,
    // not shown empty.
    const QString detail
        = Kind(kind) == Kind::installed ? model.statusText() : model.extensionManager().status().detail();
    QCOMPARE(section->detailLabel()->text(), detail);
    QCOMPARE(section->detailLabel()->isVisible(), !detail.isEmpty());
    // Only that setup runs the program from outside its installed location, so the path must not
    // appear for the others.
    QCOMPARE(section->runningFromLabel()->isVisible(), Kind(kind) == Kind::wrongLocation);
    view.hide();
}

void TestSettingsWindow::sectionSaysWhoCanSeeTheCamera_data()
{
    QTest::addColumn<Reach>("reach");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("showsConnection");
    QTest::addColumn<QString>("reachStart");
    QTest::newRow("PipeWire only") << Reach::pipeWireOnly << QStringLiteral("Virtual camera ready")
                                   << QStringLiteral("checkmark.circle.fill") << true
                                   << QStringLiteral("Browsers and PipeWire apps can see the camera.");
    QTest::newRow("loopback only") << Reach::loopbackOnly << QStringLiteral("Virtual camera ready")
                                   << QStringLiteral("checkmark.circle.fill") << true
                                   << QStringLiteral("Apps that use /dev/video3 can see the camera.");
    QTest::newRow("both") << Reach::both << QStringLiteral("Virtual camera ready")
                          << QStringLiteral("checkmark.circle.fill") << true
                          << QStringLiteral(
                                 "Browsers, PipeWire apps and apps that use /dev/video3 can see the camera.");
    // The extension is still installed in this row, but no call app can reach it. So the title and
    // the symbol turn into a warning, and the connection text gives way to the explanation.
    QTest::newRow("neither") << Reach::neither << QStringLiteral("No call app can see the camera")
                             << QStringLiteral("exclamationmark.triangle.fill") << false
                             << QStringLiteral("Only Quorvel's own reader can open the camera now.");
}

void TestSettingsWindow::sectionSaysWhoCanSeeTheCamera()
{
    // This local variable hides the helper function reach(), so the test builds the installed
    // state itself.
    QFETCH(Reach, reach);
    QFETCH(QString, title);
    QFETCH(QString, symbol);
    QFETCH(bool, showsConnection);
    QFETCH(QString, reachStart);
    AppModelRig rig;
    // The bridge state is put in place before the model starts, so no earlier state can be read
    // first.
    rig.fakes.sink.bridges = bridgeState(reach);
    rig.publishDevice(1, 0);
    AppModel &model = rig.started();
    // Lets one poll go by, so that the model has read the bridge state before the window is built
    // on it.
    rig.advance(AppModel::pollInterval);
    SettingsView view(model);
    view.show();
    VirtualCameraSection *section = view.virtualCameraSection();
    QCOMPARE(section->titleLabel()->text(), title);
    QCOMPARE(section->content().symbol, symbol);
    QCOMPARE(section->detailLabel()->isVisible(), showsConnection);
    if (showsConnection)
        QCOMPARE(section->detailLabel()->text(), model.statusText());
    QVERIFY(section->reachLabel()->isVisible());
    // The label holds its line breaks as U+2028 and not as a newline, so the expected text has to
    // be converted the same way before the two are compared.
    QCOMPARE(section->reachLabel()->text(),
             CameraReach::details(bridgeState(reach)).replace(u'\n', QChar::LineSeparator));
    QVERIFY(section->reachLabel()->text().startsWith(reachStart));
    // The same buttons as in any installed state.
    QCOMPARE(titles(section->shownButtons()), (QStringList{QStringLiteral("Reinstall"), QStringLiteral("Uninstall")}));

    // Not connected: nothing is known of the bridges, and nothing is said.
    rig.fakes.sink.device.reset();
    rig.fakes.sink.connectedID = 0;
    // The device and the connection are both gone by now, and the model learns of it with this
    // poll. The window stays open, so the label has to hide itself.
    rig.advance(AppModel::pollInterval);
    QVERIFY(!section->reachLabel()->isVisible());
    view.hide();
}

void TestSettingsWindow::detailFollowsConnection()
{
    AppModelRig rig;
    rig.publishDevice(1, 0);
    AppModel &model = rig.started();
    SettingsView view(model);
    view.show();
    ElidedLabel *detail = view.virtualCameraSection()->detailLabel();
    QCOMPARE(detail->text(), QStringLiteral("Ready \u2013 choose \u201CQuorvel\u201D in your call app"));
    // Changing the fake alone does nothing on screen. The new number is only picked up by the poll
    // that follows, which turns the text into "Live in 2 apps".
    rig.fakes.sink.count = 2;
    rig.advance(AppModel::pollInterval);
    QCOMPARE(detail->text(), QStringLiteral("Live in 2 apps"));

    // A failure's message is shown word for word, even when it looks like markup.
    const QString message = QStringLiteral("<b>Blocked</b> & refused");
    // Installing over a working extension makes a new activation request, and last() finds that
    // one, so the failure below answers it and not an older request.
    model.extensionManager().install();
    rig.fakes.systemExtensions.fail(rig.fakes.systemExtensions.last(SystemExtensionRequestKind::activation)->request.id,
                                    SystemExtensionError::make(1, message));
    QCOMPARE(model.extensionManager().status().kind(), Kind::failed);
    // Only the end is compared, which leaves room for words in front of the message. The tags and
    // the ampersand must still arrive unchanged.
    QVERIFY(detail->text().endsWith(message));
    view.hide();
}

void TestSettingsWindow::systemReportsLine()
{
    AppModelRig rig;
    rig.publishDevice(1, 0);
    AppModel &model = rig.started();
    SettingsView view(model);
    view.show();
    ElidedLabel *reports = view.virtualCameraSection()->reportsLabel();
    // Nothing has answered the properties request yet, so there is no report and no line.
    QVERIFY(reports->isHidden());

    // The showing asked for properties; the answer fills the line.
    SystemExtensionProperties copy;
    copy.bundleVersion = QStringLiteral("7");
    copy.isEnabled = true;
    FakeSystemExtensionService &service = rig.fakes.systemExtensions;
    // The answer goes to the request that show() has just made, found as the latest of its kind,
    // and brings a list with a single copy.
    service.foundProperties(service.last(SystemExtensionRequestKind::properties)->request.id, {copy});
    QVERIFY(reports->isVisible());
    // The two sevens have different sources: the first is the version in the system's answer, the
    // second the build of the extension that comes with the app.
    QCOMPARE(reports->text(),
             QStringLiteral("The system reports: Build 7 \u00B7 switched on \u00B7 this app has build 7"));
    QVERIFY(!reports->toolTip().isEmpty());
    view.hide();
}

void TestSettingsWindow::runningFromLongPath()
{
    AppModelRig rig;
    // The path is 14 + 12 * 22 + 11 = 289 characters long, far more than two lines of a window 560
    // pixels wide can hold.
    const QString path = QStringLiteral("/home/quorvel/") + QStringLiteral("very-long-folder-name/").repeated(12)
        + QStringLiteral("bin/quorvel");
    rig.fakes.location.programPath = path;
    rig.publishDevice(1, 0);
    AppModel &model = rig.started();
    // The published device outweighs the path: the status is installed although the program runs
    // from another place. So the path line isn't tied to the wrongLocation status.
    QCOMPARE(model.extensionManager().status().kind(), Kind::installed);
    SettingsView view(model);
    view.show();
    ElidedLabel *line = view.virtualCameraSection()->runningFromLabel();
    QVERIFY(line->isVisible());
    // The full path stays in the text. Only the drawn lines are shortened, so nothing is lost to
    // code that reads the label.
    QCOMPARE(line->text(), QStringLiteral("Running from: ") + path);
    const QStringList shown = line->shownLines();
    QCOMPARE(shown.size(), 2);
    // The beginning and the end must both stay readable, so the ellipsis has to fall somewhere
    // between them and not at the end, where the program's own folder would be cut off.
    QVERIFY(shown.first().startsWith(QStringLiteral("Running from: /home")));
    QVERIFY(shown.last().endsWith(QStringLiteral("bin/quorvel")));
    QVERIFY(shown.join(QString()).contains(QChar(0x2026)));
    view.hide();
}

void TestSettingsWindow::uninstallWithoutIdentifierDoesNothing()
{
    AppModelRig rig;
    // The extension that comes with the app has a build but no identifier here, so there is
    // nothing that a removal request could name.
    rig.fakes.useExtensionBundle(QStringLiteral("7"), std::nullopt);
    rig.publishDevice(1, 0);
    AppModel &model = rig.started();
    QCOMPARE(model.extensionManager().status().kind(), Kind::installed);
    SettingsView view(model);
    view.show();
    const QList<GlassButton *> buttons = view.virtualCameraSection()->shownButtons();
    QCOMPARE(buttons.last()->text(), QStringLiteral("Uninstall"));
    // The button is still offered and can be pressed. The press must end quietly, with no request,
    // no uninstalling state and no change of status.
    QTest::mouseClick(buttons.last(), Qt::LeftButton);
    QVERIFY(!model.extensionManager().isUninstalling());
    QCOMPARE(rig.fakes.systemExtensions.count(SystemExtensionRequestKind::deactivation), 0);
    QCOMPARE(model.extensionManager().status().kind(), Kind::installed);
    view.hide();
}

void TestSettingsWindow::uninstallAsksTheManager()
{
    AppModelRig rig;
    rig.publishDevice(1, 0);
    AppModel &model = rig.started();
    SettingsView view(model);
    view.show();
    GlassButton *uninstall = view.virtualCameraSection()->shownButtons().last();
    QCOMPARE(uninstall->text(), QStringLiteral("Uninstall"));
    // Connected before the click, so that a status change made during the click itself would be
    // counted too.
    QSignalSpy statuses(&model.extensionManager(), &ExtensionManager::statusChanged);
    QTest::mouseClick(uninstall, Qt::LeftButton);
    QVERIFY(model.extensionManager().isUninstalling());
    QCOMPARE(rig.fakes.systemExtensions.count(SystemExtensionRequestKind::deactivation), 1);
    // The whole list is compared, so this pins both that there was one request and that it named
    // the right extension.
    QCOMPARE(rig.fakes.log.matching(QStringLiteral("sysext.submit deactivation")),
             QStringList{QStringLiteral("sysext.submit deactivation com.fenmoor.quorvel.Extension")});
    // Nothing changes on screen until the system answers; pressing again asks again.
    QCOMPARE(statuses.count(), 0);
    QCOMPARE(titles(view.virtualCameraSection()->shownButtons()),
             (QStringList{QStringLiteral("Reinstall"), QStringLiteral("Uninstall")}));
    QTest::mouseClick(uninstall, Qt::LeftButton);
    QCOMPARE(rig.fakes.systemExtensions.count(SystemExtensionRequestKind::deactivation), 2);

    // The answer: removed, and the section follows.
    rig.fakes.sink.device.reset();
    FakeSystemExtensionService &service = rig.fakes.systemExtensions;
    // The device has already been taken away, as a real removal would do, so the manager finds
    // nothing left. Two requests are open by now, and last() picks the second.
    service.finish(service.last(SystemExtensionRequestKind::deactivation)->request.id);
    QCOMPARE(model.extensionManager().status().kind(), Kind::notInstalled);
    QCOMPARE(titles(view.virtualCameraSection()->shownButtons()),
             QStringList{QStringLiteral("Install Virtual Camera*")});
    view.hide();
}

void TestSettingsWindow::installAndFileManagerAndQuit()
{
    {
        // This first part has its own scope, so its window, model and fakes are gone before the
        // second rig is made.
        AppModelRig rig;
        reach(rig, Kind::failed);
        AppModel &model = *rig.model;
        SettingsView view(model);
        view.show();
        // Reaching the failed status already took one activation request, so the click is measured
        // against this number.
        const int before = rig.fakes.systemExtensions.count(SystemExtensionRequestKind::activation);
        QTest::mouseClick(view.virtualCameraSection()->shownButtons().first(), Qt::LeftButton);
        QCOMPARE(rig.fakes.systemExtensions.count(SystemExtensionRequestKind::activation), before + 1);
        QCOMPARE(model.extensionManager().status().kind(), Kind::installing);
        // The click leads straight into the installing status, which has no buttons, so the one
        // just pressed must be gone without any answer from the system.
        QVERIFY(view.virtualCameraSection()->shownButtons().isEmpty());
        view.hide();
    }
    AppModelRig rig;
    reach(rig, Kind::wrongLocation);
    SettingsView view(*rig.model);
    int quits = 0;
    // The counter takes the place of the real quit, so the test can press the button and go on
    // running.
    view.setQuitAction([&quits] { ++quits; });
    view.show();
    const QList<GlassButton *> buttons = view.virtualCameraSection()->shownButtons();
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    // The folder that holds the program is opened, not the program itself: the last part of the
    // path is dropped and the rest is passed on as a file URL.
    QCOMPARE(rig.fakes.log.matching(QStringLiteral("urlOpener.open")),
             QStringList{QStringLiteral("urlOpener.open file:///home/quorvel/Downloads/quorvel/bin")});
    // Checked between the two clicks, so that showing the folder can't quit the app unnoticed.
    QCOMPARE(quits, 0);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QCOMPARE(quits, 1);
    view.hide();
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
