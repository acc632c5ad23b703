#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Every text of the settings window, and the lines it builds from what the
// model reports. Texts that name places and programs of another platform are
// worded for Linux, as the camera extension manager's own sentences are.
namespace SettingsTexts {

QString windowTitle();

// Section titles, and the first section's footer.
QString virtualCameraSection();
QString virtualCameraFooter();
QString cameraSection();
QString shortcutsSection();
QString generalSection();

// Camera.
QString sourceCamera();
QString sourceCameraHelp();
QString blockVideoEffects();
QString blockVideoEffectsHelp();
QString cameraMode();
QString cameraModeHelp();
QString videoEffects();
QString videoEffectsHelp();
QString videoEffectsButton();
QString videoEffectsButtonHelp();
QString videoEffectsExplanation();
QString mirrorCamera();
QString mirrorCameraHelp();
QString mirrorExplanation();
QString webcamRuns();
QString webcamRunsHelp();
QString webcamRunsAutomatic();
QString webcamRunsAlwaysOn();

// Virtual Camera: the status title of the installed extension (the others
// are the model's status line), and the buttons.
QString extensionReady();
// Installed and running, but no call application can open the camera.
QString cameraUnseen();
QString installVirtualCamera();
QString installVirtualCameraHelp();
QString tryAgain();
QString tryAgainHelp();
QString reinstall();
QString reinstallHelp();
QString uninstall();
QString uninstallHelp();
QString showInFileManager();
QString showInFileManagerHelp();
QString quitApp();
QString quitAppHelp();
QString systemReportsHelp();
// "The system reports: " + what it reports, and " · this app has build " +
// the build in this installation when that is known; none until the first
// report.
std::optional<QString> systemReports(const std::optional<QString> &systemInfo,
                                     const std::optional<QString> &bundledBuild);
// "Running from: " + the program's path.
QString runningFrom(const QString &path);

// Global Shortcuts and General.
QString clearShortcut();
QString clearShortcutHelp();
QString nextShortcut();
QString nextShortcutHelp();
QString previousShortcut();
QString previousShortcutHelp();
QString shortcutsExplanation();
// "Couldn't register A, B – another app may be using them."; none for no
// failure. `displays` are the failed shortcuts as shown, in order.
std::optional<QString> failedHotkeysWarning(const QStringList &displays);
QString openAtLogin();
QString openAtLoginHelp();

} // namespace SettingsTexts
} // namespace quorvel
