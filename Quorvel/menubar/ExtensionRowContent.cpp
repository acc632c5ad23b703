/*
 * Turns the camera extension's status into the value the set-up row draws and into the step its
 * button takes. extensionRowContent() asks extensionRowAction() for that step, so the row and a
 * press on its button follow the same mapping.
 */
#include "Quorvel/menubar/ExtensionRowContent.h"

#include "Quorvel/app/OutputControl.h"

namespace quorvel {

ExtensionRowAction extensionRowAction(const ExtensionStatus &status)
{
    switch (status.kind()) {
    case ExtensionStatus::Kind::notInstalled:
    case ExtensionStatus::Kind::failed:
        return ExtensionRowAction::install;
    case ExtensionStatus::Kind::needsApproval:
        return ExtensionRowAction::openApprovalSettings;
    // Nothing to start here: the button then only opens the settings window.
    case ExtensionStatus::Kind::unknown:
    case ExtensionStatus::Kind::installing:
    case ExtensionStatus::Kind::installed:
    case ExtensionStatus::Kind::rebootRequired:
    case ExtensionStatus::Kind::wrongLocation:
        break;
    }
    return ExtensionRowAction::none;
}

ExtensionRowContent extensionRowContent(const ExtensionStatus &status)
{
    using Kind = ExtensionStatus::Kind;
    ExtensionRowContent content;
    // The default content is hidden with empty texts, so unknown and installed compare equal and
    // moving between them is no change.
    if (status.kind() == Kind::unknown || status.kind() == Kind::installed)
        return content;
    content.visible = true;
    content.showsSpinner = status.kind() == Kind::installing;
    // The titles are the status line's words for the same states, so the two
    // never disagree (the installed-location wording included).
    content.title = OutputControl::statusText(status, false, std::nullopt);
    content.detail = status.detail();
    content.action = extensionRowAction(status);
    return content;
}

} // namespace quorvel
