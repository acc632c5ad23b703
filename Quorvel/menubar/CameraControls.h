#pragma once

#include "Quorvel/controls/GlassFrame.h"

namespace quorvel {

class CameraPicker;
class IconButton;
class MenuPanelModel;
class PlainLinkButton;

// The camera row of the panel: the picker of the real camera, the
// video-effects button (where the system has an effects panel) and the
// mirror button, and a warning while camera effects are in force.
class CameraControls : public GlassFrame {
    Q_OBJECT
public:
    explicit CameraControls(MenuPanelModel &panel, QWidget *parent = nullptr);

    CameraPicker *picker() const { return m_picker; }
    IconButton *videoEffectsButton() const { return m_effects; }
    IconButton *mirrorButton() const { return m_mirror; }
    PlainLinkButton *warning() const { return m_warning; }

private:
    void refreshPicker();
    void refreshButtons();

    MenuPanelModel &m_panel;
    CameraPicker *m_picker;
    IconButton *m_effects;
    IconButton *m_mirror;
    PlainLinkButton *m_warning;
};

} // namespace quorvel
