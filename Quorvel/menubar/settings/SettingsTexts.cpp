/*
 * Supplies the wording of the settings window as functions without state. The fixed texts are
 * QStringLiteral constants, whose data is built at compile time; they do not go through tr(), so
 * the locale does not change them. Other lines are assembled from values the caller passes, and
 * the optional ones return nullopt when there is nothing to report, which keeps an absent line
 * apart from an empty one. Some sentences quote or rely on the text of another function, so those
 * have to change together.
 */
#include "Quorvel/menubar/settings/SettingsTexts.h"

namespace quorvel::SettingsTexts {

QString windowTitle()
{
    // The desktop adds the application's name: "Settings — Quorvel".
    return QStringLiteral("Settings");
}

QString virtualCameraSection()
{
    return QStringLiteral("Virtual Camera");
}

QString virtualCameraFooter()
{
    // SettingsView hands this to setFooter(), which would hide the footer if the text were empty.
    return QStringLiteral("The \u201CQuorvel\u201D camera that Zoom, Meet and Teams see.");
}

QString cameraSection()
{
    return QStringLiteral("Camera");
}

QString shortcutsSection()
{
    return QStringLiteral("Global Shortcuts");
}

QString generalSection()
{
    return QStringLiteral("General");
}

QString sourceCamera()
{
    return QStringLiteral("Source camera");
}

QString sourceCameraHelp()
{
    // Quotes the opening words of the picker's entry for using no camera, so the two have to keep
    // the same wording.
    return QStringLiteral("The real webcam that Quorvel draws your overlays on. \u201CNo camera\u201D puts overlays "
                          "on black.");
}

QString blockVideoEffects()
{
    return QStringLiteral("Block camera video effects");
}

QString blockVideoEffectsHelp()
{
    // The compiler joins adjacent literals as they stand, so the space at the end of a piece is
    // what separates the words.
    return QStringLiteral("Runs the webcam in a mode that camera video effects (background blur, lighting) can't "
                          "be applied to. Turn off if you want those effects.");
}

QString cameraMode()
{
    return QStringLiteral("Camera mode");
}

QString cameraModeHelp()
{
    return QStringLiteral("The resolution Quorvel is reading from your webcam");
}

QString videoEffects()
{
    return QStringLiteral("Video effects");
}

QString videoEffectsHelp()
{
    return QStringLiteral("The system applies camera video effects (background blur, lighting, framing) per app. "
                          "Turning them off in Zoom doesn't turn them off for Quorvel.");
}

QString videoEffectsButton()
{
    return QStringLiteral("Video Effects\u2026");
}

QString videoEffectsButtonHelp()
{
    return QStringLiteral("Open the camera video effects for Quorvel's camera \u2013 switch background blur, "
                          "lighting and framing on or off");
}

QString videoEffectsExplanation()
{
    return QStringLiteral("Quorvel sends 2560 \u00D7 1440 video, which is too large for the system to blur, so "
                          "background blur set in Zoom or Meet can't affect it. To change effects on Quorvel's own "
                          "webcam feed, use Video Effects\u2026 above. If its panel doesn't appear, keep this window "
                          "open and open the camera video effects from the system's own settings.");
}

QString mirrorCamera()
{
    return QStringLiteral("Mirror camera image");
}

QString mirrorCameraHelp()
{
    return QStringLiteral("Flip the camera left-to-right. Overlays are never flipped.");
}

QString mirrorExplanation()
{
    // Repeats what mirrorCameraHelp() says about overlays, so a change in what gets mirrored
    // touches both texts.
    return QStringLiteral("Overlays are never mirrored. Many call apps mirror your own self-view, so text can look "
                          "backwards to you while everyone else sees it correctly.");
}

QString webcamRuns()
{
    return QStringLiteral("Webcam runs");
}

QString webcamRunsHelp()
{
    return QStringLiteral("\u201COnly while in use\u201D keeps your camera light off until a call app picks "
                          "Quorvel");
}

QString webcamRunsAutomatic()
{
    return QStringLiteral("Only while a call app is using Quorvel");
}

QString webcamRunsAlwaysOn()
{
    // cameraModeItems() uses this for any mode other than automatic, so a further mode would
    // appear under these words too.
    return QStringLiteral("Always on");
}

QString extensionReady()
{
    return QStringLiteral("Virtual camera ready");
}

QString cameraUnseen()
{
    return QStringLiteral("No call app can see the camera");
}

QString installVirtualCamera()
{
    return QStringLiteral("Install Virtual Camera");
}

QString installVirtualCameraHelp()
{
    return QStringLiteral("Install the \u201CQuorvel\u201D camera so call apps can use it");
}

QString tryAgain()
{
    return QStringLiteral("Try Again");
}

QString tryAgainHelp()
{
    return QStringLiteral("Ask the system to install the camera extension again");
}

QString reinstall()
{
    return QStringLiteral("Reinstall");
}

QString reinstallHelp()
{
    return QStringLiteral("Replace the installed camera extension with the one in this copy of the app (after an "
                          "update)");
}

QString uninstall()
{
    return QStringLiteral("Uninstall");
}

QString uninstallHelp()
{
    return QStringLiteral("Remove the Quorvel camera from this computer");
}

QString showInFileManager()
{
    return QStringLiteral("Show App in the file manager");
}

QString showInFileManagerHelp()
{
    return QStringLiteral("Reveal Quorvel in the file manager so you can move it to an installed location");
}

QString quitApp()
{
    return QStringLiteral("Quit Quorvel");
}

QString quitAppHelp()
{
    // Completes the step from showInFileManagerHelp(): the app is revealed there, then quit here
    // so that it can be moved.
    return QStringLiteral("Quit so you can move the app");
}

QString systemReportsHelp()
{
    return QStringLiteral("What the system says about the installed camera extension");
}

std::optional<QString> systemReports(const std::optional<QString> &systemInfo,
                                     const std::optional<QString> &bundledBuild)
{
    // No report means no line, even if the bundled build is known: the build is only ever appended
    // to a report.
    if (!systemInfo)
        return std::nullopt;
    QString line = QStringLiteral("The system reports: ") + *systemInfo;
    // A report of "1.2 active" with build "7" reads "The system reports: 1.2 active · this app has
    // build 7". Only absence is tested, so a present but empty string is still appended.
    if (bundledBuild)
        line += QStringLiteral(" \u00B7 this app has build ") + *bundledBuild;
    return line;
}

QString runningFrom(const QString &path)
{
    // The path goes in as given, neither shortened nor quoted.
    return QStringLiteral("Running from: ") + path;
}

QString clearShortcut()
{
    // Labels the clear row in ShortcutSettings::rows(). The text names the state the shortcut
    // leads to, while Row::clear names the action.
    return QStringLiteral("No overlay");
}

QString clearShortcutHelp()
{
    return QStringLiteral("Shortcut that removes all overlays from the camera");
}

QString nextShortcut()
{
    return QStringLiteral("Next template");
}

QString nextShortcutHelp()
{
    return QStringLiteral("Shortcut that switches to the next template in the list");
}

QString previousShortcut()
{
    return QStringLiteral("Previous template");
}

QString previousShortcutHelp()
{
    return QStringLiteral("Shortcut that switches to the previous template in the list");
}

QString shortcutsExplanation()
{
    return QStringLiteral("Give each template its own shortcut in the Template Editor. Pressing a live template's "
                          "shortcut again takes it off air.");
}

std::optional<QString> failedHotkeysWarning(const QStringList &displays)
{
    // Joining an empty list would give a sentence that names no shortcut.
    if (displays.isEmpty())
        return std::nullopt;
    // The pronoun follows the count: "A" alone ends in "using it.", while "A" and "B" are joined
    // as "A, B" and end in "using them." Entries are not sorted or merged, so a duplicate would be
    // listed twice and counted as two.
    return QStringLiteral("Couldn't register ") + displays.join(QStringLiteral(", "))
        + QStringLiteral(" \u2013 another app may be using ")
        + (displays.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) + u'.';
}

QString openAtLogin()
{
    return QStringLiteral("Open Quorvel at login");
}

QString openAtLoginHelp()
{
    return QStringLiteral("Start Quorvel automatically when you log in, so the camera is always ready");
}

} // namespace quorvel::SettingsTexts
