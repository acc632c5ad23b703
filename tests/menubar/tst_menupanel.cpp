// The tray panel's widgets on the application model over fakes, offscreen:
// the header, the preview and its demand, the set-up rows, the camera
// controls, the footer, focus, Esc and the panel's height.

#include "Quorvel/controls/ControlAnimation.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/controls/QuorvelStyle.h"
#include "Quorvel/controls/ViewDemand.h"
#include "Quorvel/menubar/CameraAccessRow.h"
#include "Quorvel/menubar/CameraControls.h"
#include "Quorvel/menubar/CameraPicker.h"
#include "Quorvel/menubar/ExtensionRow.h"
#include "Quorvel/menubar/LiveFrameView.h"
#include "Quorvel/menubar/LivePreview.h"
#include "Quorvel/menubar/MenuPanelModel.h"
#include "Quorvel/menubar/PlainLinkButton.h"
#include "Quorvel/menubar/StatusHeader.h"
#include "Quorvel/menubar/StatusPill.h"
#include "Quorvel/menubar/TileButton.h"
#include "tests/menubar/PanelRig.h"
#include "tools/fakes/BridgeStates.h"

#include <QApplication>
#include <QSignalSpy>

using namespace quorvel;
using namespace quorvel::testing;
using Kind = ExtensionStatus::Kind;

// Builds the tray panel over fakes, changes a fake, the model or a widget, and checks what the
// widgets and the model then report. Each test owns its Panel, so no model state passes from one
// test to the next. A fake that start-up reads is set before panel.make(), and a later change
// needs panel.rig.advance() or AppModelRig::runMainLoopHops() before it is checked. Clicks that
// leave the panel are read back from panel.opened, panel.quits and the fakes' logs. The two
// metatype declarations let the enums travel through the QTest data columns.
Q_DECLARE_METATYPE(ExtensionStatus::Kind)
Q_DECLARE_METATYPE(CameraAuthorizationStatus)

class TestMenuPanel : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order declared here, calling init() before each test
    // and again before each data row. A slot ending in _data supplies the rows for the test of the
    // same name and is not a test itself.
    void initTestCase();
    void init();

    void previewDemandIsPairedPerView();
    void previewDemandFollowsTheHostWindow();
    void pillAndStatusFollowTheModel();
    void previewShowsPicturesOrThePlaceholder();
    void badgeNamesTheSavedLiveTemplate();
    void extensionRowButton_data();
    void extensionRowButton();
    void extensionRowFollowsTheStatus();
    void cameraAccessRow_data();
    void cameraAccessRow();
    void cameraPickerWritesOnlyWhenChosen();
    void mirrorButtonTogglesAndSays();
    void videoEffectsButtonAndWarning();
    void footerOpensWindowsAndQuits();
    void focusByTabNotByClick();
    void escapeClosesTheWindow();
    void heightFollowsTheContent();
};

// Runs once, before the first test. The wheel check in cameraPickerWritesOnlyWhenChosen() depends
// on this style. QApplication takes ownership of the style object, so nothing here deletes it.
void TestMenuPanel::initTestCase()
{
    // As the application runs: its style guards the pop-ups against the wheel.
    QApplication::setStyle(new QuorvelStyle);
}

void TestMenuPanel::init()
{
    // Without animation a colour or height has its final value straight after the change, so tests
    // can compare it at once, as the mirror button's colour is compared right after the click.
    ControlAnimation::setEnabled(false);
}

void TestMenuPanel::previewDemandIsPairedPerView()
{
    Panel panel;
    MenuContentView &a = panel.make();
    PanelEnvironment none;
    // The second view shares the model with the first, so the count can tell one view's share from
    // the other's. It is declared after panel and none and therefore destroyed before them, which
    // matters because it is still shown when the test ends.
    MenuContentView b(panel.model(), none);
    AppModel &model = panel.model();
    QCOMPARE(model.previewDemand(), 0);

    a.show();
    QCOMPARE(model.previewDemand(), 1);
    QVERIFY(model.outputRunning());
    b.show();
    QCOMPARE(model.previewDemand(), 2);

    // Extra show and hide events (a window manager's minimise and restore, a
    // repeated hide) never count twice, so B's share survives.
    QShowEvent show;
    QHideEvent hide;
    // The event is sent by hand to a view that is already shown, so the count must stay at 2 and
    // not rise to 3.
    QCoreApplication::sendEvent(&a, &show);
    QCOMPARE(model.previewDemand(), 2);
    // The first hide() takes the count from 2 to 1. The second finds the widget hidden already,
    // and the hand-sent event after it would bring a plain counter down to 0 and stop the output
    // while b is still open.
    a.hide();
    a.hide();
    QCoreApplication::sendEvent(&a, &hide);
    QCOMPARE(model.previewDemand(), 1);
    QVERIFY(a.viewDemand().isActive() == false);
    a.show();
    a.showMinimized();
    a.showNormal();
    // However many events the minimise and restore delivered, one hide followed by two shows must
    // leave this view with exactly one share, which with b's makes 2.
    QCoreApplication::sendEvent(&a, &hide);
    QCoreApplication::sendEvent(&a, &show);
    QCoreApplication::sendEvent(&a, &show);
    QCOMPARE(model.previewDemand(), 2);

    b.hide();
    a.hide();
    QCOMPARE(model.previewDemand(), 0);
    // The output runs as long as the count is above 0, so it stops only when the last view has
    // gone.
    QVERIFY(!model.outputRunning());

    // A view destroyed while shown ends its share.
    b.show();
    // The view destroyed here was hidden above and has already given its share back. Its
    // destructor must not take a second one, so the remaining 1 is b's.
    panel.view.reset();
    QCOMPARE(model.previewDemand(), 1);
}

void TestMenuPanel::previewDemandFollowsTheHostWindow()
{
    // The tray popup and the window without a tray hold the panel as a child.
    Panel panel;
    // The view is built by hand here so that it can have a parent, and panel.make() is not called,
    // so the rig has to be started explicitly.
    panel.rig.started();
    QWidget host;
    PanelEnvironment none;
    auto *view = new MenuContentView(panel.model(), none, &host);
    // Only the host is ever shown or hidden. Qt passes show and hide events on to children that
    // were not hidden themselves, and the view's demand has to follow from those.
    host.show();
    QCOMPARE(panel.model().previewDemand(), 1);
    QVERIFY(view->viewDemand().isActive());
    host.hide();
    QCOMPARE(panel.model().previewDemand(), 0);
    host.show();
    QCOMPARE(panel.model().previewDemand(), 1);
    // The view is deleted while visible, so its share must end with it: 1 becomes 0. Deleting a
    // child also removes it from its parent, so host does not delete it again.
    delete view;
    QCOMPARE(panel.model().previewDemand(), 0);
}

void TestMenuPanel::pillAndStatusFollowTheModel()
{
    Panel panel;
    // The second argument is the number of apps using the camera, shown below as "Live in 2 apps".
    // Publishing comes before make(), so the header has to be right from its first state and not
    // only after a change.
    panel.rig.publishDevice(7, 2);
    MenuContentView &view = panel.make();
    StatusPill *pill = view.statusHeader()->pill();
    QCOMPARE(pill->label(), QStringLiteral("LIVE"));
    QCOMPARE(view.statusHeader()->statusText(), QStringLiteral("Live in 2 apps"));
    QCOMPARE(shownToolTip(pill->toolTip()), QStringLiteral("A call app is showing the Quorvel camera right now"));
    QVERIFY(pill->tint());

    // The fake's change reaches the header only once the rig has been advanced. A step of 0 is
    // enough for that and lets no time pass.
    panel.rig.fakes.sink.changeClientCount(0);
    panel.rig.advance(0);
    QCOMPARE(pill->label(), QStringLiteral("Ready"));
    QVERIFY(!pill->tint());
    QCOMPARE(view.statusHeader()->statusText(),
             QStringLiteral("Ready \u2013 choose \u201CQuorvel\u201D in your call app"));

    // The extension says which programs can see the camera, or that none can.
    panel.rig.fakes.sink.changeBridges(testing::bridgeState(testing::Reach::both));
    panel.rig.advance(0);
    QCOMPARE(pill->label(), QStringLiteral("Ready"));
    QCOMPARE(view.statusHeader()->statusText(),
             QStringLiteral("Ready \u2013 choose \u201CQuorvel\u201D in browsers, PipeWire apps and apps that use "
                            "/dev/video3"));
    panel.rig.fakes.sink.changeBridges(testing::bridgeState(testing::Reach::neither));
    panel.rig.advance(0);
    QCOMPARE(pill->label(), QStringLiteral("Hidden"));
    QCOMPARE(view.statusHeader()->statusText(),
             QStringLiteral("No call app can see the camera \u2013 start PipeWire or load v4l2loopback"));

    // The bridges still report that no app can reach the camera, yet one client turns the pill
    // from "Hidden" to "LIVE": an actual user of the camera outranks the reachability state. The
    // count of 1 also checks the singular "app".
    panel.rig.fakes.sink.changeClientCount(1);
    panel.rig.advance(0);
    QCOMPARE(pill->label(), QStringLiteral("LIVE"));
    QCOMPARE(view.statusHeader()->statusText(), QStringLiteral("Live in 1 app"));

    // The device goes away: the sink disconnects at the next poll.
    panel.rig.fakes.sink.device.reset();
    panel.rig.fakes.sink.connectedID = 0;
    // A full second is needed here, because the loss is noticed by a timed poll and not by a
    // pushed change. Offline wins even though the last client count was 1.
    panel.rig.advance(1.0);
    QCOMPARE(pill->label(), QStringLiteral("Offline"));
    QCOMPARE(shownToolTip(pill->toolTip()), QStringLiteral("The virtual camera isn't connected yet"));
}

void TestMenuPanel::previewShowsPicturesOrThePlaceholder()
{
    Panel panel;
    MenuContentView &view = panel.make();
    LiveFrameView *frames = view.livePreview()->frameView();
    // The picture area is 16:9 in whole pixels: 358 × 9 / 16 is 201.4, kept as 201.
    QCOMPARE(frames->size(), QSize(358, 201));
    QCOMPARE(shownToolTip(frames->toolTip()), QStringLiteral("Live preview of exactly what your call sees"));
    // isVisible() is true only when all the parents are shown too, so the view is opened before
    // the placeholder is checked.
    view.show();
    QVERIFY(frames->showsPlaceholder());
    QVERIFY(frames->placeholder()->isVisible());

    // Delivery only queues the picture. The main loop has to turn before the frame view has it and
    // drops the placeholder.
    panel.rig.fakes.pipeline.deliverPreview(picture(qRgb(200, 30, 30)));
    AppModelRig::runMainLoopHops();
    QVERIFY(!frames->showsPlaceholder());
    QVERIFY(!frames->placeholder()->isVisible());
    // The frame view may have painted before this point, so the count is compared with its value
    // just before grab(), which renders the widget exactly once. The centre pixel is then checked
    // for the delivered colour, away from the edges.
    const int before = frames->framesDrawn();
    const QImage drawn = frames->grab().toImage();
    QCOMPARE(frames->framesDrawn(), before + 1);
    QCOMPARE(drawn.pixelColor(drawn.rect().center()), QColor(200, 30, 30));

    // Closing stops the output, which empties the store: the next opening
    // shows the placeholder until pictures come.
    view.hide();
    QVERIFY(!panel.model().outputRunning());
    view.show();
    QVERIFY(frames->showsPlaceholder());
    QVERIFY(frames->placeholder()->isVisible());
}

void TestMenuPanel::badgeNamesTheSavedLiveTemplate()
{
    {
        Panel panel;
        // Index 1 makes the second template the live one, so the badge must not show "Intro". The
        // tags and the ampersand in the name have to come through as plain characters.
        panel.storeTemplates(
            {templateNamed(QStringLiteral("Intro")), templateNamed(QStringLiteral("<i>Guest</i> & Host"))}, 1);
        MenuContentView &view = panel.make();
        QVERIFY(view.livePreview()->showsBadge());
        QCOMPARE(view.livePreview()->badgeText(), QStringLiteral("<i>Guest</i> & Host"));

        // A rename of the saved template shows at once.
        QList<Template> renamed = panel.model().templates();
        renamed[1].name = QStringLiteral("Guest");
        panel.model().setTemplates(renamed);
        QCOMPARE(view.livePreview()->badgeText(), QStringLiteral("Guest"));
    }
    {
        Panel panel;
        // No live index is given, so there is a saved template but none is live, and the badge
        // stays away.
        panel.storeTemplates({templateNamed(QStringLiteral("Intro"))});
        MenuContentView &view = panel.make();
        QVERIFY(!view.livePreview()->showsBadge());
    }
}

void TestMenuPanel::extensionRowButton_data()
{
    QTest::addColumn<Kind>("status");
    // Both numbers are increases caused by the click, not totals. Column names and types must
    // match the QFETCH lines in extensionRowButton(). Settings opens in every row of the table, so
    // it has no column.
    QTest::addColumn<int>("newActivations");
    QTest::addColumn<int>("placesOpened");
    QTest::newRow("not installed: install") << Kind::notInstalled << 1 << 0;
    QTest::newRow("failed: install again") << Kind::failed << 1 << 0;
    QTest::newRow("needs approval: open the place") << Kind::needsApproval << 0 << 1;
    QTest::newRow("installing: settings only") << Kind::installing << 0 << 0;
    QTest::newRow("restart: settings only") << Kind::rebootRequired << 0 << 0;
}

void TestMenuPanel::extensionRowButton()
{
    QFETCH(Kind, status);
    QFETCH(int, newActivations);
    QFETCH(int, placesOpened);

    Panel panel;
    // Exactly one place is offered, so the approval row can be expected to open exactly one URL.
    panel.rig.fakes.systemExtensions.locations = {QStringLiteral("file:///var/log/quorvel")};
    MenuContentView &view = panel.make();
    reachStatus(panel, status);
    ExtensionRow *row = view.extensionRow();
    // isHidden() reports the row's own state even though the view has not been shown, where
    // isVisible() would be false for every child.
    QVERIFY(!row->isHidden());
    QCOMPARE(row->showsSpinner(), status == Kind::installing);

    auto &fakes = panel.rig.fakes;
    // Start-up may already have sent an activation request on the way to this status, so the
    // counts are taken just before the click and only the difference is checked.
    const int activations = fakes.systemExtensions.count(SystemExtensionRequestKind::activation);
    const int opened = fakes.log.count(QStringLiteral("urlOpener.open"));
    // The click is aimed at the middle of the drawn capsule, not at the widget's centre, which
    // mouseClick would use by default.
    QTest::mouseClick(row->button(), Qt::LeftButton, {}, row->button()->capsuleRect().center());
    QCOMPARE(panel.opened, QStringList{QStringLiteral("settings")});
    QCOMPARE(fakes.systemExtensions.count(SystemExtensionRequestKind::activation), activations + newActivations);
    QCOMPARE(fakes.log.count(QStringLiteral("urlOpener.open")), opened + placesOpened);
}

void TestMenuPanel::extensionRowFollowsTheStatus()
{
    Panel panel;
    MenuContentView &view = panel.make();
    ExtensionRow *row = view.extensionRow();
    // Start-up without the virtual camera installs it.
    QCOMPARE(row->title(), QStringLiteral("Installing\u2026"));
    QVERIFY(row->showsSpinner());
    reachStatus(panel, Kind::failed);
    QCOMPARE(row->title(), QStringLiteral("Installation failed"));
    // The row repeats the manager's own message, so the test compares the two and does not fix the
    // wording here.
    QCOMPARE(row->detail(), panel.model().extensionManager().status().message());
    QVERIFY(!row->showsSpinner());
    QCOMPARE(shownToolTip(row->button()->toolTip()),
             QStringLiteral("Open Settings to install or approve the Quorvel camera, with step-by-step status"));

    // The camera appears: installed, and the row goes.
    panel.rig.publishDevice(3, 0);
    panel.model().extensionManager().cameraPresenceChanged(true);
    QVERIFY(row->isHidden());

    // Without a virtual camera in an unknown state at start, no row.
    Panel unknown;
    // Making the rig's model before the view leaves the status at unknown, as checked below, while
    // the panel above had reached installing by this point.
    unknown.rig.make();
    MenuContentView &fresh = unknown.make();
    QCOMPARE(unknown.model().extensionManager().status().kind(), Kind::unknown);
    QVERIFY(fresh.extensionRow()->isHidden());
}

void TestMenuPanel::cameraAccessRow_data()
{
    QTest::addColumn<CameraAuthorizationStatus>("access");
    QTest::addColumn<bool>("shown");
    // While the question is still open there is nothing for the user to repair, so only the two
    // refusals, restricted and denied, show the row.
    QTest::newRow("not determined") << CameraAuthorizationStatus::notDetermined << false;
    QTest::newRow("restricted") << CameraAuthorizationStatus::restricted << true;
    QTest::newRow("denied") << CameraAuthorizationStatus::denied << true;
    QTest::newRow("authorised") << CameraAuthorizationStatus::authorized << false;
}

void TestMenuPanel::cameraAccessRow()
{
    QFETCH(CameraAuthorizationStatus, access);
    QFETCH(bool, shown);
    Panel panel;
    // Set before make(), so that start-up already finds this status.
    panel.rig.fakes.cameraAuthorization.current = access;
    MenuContentView &view = panel.make();
    QCOMPARE(!view.cameraAccessRow()->isHidden(), shown);
    // It says what to do on Linux, in full.
    view.show();
    if (shown) {
        const auto *text = view.cameraAccessRow()->findChild<ElidedLabel *>();
        QVERIFY(text);
        QCOMPARE(text->text(),
                 QStringLiteral("Quorvel can't open the camera. Make sure your user may use video devices: "
                                "on Debian, sudo usermod -aG video $USER, then log in again."));
        // A shortened label would lose part of its text, so the joined lines equal the whole text
        // only if nothing was cut. They are joined with nothing between them, so each line has to
        // keep its trailing space. The lines depend on the layout, hence the view.show() above.
        QCOMPARE(text->shownLines().join(QString()), text->text());
    }
    // Granted later: the row goes.
    if (access == CameraAuthorizationStatus::notDetermined) {
        // The row was hidden while the status was undetermined. A refusal arriving afterwards has
        // to bring it in without the view being rebuilt.
        panel.rig.fakes.cameraAuthorization.answer(CameraAuthorizationStatus::denied);
        panel.rig.advance(0);
        QVERIFY(!view.cameraAccessRow()->isHidden());
    }
}

void TestMenuPanel::cameraPickerWritesOnlyWhenChosen()
{
    Panel panel;
    panel.rig.fakes.settings.setString(AppSettingsKeys::selectedCameraID, roomCamera);
    MenuContentView &view = panel.make();
    AppModel &model = panel.model();
    CameraPicker *picker = view.cameraControls()->picker();
    // The four entries are the desk camera at 0, the room camera at 1, the divider at 2 and "No
    // camera (overlay only)" at 3. The divider counts as an entry, which is why the later choice
    // uses index 3.
    QCOMPARE(picker->count(), 4);
    QCOMPARE(picker->currentText(), QStringLiteral("Room Camera"));
    // The spy starts after the panel is built, so it counts only writes caused by what follows. It
    // must still be at 0 after the camera has gone and come back.
    QSignalSpy writes(&model, &AppModel::selectedCameraIDChanged);

    // Unplugged: kept as "Disconnected camera" above the divider, selected.
    panel.rig.fakes.camera.cameras = {{deskCamera, QStringLiteral("Desk Camera")}};
    model.refreshCameras();
    // The missing camera takes index 1, after the desk camera, and keeps the saved ID as its data.
    // Rebuilding the list must not write another ID over the user's choice.
    QCOMPARE(picker->currentIndex(), 1);
    QCOMPARE(picker->currentText(), QStringLiteral("Disconnected camera"));
    QCOMPARE(picker->itemData(1).toString(), roomCamera);
    // Back again: listed under its name and selected, the extra entry gone.
    panel.rig.fakes.camera.cameras
        = {{deskCamera, QStringLiteral("Desk Camera")}, {roomCamera, QStringLiteral("Room Camera")}};
    model.refreshCameras();
    QCOMPARE(picker->count(), 4);
    QCOMPARE(picker->currentText(), QStringLiteral("Room Camera"));
    QCOMPARE(writes.count(), 0);
    QCOMPARE(model.selectedCameraID(), roomCamera);

    // Only a choice writes: "No camera (overlay only)", then the desk camera.
    emit picker->activated(3);
    QCOMPARE(model.selectedCameraID(), QStringLiteral("__none__"));
    QCOMPARE(picker->currentIndex(), 3);
    emit picker->activated(0);
    QCOMPARE(model.selectedCameraID(), deskCamera);
    QCOMPARE(panel.rig.fakes.settings.string(AppSettingsKeys::selectedCameraID), deskCamera);
    QCOMPARE(writes.count(), 2);
    QCOMPARE(shownToolTip(picker->toolTip()), QStringLiteral("The real camera to put your overlays on"));

    // Turning the wheel over it chooses nothing.
    QWheelEvent wheel(QPointF(10, 10), picker->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(picker, &wheel);
    QCOMPARE(model.selectedCameraID(), deskCamera);
    QCOMPARE(picker->currentIndex(), 0);
}

void TestMenuPanel::mirrorButtonTogglesAndSays()
{
    Panel panel;
    MenuContentView &view = panel.make();
    IconButton *mirror = view.cameraControls()->mirrorButton();
    QCOMPARE(shownToolTip(mirror->toolTip()), QStringLiteral("Mirror the camera image (overlays stay readable)"));
    // The colour when off is kept so that the second click can be shown to restore it exactly.
    const QColor off = mirror->symbolColor();
    QTest::mouseClick(mirror, Qt::LeftButton);
    QVERIFY(panel.model().mirrorCamera());
    // The click has to get through the model to the pipeline, not only change the button.
    QVERIFY(panel.rig.fakes.pipeline.mirror);
    QCOMPARE(shownToolTip(mirror->toolTip()), QStringLiteral("Mirroring on \u2013 click to turn off"));
    QCOMPARE(mirror->symbolColor(), UiColors::of(mirror).accent);
    QVERIFY(mirror->symbolColor() != off);
    QTest::mouseClick(mirror, Qt::LeftButton);
    QVERIFY(!panel.model().mirrorCamera());
    QCOMPARE(mirror->symbolColor(), off);
}

void TestMenuPanel::videoEffectsButtonAndWarning()
{
    {
        // As on Linux: no effects panel for the button to open, no button.
        Panel linux;
        MenuContentView &view = linux.make();
        view.show();
        QVERIFY(!view.cameraControls()->videoEffectsButton()->isVisible());
        // The mirror button sits in the same controls and is visible, so the effects button is
        // missing for its own reason and not because the view is unshown.
        QVERIFY(view.cameraControls()->mirrorButton()->isVisible());
    }
    Panel panel;
    // Set before make(), so that the controls are built for a camera that has an effects panel.
    panel.rig.fakes.camera.effectsPanel = true;
    MenuContentView &view = panel.make();
    CameraControls *controls = view.cameraControls();
    // Linux reports no effects: no warning, a secondary-coloured button.
    QVERIFY(controls->warning()->isHidden());
    QCOMPARE(controls->videoEffectsButton()->symbolColor(), UiColors::of(controls).secondaryLabel);

    QTest::mouseClick(controls->videoEffectsButton(), Qt::LeftButton);
    QCOMPARE(panel.opened, QStringList{QStringLiteral("settings")});
    // The panel opens once the camera runs, or after the last retry.
    panel.rig.advance(5);
    // However many tries the wait covers, one click must open the panel once.
    QCOMPARE(panel.rig.fakes.camera.panelOpenings, 1);

    // A camera that reports effects while the output runs.
    view.show();
    // Two effects are set so that the warning has to join their names, with a comma and the plural
    // "are".
    panel.rig.fakes.camera.effects.portrait = true;
    panel.rig.fakes.camera.effects.studioLight = true;
    panel.rig.fakes.camera.reportFormat(QStringLiteral("1920\u00D71080, standard mode"), true);
    AppModelRig::runMainLoopHops();
    panel.rig.advance(1);
    QVERIFY(!controls->warning()->isHidden());
    QCOMPARE(controls->warning()->label(),
             QStringLiteral("Portrait, Studio Light are on for Quorvel's camera \u2013 click to change"));
    QCOMPARE(controls->videoEffectsButton()->symbolColor(), UiColors::of(controls).orange);
    // The earlier click left "settings" in this list. Without clearing it, the check below would
    // find two entries.
    panel.opened.clear();
    QTest::mouseClick(controls->warning(), Qt::LeftButton);
    QCOMPARE(panel.opened, QStringList{QStringLiteral("settings")});
}

void TestMenuPanel::footerOpensWindowsAndQuits()
{
    Panel panel;
    MenuContentView &view = panel.make();
    QCOMPARE(view.editButton()->text(), QStringLiteral("Edit Templates"));
    QCOMPARE(view.editButton()->symbol(), QStringLiteral("slider.horizontal.3"));
    QCOMPARE(shownToolTip(view.editButton()->toolTip()),
             QStringLiteral("Open the Template Editor to design and edit overlays"));
    QCOMPARE(shownToolTip(view.settingsButton()->toolTip()),
             QStringLiteral("Settings \u2013 camera, shortcuts, virtual camera setup"));
    QCOMPARE(shownToolTip(view.quitButton()->toolTip()),
             QStringLiteral("Quit Quorvel. Call apps will show a \u201COpen Quorvel\u201D card until you reopen it."));
    // Quit is counted in panel.quits and adds nothing to panel.opened, so three clicks give two
    // opened windows and one quit, and the test program keeps running.
    for (GlassButton *button : {view.editButton(), view.settingsButton(), view.quitButton()})
        QTest::mouseClick(button, Qt::LeftButton, {}, button->capsuleRect().center());
    QCOMPARE(panel.opened, (QStringList{QStringLiteral("editor"), QStringLiteral("settings")}));
    QCOMPARE(panel.quits, 1);
    // Buttons without a size of their own are the normal size.
    QVERIFY(!view.editButton()->isCompact());
}

void TestMenuPanel::focusByTabNotByClick()
{
    Panel panel;
    // Template A is live, so there is something to replay and the replay button can take its place
    // in the tab order checked below.
    panel.storeTemplates({templateNamed(QStringLiteral("A")), templateNamed(QStringLiteral("B"))}, 0);
    MenuContentView &view = panel.make();
    view.show();
    view.activateWindow();
    // Keyboard focus needs an active window, and activation comes later than the request. Without
    // the wait, hasFocus() could be false for the wrong reason.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    TemplateSection &section = *view.templateSection();

    // These clicks also do their work: mirroring is now on, which is why the first stop in the tab
    // order is named "Mirroring on – click to turn off".
    QTest::mouseClick(view.cameraControls()->mirrorButton(), Qt::LeftButton);
    QTest::mouseClick(section.tiles()[1], Qt::LeftButton, {}, section.tiles()[1]->glassRect().center());
    QTest::mouseClick(view.quitButton(), Qt::LeftButton, {}, view.quitButton()->capsuleRect().center());
    QVERIFY(!section.tiles()[1]->hasFocus());
    QVERIFY(!view.cameraControls()->mirrorButton()->hasFocus());
    QVERIFY(!view.quitButton()->hasFocus());

    // Tab walks the panel from top to bottom (hidden controls skipped).
    view.cameraControls()->picker()->setFocus();
    QStringList order;
    for (int i = 0; i < 8; ++i) {
        // Focus moves with each Tab, so the receiver is looked up afresh every time round.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        // A control without an accessible name is listed by its class. The two GlassButton entries
        // are therefore edit, before settings, and quit, after it.
        order << (focused->accessibleName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className())
                                                      : focused->accessibleName());
    }
    QCOMPARE(order,
             (QStringList{QStringLiteral("Mirroring on \u2013 click to turn off"),
                          QStringLiteral("Replay the live template's fade-in"), QStringLiteral("A"),
                          QStringLiteral("B"), QStringLiteral("No Overlay"), QStringLiteral("quorvel::GlassButton"),
                          QStringLiteral("Settings \u2013 camera, shortcuts, virtual camera setup"),
                          QStringLiteral("quorvel::GlassButton")}));
}

void TestMenuPanel::escapeClosesTheWindow()
{
    Panel panel;
    panel.rig.started();
    QWidget host;
    PanelEnvironment none;
    auto *view = new MenuContentView(panel.model(), none, &host);
    host.show();
    QCOMPARE(panel.model().previewDemand(), 1);
    // The key goes to the view, but the window that has to close is its host. Hiding the host then
    // ends the view's share of the preview.
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!host.isVisible());
    QCOMPARE(panel.model().previewDemand(), 0);
}

void TestMenuPanel::heightFollowsTheContent()
{
    Panel panel;
    // A published camera keeps the extension row away and an open question keeps the access row
    // away, so the height measured below is that of the panel without either.
    panel.rig.publishDevice(4, 0);
    panel.rig.fakes.cameraAuthorization.current = CameraAuthorizationStatus::notDetermined;
    MenuContentView &view = panel.make();
    QCOMPARE(view.width(), 390);
    // The view already has its proper size before it is shown, and its hint agrees with it.
    QCOMPARE(view.sizeHint(), QSize(390, view.height()));
    view.show();
    const int plain = view.height();
    QVERIFY(view.extensionRow()->isHidden());

    // A section coming in takes its height and the spacing, and no more.
    // The answer to the start-up's question arrives.
    panel.rig.fakes.cameraAuthorization.answer(CameraAuthorizationStatus::denied);
    panel.rig.advance(0);
    // The row's arrival changes the layout, which has to finish before the heights are read.
    settle();
    QVERIFY(!view.cameraAccessRow()->isHidden());
    const QMargins room = view.cameraAccessRow()->contentsMargins();
    // The row's own top and bottom margins do not add to the panel, and 12 is the gap between
    // sections. A row 60 high with margins of 4 and 4, for example, would add 60 - 4 - 4 + 12 =
    // 64.
    QCOMPARE(view.height(), plain + view.cameraAccessRow()->height() - room.top() - room.bottom() + 12);
}

// Supplies main() with the QApplication that the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestMenuPanel)
#include "tst_menupanel.moc"
