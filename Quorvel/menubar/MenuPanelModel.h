#pragma once

#include "Quorvel/menubar/CameraPickerItems.h"
#include "Quorvel/menubar/ExtensionRowContent.h"
#include "Quorvel/menubar/PanelEnvironment.h"
#include "Quorvel/menubar/StatusPillContent.h"
#include "Quorvel/menubar/TemplateGroups.h"

#include <QObject>
#include <QUuid>

#include <optional>

namespace quorvel {

class HotkeyControl;
class OutputControl;
class TemplateList;

// Everything the tray panel shows, read from the parts of the application
// model, and everything it does, as calls into them and the panel's host. Each
// part of the panel has a signal of its own, sent only when what that part
// shows has changed: editing a template (a draft change on every mouse move
// in the editor) rebuilds no tile, and saving a template rebuilds the tiles
// only when a name, shortcut or folder changed. Main thread only.
class MenuPanelModel : public QObject {
    Q_OBJECT
public:
    // The window identifiers the panel opens.
    static QString editorWindowID() { return QStringLiteral("editor"); }
    static QString settingsWindowID() { return QStringLiteral("settings"); }

    MenuPanelModel(TemplateList &list, OutputControl &output, HotkeyControl &hotkeys, PanelEnvironment environment,
                   QObject *parent = nullptr);

    // Header.
    QString statusText() const;
    PillState pillState() const;
    // The saved name of the live template; none while nothing is live.
    const std::optional<QString> &liveBadgeName() const { return m_liveBadgeName; }

    // Set-up rows and camera controls.
    const ExtensionRowContent &extensionRow() const { return m_extensionRow; }
    // Only while access is denied or restricted.
    bool showsCameraAccessRow() const;
    const CameraPickerList &cameraPicker() const { return m_cameraPicker; }
    // The video-effects button only where the system has an effects panel
    // for it to open.
    bool showsVideoEffectsButton() const;
    bool mirroring() const;
    bool videoEffectsOn() const;
    // The warning button's label; none while no effect is in force.
    std::optional<QString> videoEffectsWarning() const;

    // Template tiles.
    const QList<TemplateGroup> &groups() const { return m_groups; }
    qsizetype templateCount() const { return tileCount(m_groups); }
    TemplateBodyMode bodyMode() const { return templateBodyMode(templateCount()); }
    std::optional<QUuid> activeTemplateID() const;
    bool isActive(const QUuid &templateID) const;
    // The replay button is there only while a template is live.
    bool showsReplay() const { return activeTemplateID().has_value(); }
    std::optional<ShortcutLabel> clearShortcut() const;
    // A shortcut in the names of this desktop's keyboard.
    ShortcutLabel shortcutLabel(const Hotkey &hotkey) const;

    // What the panel does.
    void openWindowAndActivate(const QString &windowID);
    void openEditor();
    void openSettings();
    void quit();
    // Opens the settings window, then installs or asks for approval as the
    // extension's status at that moment says.
    void setUpVirtualCamera();
    void chooseCamera(const QString &cameraID);
    void toggleMirror();
    // Opens the settings window, then the camera-effects panel once the
    // camera runs.
    void openVideoEffects();
    void toggleTemplate(const QUuid &templateID);
    void clearOverlay();
    // Plays the live template's fade-ins again on the camera.
    void replayFades();

signals:
    void statusChanged(); // the status line and the pill
    void liveBadgeChanged();
    void extensionRowChanged();
    void cameraAccessRowChanged();
    void cameraPickerChanged();
    void cameraButtonsChanged(); // mirroring, effects and their warning
    void groupsChanged();
    void activeTemplateChanged();
    void clearShortcutChanged();

private:
    void refreshLiveBadge();
    void refreshExtensionRow();
    void refreshCameraPicker();
    void refreshGroups();

    TemplateList &m_list;
    OutputControl &m_output;
    HotkeyControl &m_hotkeys;
    PanelEnvironment m_environment;
    std::optional<QString> m_liveBadgeName;
    ExtensionRowContent m_extensionRow;
    CameraPickerList m_cameraPicker;
    QList<TemplateGroup> m_groups;
};

} // namespace quorvel
