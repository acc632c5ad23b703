#pragma once

#include "Quorvel/app/ExtensionStatus.h"
#include "Quorvel/controls/UiColors.h"
#include "platform/vcam/BridgeState.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// What a button of the Virtual Camera section does.
enum class VirtualCameraAction {
    install, // install (again, or over the installed extension)
    uninstall,
    showInFileManager,
    quit,
};

struct VirtualCameraButton {
    VirtualCameraAction action = VirtualCameraAction::install;
    QString title;
    QString help;
    bool prominent = false;
    bool destructive = false;

    bool operator==(const VirtualCameraButton &) const = default;
};

// The status row and the buttons of the Virtual Camera section for one state
// of the camera extension.
struct VirtualCameraContent {
    // A small spinner instead of a symbol while nothing is known yet or the
    // extension is being installed.
    bool showsSpinner = false;
    QString symbol;
    UiColorRole symbolRole = UiColorRole::secondaryLabel;
    QString title;
    // The help sentence; when `detailIsConnection` the view shows the
    // model's connection status instead (the extension is installed).
    QString detail;
    bool detailIsConnection = false;
    // Which programs can see the camera and what the missing ways need;
    // none while the extension does not say.
    std::optional<QString> reach;
    // "The system reports: …", none before the first report.
    std::optional<QString> systemReports;
    // Whether "Running from: <path>" is shown: outside an installed location,
    // in every state.
    bool showsRunningFrom = false;
    QList<VirtualCameraButton> buttons;

    bool operator==(const VirtualCameraContent &) const = default;
};

// The buttons that would open a settings page of the system for the camera
// extension ("Open System Settings", "Extension Settings") are left out:
// Linux has no such page.
// With the extension installed, `bridges` (what it says it reaches) turns the
// ready state into a warning when no program can see the camera.
VirtualCameraContent virtualCameraContent(const ExtensionStatus &status, const std::optional<QString> &systemInfo,
                                          const std::optional<QString> &bundledBuild, bool inApplications,
                                          const std::optional<vcam::BridgeState> &bridges = std::nullopt);

} // namespace quorvel
