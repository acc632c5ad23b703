/*
 * Prepares what the camera settings show from plain inputs, holding no state: the shared picker
 * list with its disconnected entry taken out, the mode note with its colour, and a text for each
 * camera mode.
 */
#include "Quorvel/menubar/settings/CameraSettingsPicker.h"

#include "Quorvel/menubar/settings/SettingsTexts.h"

namespace quorvel {

CameraPickerList settingsCameraPicker(const QList<CameraInfo> &cameras, const QString &selectedCameraID)
{
    CameraPickerList list = cameraPickerItems(cameras, selectedCameraID);
    for (qsizetype i = 0; i < list.items.size(); ++i) {
        if (list.items[i].kind != CameraPickerItem::Kind::disconnected)
            continue;
        list.items.removeAt(i);
        // Removing an entry moves up those after it: with entry 2 gone, a selection at 3 becomes
        // 2, one at 2 becomes -1 (none) and one at 1 stays.
        if (list.selectedIndex == i)
            list.selectedIndex = -1;
        else if (list.selectedIndex > i)
            --list.selectedIndex;
        break;
    }
    return list;
}

std::optional<CameraModeNote> cameraModeNote(const QString &note, bool effectsPossible)
{
    if (note.isEmpty())
        return std::nullopt;
    return CameraModeNote{note, effectsPossible ? UiColorRole::orange : UiColorRole::secondaryLabel};
}

QList<CameraModeItem> cameraModeItems()
{
    QList<CameraModeItem> items;
    for (OutputControl::CameraMode mode : OutputControl::allCameraModes())
        items << CameraModeItem{mode,
                                mode == OutputControl::CameraMode::automatic ? SettingsTexts::webcamRunsAutomatic()
                                                                             : SettingsTexts::webcamRunsAlwaysOn()};
    return items;
}

} // namespace quorvel
