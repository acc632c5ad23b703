#pragma once

#include "Quorvel/controls/GlassLook.h"

namespace quorvel {

// The fixed measures of the tray panel, in logical pixels.
struct PanelMetrics {
    static constexpr int width = 390;
    static constexpr int padding = 16;
    static constexpr int sectionSpacing = 12;
    // The preview and the camera controls are exactly this wide.
    static constexpr int contentWidth = width - 2 * padding;
    // 16:9 of the content width (201.375), on whole pixels.
    static constexpr int previewHeight = contentWidth * 9 / 16;
    static constexpr double previewCornerRadius = 14;
    static constexpr double rowCornerRadius = 14;

    static constexpr int tileSpacing = 8;
    static constexpr int tileMinimumHeight = 40;
    static constexpr double tileCornerRadius = 12;
    // From this many templates on, the tiles scroll in a box of fixed height.
    static constexpr int scrollingTemplateCount = 9;
    static constexpr int scrollHeight = 236;
    static constexpr int scrollPadding = 2;

    // Glass keeps room for its shadow inside its widget; the panel lines the
    // visible edges up by giving every section the same room.
    static QMargins glassRoom() { return GlassMetrics::shadowMargins(); }
};

} // namespace quorvel
