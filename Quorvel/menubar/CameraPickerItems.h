#pragma once

#include "Quorvel/pipeline/CameraInfo.h"

#include <QList>
#include <QString>

namespace quorvel {

// One entry of the camera picker.
struct CameraPickerItem {
    enum class Kind {
        camera, // a listed camera: its name, its id
        disconnected, // the chosen camera while it is unplugged
        divider,
        noCamera, // overlays on black
    };
    Kind kind = Kind::camera;
    QString text;
    // What choosing the entry stores as the selected camera.
    QString value;

    bool operator==(const CameraPickerItem &) const = default;
};

// The picker's entries in order and the one selected (-1: none). Shared
// with the settings window.
struct CameraPickerList {
    QList<CameraPickerItem> items;
    int selectedIndex = -1;

    bool operator==(const CameraPickerList &) const = default;
};

// The listed cameras; the stored choice as "Disconnected camera" while it
// names no listed camera, so it stays the visible choice and is used again
// when the camera returns; a divider; "No camera (overlay only)", selected
// too while nothing has been chosen (the overlays are then on black).
CameraPickerList cameraPickerItems(const QList<CameraInfo> &cameras, const QString &selectedCameraID);

} // namespace quorvel
