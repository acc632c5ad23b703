/*
 * Turns the known cameras and the stored choice into the picker's rows and finds the row to
 * select.
 */
#include "Quorvel/menubar/CameraPickerItems.h"

#include "Quorvel/menubar/PanelTexts.h"

#include <algorithm>

namespace quorvel {

CameraPickerList cameraPickerItems(const QList<CameraInfo> &cameras, const QString &selectedCameraID)
{
    using Kind = CameraPickerItem::Kind;
    CameraPickerList list;
    for (const CameraInfo &camera : cameras)
        list.items.append({Kind::camera, camera.name, camera.id});
    const bool listed = std::any_of(cameras.cbegin(), cameras.cend(),
                                    [&](const CameraInfo &camera) { return camera.id == selectedCameraID; });
    // With two cameras and an unlisted id stored, the rows are camera, camera, disconnected,
    // divider, no camera, and index 2 is selected; with nothing stored there are four rows and
    // index 3 is selected.
    if (!selectedCameraID.isEmpty() && selectedCameraID != CameraInfo::noCameraID() && !listed)
        list.items.append({Kind::disconnected, PanelTexts::disconnectedCamera(), selectedCameraID});
    list.items.append({Kind::divider, QString(), QString()});
    list.items.append({Kind::noCamera, PanelTexts::noCamera(), CameraInfo::noCameraID()});

    // Nothing chosen yet: the overlays go on black, as "No camera" puts them.
    const QString shown = selectedCameraID.isEmpty() ? CameraInfo::noCameraID() : selectedCameraID;
    // The divider's empty value is no choice, so it is passed over. If ids repeat, the first row
    // wins.
    const auto chosen = std::find_if(list.items.cbegin(), list.items.cend(), [&](const CameraPickerItem &item) {
        return item.kind != Kind::divider && item.value == shown;
    });
    if (chosen != list.items.cend())
        list.selectedIndex = int(chosen - list.items.cbegin());
    return list;
}

} // namespace quorvel
