#pragma once

#include "Quorvel/controls/MaterialSurface.h"

#include <functional>

class QScrollArea;

namespace quorvel {

class CameraSection;
class GeneralSettings;
class HotkeyControl;
class OutputControl;
class SettingsGroup;
class SettingsToggle;
class ShortcutsSection;
class ViewDemand;
class VirtualCameraSection;

// The settings window's root view, "Settings": one grouped form of
// four sections (Virtual Camera, Camera, Global Shortcuts, General) framed at
// exactly 560 × 720 and scrolling inside. Every control writes straight into
// the parts of the application model; there is no Save, Apply or Cancel.
//
// While shown it counts as an open window and as one preview of the output
// (so the camera runs whatever the camera mode), and each showing asks the
// extension manager for fresh properties of the installed extension
// (ViewDemand: minimising gives both back, restoring takes them again). It
// opens with no control focused; Tab reaches every control; Esc and Ctrl+W
// close it. Main thread only.
class SettingsView : public MaterialSurface {
    Q_OBJECT
public:
    SettingsView(OutputControl &output, HotkeyControl &hotkeys, GeneralSettings &general, QWidget *parent = nullptr);
    // Over the parts of the application model, handed out by `model`.
    template<typename Model>
    explicit SettingsView(Model &model, QWidget *parent = nullptr)
        : SettingsView(model.output(), model.hotkeys(), model.generalSettings(), parent)
    { }

    const ViewDemand &demand() const { return *m_demand; }
    QScrollArea *scrollArea() const { return m_scroll; }
    VirtualCameraSection *virtualCameraSection() const { return m_virtualCamera; }
    SettingsGroup *virtualCameraGroup() const { return m_virtualCameraGroup; }
    CameraSection *cameraSection() const { return m_camera; }
    ShortcutsSection *shortcutsSection() const { return m_shortcuts; }
    SettingsGroup *generalSection() const { return m_general; }
    SettingsToggle *loginToggle() const { return m_login; }
    // The sections in the window's order.
    QList<SettingsGroup *> sections() const;

    // What "Quit Quorvel" does; QCoreApplication::quit when unset.
    void setQuitAction(std::function<void()> quit);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    SettingsGroup *makeGeneralSection(GeneralSettings &general);

    ViewDemand *m_demand;
    QScrollArea *m_scroll;
    SettingsGroup *m_virtualCameraGroup = nullptr;
    VirtualCameraSection *m_virtualCamera = nullptr;
    CameraSection *m_camera = nullptr;
    ShortcutsSection *m_shortcuts = nullptr;
    SettingsGroup *m_general = nullptr;
    SettingsToggle *m_login = nullptr;
};

} // namespace quorvel
