/*
 * Sets up a real AppModel on fake services and drives it into the state that a settings screenshot
 * needs. The order matters: the fakes are prepared first, the model is built and started on them,
 * the shortcuts are set, and then the fakes answer the requests the model has made. The model thus
 * reaches its state through its own code and not by having it written in.
 */
#include "Quorvel/menubar/settings/screenshots/SettingsScene.h"

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/model/LibraryEntry.h"
#include "platform/hotkeys/HotkeySession.h"

#include <QCoreApplication>

namespace quorvel {

namespace {

// Named because the camera list and the stored selection must use the same id.
const QString deskCamera = QStringLiteral("usb-Desk_Camera-video-index0");
const QString roomCamera = QStringLiteral("usb-Room_Camera-video-index0");
// Ctrl+Alt+0, Ctrl+Alt+→, Ctrl+Alt+← in the stored form (⌘ = Ctrl, ⌥ = Alt).
const Hotkey clearKeys{29, 0x100 | 0x800, QStringLiteral("\u2325\u23180")};
const Hotkey nextKeys{124, 0x100 | 0x800, QStringLiteral("\u2325\u2318\u2192")};
const Hotkey previousKeys{123, 0x100 | 0x800, QStringLiteral("\u2325\u2318\u2190")};

} // namespace

SettingsScene::SettingsScene(const Options &options)
{
    using Kind = ExtensionStatus::Kind;
    fakes.camera.cameras = {{deskCamera, QStringLiteral("Desk Camera (HD Pro Webcam C920)")},
                            {roomCamera, QStringLiteral("Room Camera")}};
    // The same build number as the installed copy in answerProperties, so the two agree in the
    // report.
    fakes.useExtensionBundle(QStringLiteral("7"));
    fakes.settings.setInteger(AppSettingsKeys::templateLibraryVersion, LibraryEntry::currentVersion);
    fakes.settings.setString(AppSettingsKeys::selectedCameraID, deskCamera);
    // A wrong location needs a path outside the prefix to go with it, even when outsidePrefix is
    // not set.
    if (options.outsidePrefix || options.extension == Kind::wrongLocation)
        fakes.location.programPath = QStringLiteral("/home/ada/Downloads/quorvel-build-2026-12-17/release/bin/"
                                                    "quorvel");
    const bool installed = options.extension == Kind::installed;
    if (installed) {
        // Present before the model starts, so start finds the camera there; no activation answer
        // is given for this state later.
        fakes.sink.device = 1;
        fakes.sink.count = 0;
        if (options.reach)
            fakes.sink.bridges = testing::bridgeState(*options.reach);
    }
    // Refused from the first registration on, unlike refusedLater, which is filled after the
    // shortcuts are set.
    if (options.failedHotkeys) {
        // Another program holds two of the three.
        fakes.hotkeys.refused = {{clearKeys.keyCode, clearKeys.modifiers}, {nextKeys.keyCode, nextKeys.modifiers}};
    }
    // These two reasons must be in place before the model is built, as the desktop lacks support
    // from the start.
    if (options.shortcutDesktop == ShortcutDesktop::noPortal)
        fakes.hotkeys.reason = HotkeySession::waylandReason();
    if (options.shortcutDesktop == ShortcutDesktop::plasma5)
        fakes.hotkeys.reason = HotkeySession::plasma5Reason();

    model = std::make_unique<AppModel>(fakes.services());
    // Before the start-up has looked at the extension nothing is known.
    if (options.extension != Kind::unknown)
        model->start();
    else
        model->refreshCameras();
    model->setClearHotkey(clearKeys);
    model->setNextHotkey(nextKeys);
    model->setPreviousHotkey(previousKeys);
    // After the three setters, so that the report is about shortcuts already handed over.
    answerShortcuts(options.shortcutDesktop);
    if (options.extension == Kind::unknown)
        return;
    model->cameraFormatChosen(QStringLiteral("1280\u00D7720, video-effect-free mode"), false);
    // Delivers queued events first, so work the model has posted is done before the fakes answer.
    QCoreApplication::sendPostedEvents();
    if (!installed)
        fakes.answerActivationAs(options.extension);
    if (options.systemReport)
        answerProperties();
}

SettingsScene::~SettingsScene()
{
    // Before the fakes it holds.
    model.reset();
}

void SettingsScene::answerShortcuts(ShortcutDesktop desktop)
{
    auto &hotkeys = fakes.hotkeys;
    switch (desktop) {
    // Nothing to report later: these desktops are fully described by what was set before the model
    // was built.
    case ShortcutDesktop::x11:
    case ShortcutDesktop::noPortal:
    case ShortcutDesktop::plasma5:
        return;
    case ShortcutDesktop::portal:
        // The user gave "No overlay" other keys; the desktop bound none to
        // "Previous template".
        hotkeys.triggers.insert({clearKeys.keyCode, clearKeys.modifiers}, QStringLiteral("Meta+Shift+X"));
        hotkeys.refusedLater.insert({previousKeys.keyCode, previousKeys.modifiers});
        break;
    // Support is lost after it had worked, so the reason is set late and all three shortcuts fail
    // together.
    case ShortcutDesktop::portalGone:
        hotkeys.reason = HotkeySession::portalGoneReason();
        for (const Hotkey &hotkey : {clearKeys, nextKeys, previousKeys})
            hotkeys.refusedLater.insert({hotkey.keyCode, hotkey.modifiers});
        break;
    }
    // Tells the model about the changes; filling the sets above only alters the fake.
    hotkeys.reportBindings();
}

void SettingsScene::answerProperties()
{
    using Kind = ExtensionStatus::Kind;
    auto &service = fakes.systemExtensions;
    const auto request = service.last(SystemExtensionRequestKind::properties);
    // Without a properties request there is no id to answer, and the report stays absent.
    if (!request)
        return;
    QList<SystemExtensionProperties> copies;
    const Kind kind = model->extensionManager().status().kind();
    // Just these states have a copy on the system. For others, such as failed, the list stays
    // empty and is still sent, which reports that no copy was found.
    if (kind == Kind::installed || kind == Kind::needsApproval || kind == Kind::rebootRequired) {
        SystemExtensionProperties copy;
        copy.bundleVersion = QStringLiteral("7");
        // At most one flag is true, as each is tied to a different state: needsApproval gives a
        // copy that is not enabled, awaits approval and is not uninstalling.
        copy.isEnabled = kind == Kind::installed;
        copy.isAwaitingUserApproval = kind == Kind::needsApproval;
        copy.isUninstalling = kind == Kind::rebootRequired;
        copies << copy;
    }
    service.foundProperties(request->request.id, copies);
}

} // namespace quorvel
