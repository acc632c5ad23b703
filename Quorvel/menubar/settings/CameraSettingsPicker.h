#pragma once

#include "Quorvel/app/OutputControl.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/menubar/CameraPickerItems.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// The "Source camera" picker: the listed cameras, a divider and "No camera
// (overlay only)", which is selected while nothing has been chosen yet.
// Unlike the panel's picker it offers no entry for a chosen camera that is
// not listed (unplugged): the picker then shows no selection, and the model
// keeps the identifier.
CameraPickerList settingsCameraPicker(const QList<CameraInfo> &cameras, const QString &selectedCameraID);

// The "Camera mode" row's value: the model's note, orange while the camera's
// mode allows video effects; none while the note is empty.
struct CameraModeNote {
    QString text;
    UiColorRole role = UiColorRole::secondaryLabel;

    bool operator==(const CameraModeNote &) const = default;
};
std::optional<CameraModeNote> cameraModeNote(const QString &note, bool effectsPossible);

// The "Webcam runs" entries, in the order of the modes.
struct CameraModeItem {
    OutputControl::CameraMode mode = OutputControl::CameraMode::automatic;
    QString text;

    bool operator==(const CameraModeItem &) const = default;
};
QList<CameraModeItem> cameraModeItems();

} // namespace quorvel
