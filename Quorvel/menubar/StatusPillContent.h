#pragma once

#include "Quorvel/controls/UiColors.h"
#include "platform/vcam/BridgeState.h"

#include <QString>

#include <optional>

namespace quorvel {

// What the pill in the panel's header says about the virtual camera.
enum class PillState { live, ready, hidden, offline };

// Live while call applications are known to read the camera; ready while
// the sink is connected (an unknown count included), unless the extension
// says no program but our own reader can open the camera (hidden); offline
// otherwise.
PillState pillState(const std::optional<qint64> &clients, bool sinkConnected,
                    const std::optional<vcam::BridgeState> &bridges = std::nullopt);

struct StatusPillContent {
    QString label;
    UiColorRole dot = UiColorRole::secondaryLabel;
    // The glass's tint, at tintOpacity; none: plain glass.
    std::optional<UiColorRole> tint;
    QString toolTip;

    static constexpr double tintOpacity = 0.35;

    bool operator==(const StatusPillContent &) const = default;
};

StatusPillContent statusPillContent(PillState state);

} // namespace quorvel
