#pragma once

#include <QString>

namespace quorvel {

// Every text the tray panel shows, and the ones it builds from names and
// counts. Names from user data come back as they are; the widgets show them
// as plain text.
namespace PanelTexts {

QString appTitle();

QString liveLabel();
QString readyLabel();
QString offlineLabel();
QString hiddenLabel();
QString liveToolTip();
QString readyToolTip();
QString hiddenToolTip();
QString offlineToolTip();

QString previewStarting();
QString previewToolTip();

QString setUpVirtualCamera();
QString setUpVirtualCameraToolTip();
QString cameraAccessOff();

QString cameraPickerTitle();
QString cameraPickerToolTip();
QString disconnectedCamera();
QString noCamera();
QString videoEffectsToolTip();
QString mirrorToolTip(bool mirroring);
// The warning button's label: the note and what clicking does.
QString videoEffectsWarning(const QString &note);
QString videoEffectsWarningToolTip();

QString templatesHeader();
QString replayToolTip();
QString noTemplates();
QString noOverlay();
// The help texts name the shortcut in parentheses, if there is one.
QString noOverlayToolTip(const QString &shortcut = {});
QString templateTileToolTip(const QString &name, bool active, const QString &shortcut = {});

QString editTemplates();
QString editTemplatesToolTip();
QString settingsToolTip();
QString quit();
QString quitToolTip();

} // namespace PanelTexts
} // namespace quorvel
