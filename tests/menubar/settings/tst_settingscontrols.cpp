#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/HotkeyRecorder.h"
#include "Quorvel/controls/QuorvelStyle.h"
#include "Quorvel/menubar/CameraPicker.h"
#include "Quorvel/menubar/settings/CameraSection.h"
#include "Quorvel/menubar/settings/SettingsToggle.h"
#include "Quorvel/menubar/settings/SettingsView.h"
#include "Quorvel/menubar/settings/ShortcutsSection.h"
#include "Quorvel/menubar/settings/WarningLabel.h"
#include "platform/hotkeys/HotkeySession.h"
#include "tests/app/AppModelRig.h"
#include "tools/fakes/HotkeyKeyPresses.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::testing;

// The settings window's controls on the application model over fakes: the
// Camera section writing and following the model, and the shortcut recorders
// and the login switch.
class TestSettingsControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pickerShowsNoSelectionForUnknownCamera();
    void pickerWritesChoice();
    void cameraModeRowFollowsTheNote();
    void videoEffectsNoteAndButton();
    void noEffectsPanelNoEffectsButton();
    void switchesAndModeWriteTheModel();
    void modelChangesShowInControls();
    void wheelOverPopUpScrollsTheForm();

    void recordersBindTheirRows();
    void recorderAppliesTheRowsConflictRule();
    void failureWarningFollowsRegistration();
    void unavailableSessionSaysWhy();
    void desktopAnswersShowInTheSection_data();
    void desktopAnswersShowInTheSection();
    void loginToggleWritesTheModel();
};

void TestSettingsControls::initTestCase()
{
    // As the application runs: its style guards the pop-ups against the wheel.
    QApplication::setStyle(new QuorvelStyle);
}

void TestSettingsControls::pickerShowsNoSelectionForUnknownCamera()
{
    for (const QString &stored : {QStringLiteral("usb-Gone-video-index0"), QString()}) {
        AppModelRig rig;
        rig.fakes.camera.cameras.clear();
        if (!stored.isEmpty())
            rig.fakes.settings.setString(AppSettingsKeys::selectedCameraID, stored);
        AppModel &model = rig.started();
        QCOMPARE(model.selectedCameraID(), stored);
        rig.fakes.camera.cameras = {{deskCamera, QStringLiteral("Desk Camera")}};
        QSignalSpy writes(&model, &AppModel::selectedCameraIDChanged);
        SettingsView view(model);
        view.show();
        CameraPicker *picker = view.cameraSection()->cameraPicker();
        QCOMPARE(picker->count(), 2); // no camera is listed yet: a divider, "No camera"
        QCOMPARE(picker->itemText(1), QStringLiteral("No camera (overlay only)"));
        // An unplugged camera shows no selection; on a fresh install, with
        // nothing chosen, the overlays are on black as "No camera" says.
        QCOMPARE(picker->currentIndex(), stored.isEmpty() ? 1 : -1);
        // A camera plugged in while shown: listed, still not selected.
        if (!stored.isEmpty()) {
            model.refreshCameras();
            QCOMPARE(picker->count(), 3);
            QCOMPARE(picker->itemText(0), QStringLiteral("Desk Camera"));
            QCOMPARE(picker->currentIndex(), -1);
            QCOMPARE(writes.count(), 0);
        }
        view.hide();
        QCOMPARE(model.selectedCameraID(), stored);
        if (!stored.isEmpty()) {
            QCOMPARE(writes.count(), 0);
            QCOMPARE(rig.fakes.settings.string(AppSettingsKeys::selectedCameraID), std::optional<QString>(stored));
        }
    }
}

void TestSettingsControls::pickerWritesChoice()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    SettingsView view(model);
    CameraPicker *picker = view.cameraSection()->cameraPicker();
    QCOMPARE(picker->currentIndex(), 0);
    QCOMPARE(model.selectedCameraID(), deskCamera);

    const int none = picker->count() - 1;
    picker->setCurrentIndex(none);
    emit picker->activated(none);
    QCOMPARE(model.selectedCameraID(), QStringLiteral("__none__"));
    QCOMPARE(rig.fakes.settings.string(AppSettingsKeys::selectedCameraID),
             std::optional<QString>(QStringLiteral("__none__")));
    QCOMPARE(picker->currentIndex(), none);

    picker->setCurrentIndex(1);
    emit picker->activated(1);
    QCOMPARE(model.selectedCameraID(), roomCamera);
}

void TestSettingsControls::cameraModeRowFollowsTheNote()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    SettingsView view(model);
    view.show();
    CameraSection *camera = view.cameraSection();
    QVERIFY(!camera->showsCameraModeRow());
    QVERIFY(!camera->cameraModeLabel()->isVisible());

    const QString free = QStringLiteral("1280\u00D7720, video-effect-free mode");
    rig.fakes.camera.reportFormat(free, false);
    AppModelRig::runMainLoopHops();
    QVERIFY(camera->showsCameraModeRow());
    QVERIFY(camera->cameraModeLabel()->isVisible());
    QCOMPARE(camera->cameraModeLabel()->text(), free);
    const UiPalette &palette = UiColors::of(camera);
    QCOMPARE(camera->cameraModeLabel()->color(), palette.secondaryLabel);

    const QString standard = QStringLiteral("1920\u00D71080, standard mode");
    rig.fakes.camera.reportFormat(standard, true);
    AppModelRig::runMainLoopHops();
    QCOMPARE(camera->cameraModeLabel()->text(), standard);
    QCOMPARE(camera->cameraModeLabel()->color(), palette.orange);
    view.hide();
}

void TestSettingsControls::videoEffectsNoteAndButton()
{
    AppModelRig rig;
    rig.fakes.camera.effects = {true, true, false};
    rig.fakes.camera.running = true;
    rig.fakes.camera.effectsPanel = true;
    AppModel &model = rig.started();
    SettingsView view(model);
    view.show();
    CameraSection *camera = view.cameraSection();
    QVERIFY(camera->videoEffectsNoteLabel()->isHidden());
    QVERIFY(camera->videoEffectsButton()->isVisible());

    // Effects are reported only from a camera mode that allows them.
    rig.fakes.camera.reportFormat(QStringLiteral("1920\u00D71080, standard mode"), true);
    AppModelRig::runMainLoopHops();
    rig.advance(AppModel::pollInterval);
    QVERIFY(camera->videoEffectsNoteLabel()->isVisible());
    QCOMPARE(camera->videoEffectsNoteLabel()->text(),
             QStringLiteral("Portrait, Studio Light are on for Quorvel's camera"));
    QCOMPARE(camera->videoEffectsNoteLabel()->color(), UiColors::of(camera).orange);

    rig.fakes.camera.effects = {};
    rig.advance(AppModel::pollInterval);
    QVERIFY(camera->videoEffectsNoteLabel()->isHidden());

    QTest::mouseClick(camera->videoEffectsButton(), Qt::LeftButton);
    rig.advance(1);
    QCOMPARE(rig.fakes.camera.panelOpenings, 1);
    view.hide();
}

void TestSettingsControls::noEffectsPanelNoEffectsButton()
{
    // As on Linux: the button would open nothing, and the directions to the
    // panel would lead nowhere.
    AppModelRig rig;
    rig.fakes.camera.running = true;
    AppModel &model = rig.started();
    SettingsView view(model);
    view.show();
    CameraSection *camera = view.cameraSection();
    QVERIFY(!camera->videoEffectsButton()->isVisible());
    // A switch that changes nothing is not shown either.
    QVERIFY(!camera->blockToggle()->isVisible());
    QVERIFY(camera->mirrorToggle()->isVisible());
    for (const ElidedLabel *label : camera->findChildren<ElidedLabel *>())
        QVERIFY2(!label->isVisible() || !label->text().contains(QStringLiteral("Video Effects")),
                 qPrintable(label->text()));
    view.hide();
}

void TestSettingsControls::switchesAndModeWriteTheModel()
{
    AppModelRig rig;
    rig.fakes.camera.effectsPanel = true;
    AppModel &model = rig.started();
    SettingsView view(model);
    view.show();
    CameraSection *camera = view.cameraSection();

    QVERIFY(camera->blockToggle()->isChecked());
    QTest::mouseClick(camera->blockToggle(), Qt::LeftButton);
    QCOMPARE(model.blockVideoEffects(), false);
    QCOMPARE(rig.fakes.settings.boolean(AppSettingsKeys::blockVideoEffects), std::optional<bool>(false));
    QCOMPARE(rig.fakes.camera.avoidVideoEffects, false);

    QVERIFY(!camera->mirrorToggle()->isChecked());
    camera->mirrorToggle()->setFocus();
    QTest::keyClick(camera->mirrorToggle(), Qt::Key_Space);
    QCOMPARE(model.mirrorCamera(), true);
    QCOMPARE(rig.fakes.settings.boolean(AppSettingsKeys::mirrorCamera), std::optional<bool>(true));
    QCOMPARE(rig.fakes.log.matching(QStringLiteral("pipeline.setMirror")).last(),
             QStringLiteral("pipeline.setMirror true"));

    QComboBox *mode = camera->cameraModePicker();
    QCOMPARE(mode->count(), 2);
    QCOMPARE(mode->itemText(0), QStringLiteral("Only while a call app is using Quorvel"));
    QCOMPARE(mode->itemText(1), QStringLiteral("Always on"));
    QCOMPARE(mode->currentIndex(), 0);
    mode->setCurrentIndex(1);
    emit mode->activated(1);
    QCOMPARE(model.cameraMode(), AppModel::CameraMode::alwaysOn);
    QCOMPARE(rig.fakes.settings.string(AppSettingsKeys::cameraMode),
             std::optional<QString>(QStringLiteral("alwaysOn")));
    mode->setCurrentIndex(0);
    emit mode->activated(0);
    QCOMPARE(rig.fakes.settings.string(AppSettingsKeys::cameraMode),
             std::optional<QString>(QStringLiteral("automatic")));
    view.hide();
}

void TestSettingsControls::modelChangesShowInControls()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    SettingsView view(model);
    CameraSection *camera = view.cameraSection();
    QSignalSpy modes(&model, &AppModel::cameraModeChanged);
    model.setMirrorCamera(true);
    model.setBlockVideoEffects(false);
    model.setCameraMode(AppModel::CameraMode::alwaysOn);
    model.setSelectedCameraID(roomCamera);
    model.setLaunchAtLogin(true);
    QVERIFY(camera->mirrorToggle()->isChecked());
    QVERIFY(!camera->blockToggle()->isChecked());
    QCOMPARE(camera->cameraModePicker()->currentIndex(), 1);
    QCOMPARE(camera->cameraPicker()->currentIndex(), 1);
    QVERIFY(view.loginToggle()->isChecked());
    // Showing the values wrote nothing back.
    QCOMPARE(modes.count(), 1);
}

void TestSettingsControls::wheelOverPopUpScrollsTheForm()
{
    AppModelRig rig;
    AppModel &model = rig.started();
    SettingsView view(model);
    view.show();
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    for (QComboBox *box :
         {static_cast<QComboBox *>(view.cameraSection()->cameraPicker()), view.cameraSection()->cameraModePicker()}) {
        bar->setValue(0);
        const int index = box->currentIndex();
        QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(box, &wheel);
        QCOMPARE(box->currentIndex(), index);
        QVERIFY(bar->value() > 0);
    }
    QCOMPARE(model.cameraMode(), AppModel::CameraMode::automatic);
    QCOMPARE(model.selectedCameraID(), deskCamera);
    view.hide();
}

void TestSettingsControls::recordersBindTheirRows()
{
    using Row = ShortcutSettings::Row;
    AppModelRig rig;
    AppModel &model = rig.started();
    SettingsView view(model);
    view.show();
    ShortcutsSection *shortcuts = view.shortcutsSection();
    struct Case {
        Row row;
        std::uint32_t code;
        int key;
        QString display;
    };
    // Ctrl+Alt+0, Ctrl+Alt+1, Ctrl+Alt+2 in the stored form (⌘ = Ctrl, ⌥ = Alt).
    const QList<Case> cases{{Row::clear, 29, Qt::Key_0, QStringLiteral("\u2325\u23180")},
                            {Row::next, 18, Qt::Key_1, QStringLiteral("\u2325\u23181")},
                            {Row::previous, 19, Qt::Key_2, QStringLiteral("\u2325\u23182")}};
    for (const Case &c : cases) {
        HotkeyRecorder *recorder = shortcuts->recorder(c.row);
        QVERIFY(recorder);
        QVERIFY(!recorder->isRecording());
        QCOMPARE(recorder->hotkey(), std::optional<Hotkey>());
        recorder->setBeep([] {});
        recorder->startRecording();
        const auto press = keyPressAt(c.code, c.key, Qt::ControlModifier | Qt::AltModifier);
        QApplication::sendEvent(&view, press.get());
        QVERIFY(!recorder->isRecording());
        const Hotkey expected{c.code, 0x900, c.display};
        QCOMPARE(ShortcutSettings::value(model, c.row), std::optional<Hotkey>(expected));
        QCOMPARE(recorder->hotkey(), std::optional<Hotkey>(expected));
    }
    QCOMPARE(model.clearHotkey()->keyCode, 29u);
    QCOMPARE(model.nextHotkey()->keyCode, 18u);
    QCOMPARE(model.previousHotkey()->keyCode, 19u);
    // Registered again after each recording.
    QCOMPARE(model.hotkeyCenter().isSuspended(), false);
    QCOMPARE(rig.fakes.hotkeys.grabs.size(), 3);

    // The model's value shows in its row; removing it too.
    model.setNextHotkey(std::nullopt);
    QCOMPARE(shortcuts->recorder(Row::next)->hotkey(), std::optional<Hotkey>());
    shortcuts->recorder(Row::previous)->clear();
    QCOMPARE(model.previousHotkey(), std::optional<Hotkey>());

    // One recorder records at a time.
    shortcuts->recorder(Row::clear)->startRecording();
    shortcuts->recorder(Row::next)->startRecording();
    QVERIFY(!shortcuts->recorder(Row::clear)->isRecording());
    QVERIFY(shortcuts->recorder(Row::next)->isRecording());
    shortcuts->recorder(Row::next)->stopRecording();
    view.hide();
}

void TestSettingsControls::recorderAppliesTheRowsConflictRule()
{
    using Row = ShortcutSettings::Row;
    AppModelRig rig;
    const Hotkey ctrlAlt0{29, 0x900, QStringLiteral("\u2325\u23180")};
    const Hotkey ctrlAlt1{18, 0x900, QStringLiteral("\u2325\u23181")};
    Template lower = named(QStringLiteral("Lower Third"));
    lower.hotkey = ctrlAlt1;
    AppModel &model = rig.startedWith({lower});
    model.setClearHotkey(ctrlAlt0);
    SettingsView view(model);
    view.show();
    ShortcutsSection *shortcuts = view.shortcutsSection();
    int beeps = 0;
    for (Row row : {Row::clear, Row::next, Row::previous})
        shortcuts->recorder(row)->setBeep([&beeps] { ++beeps; });
    const auto press = [&](std::uint32_t code, int key) {
        const auto event = keyPressAt(code, key, Qt::ControlModifier | Qt::AltModifier);
        QApplication::sendEvent(&view, event.get());
    };

    // The clear shortcut pressed in "Next template": refused with its name.
    HotkeyRecorder *next = shortcuts->recorder(Row::next);
    next->startRecording();
    press(29, Qt::Key_0);
    QCOMPARE(beeps, 1);
    QVERIFY(next->message().has_value());
    QVERIFY(next->message()->contains(QStringLiteral("\u201CNo Overlay\u201D")));
    QCOMPARE(model.nextHotkey(), std::optional<Hotkey>());

    // A template's: refused with the template's name.
    next->startRecording();
    press(18, Qt::Key_1);
    QCOMPARE(beeps, 2);
    QVERIFY(next->message()->contains(QStringLiteral("\u201CLower Third\u201D")));
    QCOMPARE(model.nextHotkey(), std::optional<Hotkey>());

    // The row's own shortcut again: accepted, unchanged.
    HotkeyRecorder *clear = shortcuts->recorder(Row::clear);
    clear->startRecording();
    press(29, Qt::Key_0);
    QCOMPARE(beeps, 2);
    QVERIFY(!clear->message().has_value());
    QVERIFY(model.clearHotkey()->sameKeys(ctrlAlt0));
    view.hide();
}

void TestSettingsControls::failureWarningFollowsRegistration()
{
    AppModelRig rig;
    const Hotkey taken{29, 0x900, QStringLiteral("\u2325\u23180")};
    const Hotkey free{96, 0, QStringLiteral("F5")};
    rig.fakes.hotkeys.refused = {{taken.keyCode, taken.modifiers}};
    AppModel &model = rig.started();
    SettingsView view(model);
    view.show();
    ShortcutsSection *shortcuts = view.shortcutsSection();
    QVERIFY(!shortcuts->showsFailureWarning());
    QVERIFY(!shortcuts->showsUnavailableReason());

    model.setClearHotkey(taken);
    QVERIFY(shortcuts->showsFailureWarning());
    QVERIFY(shortcuts->failureWarning()->isVisible());
    QCOMPARE(shortcuts->failureWarning()->text(),
             QStringLiteral("Couldn't register Ctrl+Alt+0 \u2013 another app may be using it."));
    model.setNextHotkey(taken);
    QCOMPARE(shortcuts->failureWarning()->text(),
             QStringLiteral("Couldn't register Ctrl+Alt+0, Ctrl+Alt+0 \u2013 another app may be using them."));
    model.setClearHotkey(free);
    model.setNextHotkey(std::nullopt);
    QVERIFY(!shortcuts->showsFailureWarning());
    QVERIFY(shortcuts->failureWarning()->isHidden());
    view.hide();
}

void TestSettingsControls::unavailableSessionSaysWhy()
{
    AppModelRig rig;
    rig.fakes.hotkeys.reason = QStringLiteral("Global shortcuts need an X11 session; Quorvel is running without a "
                                              "display.");
    AppModel &model = rig.started();
    SettingsView view(model);
    view.show();
    QVERIFY(view.shortcutsSection()->showsUnavailableReason());
    QCOMPARE(view.shortcutsSection()->unavailableReason()->text(), rig.fakes.hotkeys.reason);
    view.hide();
}

void TestSettingsControls::desktopAnswersShowInTheSection_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("warning");
    // The rows: No overlay Ctrl+Alt+0, Next template Ctrl+Alt+Right, Previous
    // template Ctrl+Alt+Left.
    const QStringList stored{"Ctrl+Alt+0", "Ctrl+Alt+Right", "Ctrl+Alt+Left"};
    QTest::newRow("bound as preferred") << "bound" << QString() << stored << QString();
    QTest::newRow("other keys of the desktop's choosing")
        << "changed" << QString() << QStringList{"Meta+Shift+X", "Ctrl+Alt+Right", "Ctrl+Alt+Left"} << QString();
    QTest::newRow("a trigger refused") << "refused" << QString() << stored
                                       << QStringLiteral(
                                              "Couldn't register Ctrl+Alt+Right \u2013 another app may be using it.");
    QTest::newRow("the portal stopped")
        << "gone" << HotkeySession::portalGoneReason() << stored
        << QStringLiteral("Couldn't register Ctrl+Alt+0, Ctrl+Alt+Right, Ctrl+Alt+Left \u2013 another app may be "
                          "using them.");
    QTest::newRow("KDE Plasma 5")
        << "none" << HotkeySession::plasma5Reason() << stored
        << QStringLiteral("Couldn't register Ctrl+Alt+0, Ctrl+Alt+Right, Ctrl+Alt+Left \u2013 another app may be "
                          "using them.");
    QTest::newRow("no portal (GNOME)")
        << "none" << HotkeySession::waylandReason() << stored
        << QStringLiteral("Couldn't register Ctrl+Alt+0, Ctrl+Alt+Right, Ctrl+Alt+Left \u2013 another app may be "
                          "using them.");
}

void TestSettingsControls::desktopAnswersShowInTheSection()
{
    using Row = ShortcutSettings::Row;
    QFETCH(QString, answer);
    QFETCH(QString, reason);
    QFETCH(QStringList, rows);
    QFETCH(QString, warning);
    AppModelRig rig;
    FakeHotkeyBackend &desktop = rig.fakes.hotkeys;
    if (answer == QLatin1String("none"))
        desktop.reason = reason;
    AppModel &model = rig.started();
    const Hotkey clear{29, 0x900, QStringLiteral("\u2325\u23180")};
    const Hotkey next{124, 0x900, QStringLiteral("\u2325\u2318\u2192")};
    const Hotkey previous{123, 0x900, QStringLiteral("\u2325\u2318\u2190")};
    model.setClearHotkey(clear);
    model.setNextHotkey(next);
    model.setPreviousHotkey(previous);
    SettingsView view(model);
    view.show();
    ShortcutsSection *shortcuts = view.shortcutsSection();

    // The desktop answers after the registration.
    if (answer == QLatin1String("changed"))
        desktop.triggers.insert({clear.keyCode, clear.modifiers}, QStringLiteral("Meta+Shift+X"));
    if (answer == QLatin1String("refused"))
        desktop.refusedLater.insert({next.keyCode, next.modifiers});
    if (answer == QLatin1String("gone")) {
        desktop.reason = reason;
        for (const Hotkey &hotkey : {clear, next, previous})
            desktop.refusedLater.insert({hotkey.keyCode, hotkey.modifiers});
    }
    desktop.reportBindings();

    QCOMPARE(shortcuts->showsUnavailableReason(), !reason.isEmpty());
    QCOMPARE(shortcuts->unavailableReason()->text(), reason);
    const QList<Row> order{Row::clear, Row::next, Row::previous};
    for (qsizetype i = 0; i < order.size(); ++i)
        QCOMPARE(shortcuts->recorder(order[i])->mainButton()->text(), rows[i]);
    QCOMPARE(shortcuts->showsFailureWarning(), !warning.isEmpty());
    if (!warning.isEmpty())
        QCOMPARE(shortcuts->failureWarning()->text(), warning);
    view.hide();
}

void TestSettingsControls::loginToggleWritesTheModel()
{
    AppModelRig rig;
    rig.fakes.settings.setBoolean(AppSettingsKeys::launchAtLoginDefaultApplied, true);
    AppModel &model = rig.started();
    SettingsView view(model);
    view.show();
    SettingsToggle *login = view.loginToggle();
    QCOMPARE(login->text(), QStringLiteral("Open Quorvel at login"));
    QVERIFY(!login->isChecked());
    rig.fakes.log.clear();
    QTest::mouseClick(login, Qt::LeftButton);
    QVERIFY(model.launchAtLogin());
    QVERIFY(login->isChecked());
    QCOMPARE(rig.fakes.log.count(QStringLiteral("loginItem.register")), 1);
    QTest::mouseClick(login, Qt::LeftButton);
    QVERIFY(!model.launchAtLogin());
    QCOMPARE(rig.fakes.log.count(QStringLiteral("loginItem.unregister")), 1);
    view.hide();
}

QTEST_MAIN(TestSettingsControls)
#include "tst_settingscontrols.moc"
