#pragma once

#include "Quorvel/menubar/settings/SettingsGroup.h"

class QComboBox;

namespace quorvel {

class OutputControl;
class CameraPicker;
class ElidedLabel;
class GlassButton;
class SettingsToggle;

// The "Camera" section: the source camera, the video-effect block, the
// camera's mode, the video effects in force, mirroring and when the webcam
// runs. Every control writes straight into the model (only on the user's
// change, never while it is filled) and follows the model's notices.
class CameraSection : public SettingsGroup {
    Q_OBJECT
public:
    explicit CameraSection(OutputControl &model, QWidget *parent = nullptr);

    CameraPicker *cameraPicker() const { return m_picker; }
    SettingsToggle *blockToggle() const { return m_block; }
    bool showsCameraModeRow() const;
    ElidedLabel *cameraModeLabel() const { return m_modeNote; }
    ElidedLabel *videoEffectsNoteLabel() const { return m_effectsNote; }
    GlassButton *videoEffectsButton() const { return m_effectsButton; }
    SettingsToggle *mirrorToggle() const { return m_mirror; }
    QComboBox *cameraModePicker() const { return m_runs; }

private:
    void refreshPicker();
    void refreshModeNote();
    void refreshEffects();
    void refreshSwitches();

    OutputControl &m_model;
    CameraPicker *m_picker;
    SettingsToggle *m_block;
    int m_modeRow = -1;
    ElidedLabel *m_modeNote;
    ElidedLabel *m_effectsNote;
    GlassButton *m_effectsButton;
    SettingsToggle *m_mirror;
    QComboBox *m_runs;
};

} // namespace quorvel
