#include "Quorvel/menubar/StatusPillContent.h"

#include "Quorvel/menubar/PanelTexts.h"

namespace quorvel {

PillState pillState(const std::optional<qint64> &clients, bool sinkConnected)
{
    if (clients && *clients >= 1)
        return PillState::live;
    return sinkConnected ? PillState::ready : PillState::offline;
}

StatusPillContent statusPillContent(PillState state)
{
    switch (state) {
    case PillState::live:
        return {PanelTexts::liveLabel(), UiColorRole::red, UiColorRole::red, PanelTexts::liveToolTip()};
    case PillState::ready:
        return {PanelTexts::readyLabel(), UiColorRole::green, std::nullopt, PanelTexts::readyToolTip()};
    case PillState::offline:
        break;
    }
    return {PanelTexts::offlineLabel(), UiColorRole::secondaryLabel, std::nullopt, PanelTexts::offlineToolTip()};
}

} // namespace quorvel
