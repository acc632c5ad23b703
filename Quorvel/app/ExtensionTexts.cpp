/*
 * Composes the user-facing sentences about the camera extension, and the log line for a failed
 * request, from fixed wording and the values passed in, keeping no state between calls. A status
 * kind or an error code selects its sentence through a switch. The diagnosis texts insert build
 * numbers where they matter, and the summary of installed copies is assembled one part per copy.
 */
#include "Quorvel/app/ExtensionTexts.h"

namespace quorvel::ExtensionTexts {

namespace {
// These constants are initialised with this source file, so a call from another file's static
// initialiser may find them still empty.
const QString runAgain = QStringLiteral("Run ./run.sh again to build and install Quorvel.");
// Brings its own parentheses but no full stop, so the functions that end with it append one.
const QString logHint = QStringLiteral("(journalctl --user -u 'quorvel-camera-extension-*', "
                                       "or ~/.local/state/quorvel/camera-extension.log)");
} // namespace

QString detail(ExtensionStatus::Kind kind)
{
    using Kind = ExtensionStatus::Kind;
    switch (kind) {
    // ExtensionStatus::detail() answers failed from its own message before it gets here, so the
    // empty text for failed is seen only by a direct caller.
    case Kind::failed:
    case Kind::unknown:
        return QString();
    case Kind::notInstalled:
        return QStringLiteral("Install the Quorvel camera so video apps can use it.");
    case Kind::installing:
        return QStringLiteral("Installing and starting the camera extension \u2013 this can take a few seconds\u2026");
    case Kind::needsApproval:
        return QStringLiteral("Open system settings and allow the Quorvel camera extension to run, then click Try "
                              "Again.");
    case Kind::installed:
        return QStringLiteral("Choose \u201CQuorvel\u201D as the camera in Zoom, Meet, Teams\u2026");
    case Kind::rebootRequired:
        return QStringLiteral("The old version of the camera is still loaded. Log out and back in to finish "
                              "installing the new one \u2013 Quorvel will be ready after that.");
    case Kind::wrongLocation:
        return QStringLiteral("Quorvel installs its camera extension only when it runs from an installed location "
                              "(/usr, /usr/local, /opt or ~/.local). Quit Quorvel, install it with ./run.sh, then "
                              "open it from there.");
    }
    return QString();
}

QString missingExtension()
{
    return QStringLiteral("The camera extension is missing from this installation. Run ./run.sh again to build and "
                          "install Quorvel (it installs the extension too).");
}

QString requestFailed(qint64 code, const QString &localizedDescription)
{
    namespace Code = SystemExtensionErrorCode;
    // Inserted only where several codes share a wording. The sentences for a single code have the
    // number written out, so a changed constant needs its sentence changed too.
    const QString number = QString::number(code);
    switch (code) {
    case Code::missingEntitlement:
        return QStringLiteral("Missing permission (error 2). ") + runAgain;
    // Both codes mean the same to the user, so they share one sentence, and the inserted number is
    // what still tells them apart in a report.
    case Code::extensionNotFound:
    case Code::extensionMissingIdentifier:
        return QStringLiteral("Quorvel couldn't find the camera extension in its installation (error ") + number
            + QStringLiteral("). ") + runAgain;
    case Code::codeSignatureInvalid:
        return QStringLiteral("The extension's code signature is invalid (error 8). ") + runAgain;
    case Code::validationFailed:
        return QStringLiteral("The system rejected the extension during validation (error 9). Usually its manifest "
                              "doesn't match the installed program \u2013 run ./run.sh again to build and install "
                              "Quorvel.");
    case Code::forbiddenBySystemPolicy:
        return QStringLiteral("Blocked by system policy (error 10). If this computer is managed by an organisation, "
                              "camera extensions may be disallowed.");
    case Code::authorizationRequired:
        return QStringLiteral("The system needs an administrator to approve this (error 13).");
    // A code without its own sentence falls back on the description passed in: code 99 with "Timed
    // out" gives "Couldn't install the camera extension (error 99): Timed out".
    default:
        return QStringLiteral("Couldn't install the camera extension (error ") + number + QStringLiteral("): ")
            + localizedDescription;
    }
}

QString runningButNoCamera(const QString &bundledBuild)
{
    return QStringLiteral("The camera extension (build ") + bundledBuild
        + QStringLiteral(") is installed and switched on, but the Quorvel camera hasn't started. Click Try Again. "
                         "If it still doesn't appear, read the extension's log ")
        + logHint + u'.';
}

// The running build comes first and the bundled one second. Both are plain strings, so swapped
// arguments would still compile: "6" and "7" must read as build 6 running while this app has build
// 7.
QString olderBuildRunning(const QString &runningBuild, const QString &bundledBuild)
{
    return QStringLiteral("The system is still running an older version of the camera (build ") + runningBuild
        + QStringLiteral("; this app has build ") + bundledBuild
        + QStringLiteral("). Click Try Again to replace it. If that doesn't help, log out and back in.");
}

QString switchedOff()
{
    return QStringLiteral("The camera extension is installed but switched off. Click Try Again to start it. If it "
                          "keeps stopping, read its log ")
        + logHint + u'.';
}

QString notKept()
{
    return QStringLiteral("The system didn't keep the camera extension installed. Click Try Again. If it keeps "
                          "happening, read the extension's log ")
        + logHint + u'.';
}

QString systemInfo(const QList<SystemExtensionProperties> &copies)
{
    // Without this an empty list would join to an empty string, leaving the summary blank.
    if (copies.isEmpty())
        return QStringLiteral("Not installed");
    QStringList parts;
    for (const SystemExtensionProperties &copy : copies) {
        QString state;
        // The flags are separate and more than one may be set, so the order decides and the first
        // match wins. A copy with both isUninstalling and isEnabled set reads "being removed", not
        // "switched on"; "switched off" is what remains when none of the three is set.
        if (copy.isUninstalling)
            state = QStringLiteral("being removed");
        else if (copy.isAwaitingUserApproval)
            state = QStringLiteral("waiting for approval");
        else if (copy.isEnabled)
            state = QStringLiteral("switched on");
        else
            state = QStringLiteral("switched off");
        parts << QStringLiteral("Build ") + copy.bundleVersion + QStringLiteral(" \u00B7 ") + state;
    }
    // Copies keep the order of the list, and a single copy gets no separator.
    return parts.join(QStringLiteral(";  "));
}

// Uses the error's own description rather than requestFailed(), whose sentences are advice for the
// user.
QString requestFailedLogLine(const SystemExtensionError &error)
{
    return QStringLiteral("system extension request failed: ") + error.description();
}

} // namespace quorvel::ExtensionTexts
