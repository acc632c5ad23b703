/*
 * Maps what is known about the virtual camera to a pill state, and that state to its label,
 * colours and tooltip. Both functions are pure, so equal input gives equal output.
 */
#include "Quorvel/menubar/StatusPillContent.h"

#include "Quorvel/app/CameraReach.h"
#include "Quorvel/menubar/PanelTexts.h"

namespace quorvel {

PillState pillState(const std::optional<qint64> &clients, bool sinkConnected,
                    const std::optional<vcam::BridgeState> &bridges)
{
    // Known readers win over the other signs: two clients give live even when sinkConnected is
    // false.
    if (clients && *clients >= 1)
        return PillState::live;
    if (!sinkConnected)
        return PillState::offline;
    // Without bridge information the state is ready; hidden needs a known state that reaches no
    // application.
    return bridges && !CameraReach::reachesAny(*bridges) ? PillState::hidden : PillState::ready;
}

StatusPillContent statusPillContent(PillState state)
{
    switch (state) {
    case PillState::live:
        return {PanelTexts::liveLabel(), UiColorRole::red, UiColorRole::red, PanelTexts::liveToolTip()};
    case PillState::ready:
        return {PanelTexts::readyLabel(), UiColorRole::green, std::nullopt, PanelTexts::readyToolTip()};
    case PillState::hidden:
        return {PanelTexts::hiddenLabel(), UiColorRole::orange, std::nullopt, PanelTexts::hiddenToolTip()};
    case PillState::offline:
        break;
    }
    return {PanelTexts::offlineLabel(), UiColorRole::secondaryLabel, std::nullopt, PanelTexts::offlineToolTip()};
}

} // namespace quorvel
