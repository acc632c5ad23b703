#pragma once

#include <QSize>

namespace quorvel {

// The fixed measures of the settings window, in logical pixels.
struct SettingsMetrics {
    // The form is framed at exactly this size; its content scrolls inside.
    static constexpr QSize windowSize{560, 720};
    static constexpr int pagePadding = 20;
    static constexpr int sectionSpacing = 22;
    // Between a section's title and its card, and its card and footer.
    static constexpr int headerGap = 6;
    static constexpr double cardCornerRadius = 10;
    static constexpr int cardPaddingX = 14;
    // Half the room between two rows; a separator runs in its middle.
    static constexpr int rowPaddingY = 9;
    static constexpr int labelGap = 16;
    // Pop-ups grow with their entries up to this width, then cut them.
    static constexpr int pickerMaximumWidth = 320;

    // The Virtual Camera section's status row.
    static constexpr int statusIconFrame = 30;
    static constexpr double statusIconTextSize = 22;
    static constexpr int statusSpacing = 12;
    static constexpr int statusTextSpacing = 4;
    static constexpr int statusPaddingY = 4;
    static constexpr int buttonSpacing = 8;
};

} // namespace quorvel
