/*
 * Turns one extension status, plus a few facts around it, into a plain value that the section can
 * draw. The fields that hold for every state are filled first, then the switch adds symbol,
 * spinner and buttons and, for the installed state, replaces the title and detail. Nothing is kept
 * between calls, so equal inputs in the same language give equal content.
 */
#include "Quorvel/menubar/settings/VirtualCameraContent.h"

#include "Quorvel/app/CameraReach.h"
#include "Quorvel/app/OutputControl.h"
#include "Quorvel/menubar/settings/SettingsTexts.h"

namespace quorvel {

namespace {

// Pairs an action with its standard texts. Uninstall is the one action marked destructive; the
// caller decides about prominence, as that depends on the state.
VirtualCameraButton button(VirtualCameraAction action, bool prominent = false)
{
    namespace T = SettingsTexts;
    switch (action) {
    case VirtualCameraAction::install:
        return {action, T::installVirtualCamera(), T::installVirtualCameraHelp(), prominent, false};
    case VirtualCameraAction::uninstall:
        return {action, T::uninstall(), T::uninstallHelp(), prominent, true};
    case VirtualCameraAction::showInFileManager:
        return {action, T::showInFileManager(), T::showInFileManagerHelp(), prominent, false};
    case VirtualCameraAction::quit:
        return {action, T::quitApp(), T::quitAppHelp(), prominent, false};
    }
    // The switch covers every action, so this is reached only by a value outside the enum.
    return {};
}

// Install under the names it has in the states that offer it again.
VirtualCameraButton tryAgain(bool prominent)
{
    return {VirtualCameraAction::install, SettingsTexts::tryAgain(), SettingsTexts::tryAgainHelp(), prominent, false};
}

// The same action as install, told apart by its title alone. That is why the section matches
// buttons by title and not by action.
VirtualCameraButton reinstall()
{
    return {VirtualCameraAction::install, SettingsTexts::reinstall(), SettingsTexts::reinstallHelp(), false, false};
}

const QString warning = QStringLiteral("exclamationmark.triangle.fill");

} // namespace

VirtualCameraContent virtualCameraContent(const ExtensionStatus &status, const std::optional<QString> &systemInfo,
                                          const std::optional<QString> &bundledBuild, bool inApplications,
                                          const std::optional<vcam::BridgeState> &bridges)
{
    using Kind = ExtensionStatus::Kind;
    using Action = VirtualCameraAction;
    // The defaults stand for whatever a state leaves unset: no spinner, no symbol, no buttons, no
    // reach.
    VirtualCameraContent content;
    // The titles are the status line's words for the same states, so the
    // panel and this window never disagree; only the installed state has a
    // title of its own, as its status line is the connection's.
    content.title = OutputControl::statusText(status, false, std::nullopt);
    content.detail = status.detail();
    content.systemReports = SettingsTexts::systemReports(systemInfo, bundledBuild);
    content.showsRunningFrom = !inApplications;

    switch (status.kind()) {
    case Kind::unknown:
        content.showsSpinner = true;
        content.buttons = {button(Action::install, true)};
        break;
    case Kind::notInstalled:
        content.symbol = warning;
        content.symbolRole = UiColorRole::orange;
        content.buttons = {button(Action::install, true)};
        break;
    case Kind::installing:
        // No buttons here, so the section offers no second request while one is running.
        content.showsSpinner = true;
        break;
    case Kind::needsApproval:
        content.symbol = QStringLiteral("hand.raised.circle.fill");
        content.symbolRole = UiColorRole::orange;
        content.buttons = {tryAgain(false)};
        break;
    case Kind::installed:
        content.symbol = QStringLiteral("checkmark.circle.fill");
        content.symbolRole = UiColorRole::green;
        content.title = SettingsTexts::extensionReady();
        content.detail.clear();
        content.detailIsConnection = true;
        content.buttons = {reinstall(), button(Action::uninstall)};
        // Without a report on the bridges, the ready state stands and reach stays empty.
        if (!bridges)
            break;
        content.reach = CameraReach::details(*bridges);
        // Installed and running, yet no call application can open it: no
        // "ready" for a camera only our own reader sees.
        if (!CameraReach::reachesAny(*bridges)) {
            // Replaces the ready look set above. The detail was already cleared, so with
            // detailIsConnection off the section hides that line and the reach text does the
            // explaining. Reinstall and uninstall stay on offer.
            content.symbol = warning;
            content.symbolRole = UiColorRole::orange;
            content.title = SettingsTexts::cameraUnseen();
            content.detailIsConnection = false;
        }
        break;
    case Kind::rebootRequired:
        // Only a restart helps in this state, so there is no button.
        content.symbol = QStringLiteral("arrow.clockwise.circle.fill");
        content.symbolRole = UiColorRole::blue;
        break;
    case Kind::wrongLocation:
        content.symbol = warning;
        content.symbolRole = UiColorRole::orange;
        content.buttons = {button(Action::showInFileManager, true), button(Action::quit)};
        break;
    case Kind::failed:
        content.symbol = warning;
        content.symbolRole = UiColorRole::orange;
        content.buttons = {tryAgain(true)};
        break;
    }
    return content;
}

} // namespace quorvel
