#pragma once

#include "Quorvel/controls/GlassFrame.h"

namespace quorvel {

// Shown while the application may not use the cameras. Linux has no privacy
// pane to send the user to, so the row only says so.
class CameraAccessRow : public GlassFrame {
    Q_OBJECT
public:
    explicit CameraAccessRow(QWidget *parent = nullptr);
};

} // namespace quorvel
