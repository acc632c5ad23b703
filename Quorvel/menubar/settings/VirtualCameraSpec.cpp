/*
 * Maps an extension status to a VirtualCameraSpec: title, detail, symbol or spinner, and the
 * buttons on offer. Common fields are set first and the switch then fills in or replaces what the
 * state needs. It takes no account of which programs can reach the camera, so an installed
 * extension is always described as ready.
 */
#include "Quorvel/menubar/settings/VirtualCameraSpec.h"

#include "Quorvel/app/AppModel.h"
#include "Quorvel/menubar/settings/SettingsTexts.h"

namespace quorvel {

namespace {

// Standard texts for an action. Only uninstall comes out as destructive, and prominence is left to
// the caller.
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
    // Reached only by a value outside the enum, as each action returns above.
    return {};
}

// Install under the names it has in the states that offer it again.
VirtualCameraButton tryAgain(bool prominent)
{
    return {VirtualCameraAction::install, SettingsTexts::tryAgain(), SettingsTexts::tryAgainHelp(), prominent, false};
}

// Runs install under another title; never prominent, since the extension already works when this
// is offered.
VirtualCameraButton reinstall()
{
    return {VirtualCameraAction::install, SettingsTexts::reinstall(), SettingsTexts::reinstallHelp(), false, false};
}

const QString warning = QStringLiteral("exclamationmark.triangle.fill");

} // namespace

VirtualCameraSpec virtualCameraSpec(const ExtensionStatus &status, const std::optional<QString> &systemInfo,
                                    const std::optional<QString> &bundledBuild, bool inApplications)
{
    using Kind = ExtensionStatus::Kind;
    using Action = VirtualCameraAction;
    // States that set no symbol or buttons below keep the defaults of the type.
    VirtualCameraSpec spec;
    // The titles are the status line's words for the same states, so the
    // panel and this window never disagree; only the installed state has a
    // title of its own, as its status line is the connection's.
    spec.title = AppModel::statusText(status, false, std::nullopt);
    spec.detail = status.detail();
    spec.systemReports = SettingsTexts::systemReports(systemInfo, bundledBuild);
    // Independent of the state, so a copy run from elsewhere shows its path even when the
    // extension is installed.
    spec.showsRunningFrom = !inApplications;

    switch (status.kind()) {
    case Kind::unknown:
        // Nothing is known yet, but install is already offered beside the spinner.
        spec.showsSpinner = true;
        spec.buttons = {button(Action::install, true)};
        break;
    case Kind::notInstalled:
        spec.symbol = warning;
        spec.symbolRole = UiColorRole::orange;
        spec.buttons = {button(Action::install, true)};
        break;
    case Kind::installing:
        // The spinner stands alone: no button while the request runs.
        spec.showsSpinner = true;
        break;
    case Kind::needsApproval:
        spec.symbol = QStringLiteral("hand.raised.circle.fill");
        spec.symbolRole = UiColorRole::orange;
        spec.buttons = {tryAgain(false)};
        break;
    case Kind::installed:
        spec.symbol = QStringLiteral("checkmark.circle.fill");
        spec.symbolRole = UiColorRole::green;
        spec.title = SettingsTexts::extensionReady();
        // The help sentence is dropped because detailIsConnection tells the view to show the
        // connection status in its place.
        spec.detail.clear();
        spec.detailIsConnection = true;
        spec.buttons = {reinstall(), button(Action::uninstall)};
        break;
    case Kind::rebootRequired:
        spec.symbol = QStringLiteral("arrow.clockwise.circle.fill");
        spec.symbolRole = UiColorRole::blue;
        break;
    case Kind::wrongLocation:
        spec.symbol = warning;
        spec.symbolRole = UiColorRole::orange;
        // Installing is not offered from a wrong location; the prominent button shows the
        // program's place instead, with quit beside it.
        spec.buttons = {button(Action::showInFileManager, true), button(Action::quit)};
        break;
    case Kind::failed:
        spec.symbol = warning;
        spec.symbolRole = UiColorRole::orange;
        // Prominent here, unlike in needsApproval, where the next step is the user's approval and
        // not another try.
        spec.buttons = {tryAgain(true)};
        break;
    }
    return spec;
}

} // namespace quorvel
