#pragma once

#include "Quorvel/app/ExtensionStatus.h"

#include <QString>

namespace quorvel {

// What the set-up button does after it opened the settings window.
enum class ExtensionRowAction {
    none,
    install, // install the camera extension (again)
    openApprovalSettings, // open the place where the user lets it run
};

// The row that leads through setting up the camera extension: shown in every
// state but unknown and installed, with a spinner while installing and a
// warning triangle otherwise. Shared with the settings window.
struct ExtensionRowContent {
    bool visible = false;
    bool showsSpinner = false;
    QString title;
    // The status's help sentence; a failure's own message.
    QString detail;
    ExtensionRowAction action = ExtensionRowAction::none;

    bool operator==(const ExtensionRowContent &) const = default;
};

ExtensionRowContent extensionRowContent(const ExtensionStatus &status);
// Read when the button is pressed, from the status at that moment.
ExtensionRowAction extensionRowAction(const ExtensionStatus &status);

} // namespace quorvel
