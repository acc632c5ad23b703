#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quorvel {

// Where the tray panel opens.
class PanelPlacement {
public:
    // Space between the tray icon and the panel.
    static constexpr int gap = 4;

    // The panel's top-left corner: under the icon when the icon lies in the
    // upper half of the screen's available area, above it otherwise;
    // centred on the icon across; always inside the available area (as far
    // as the panel fits). An empty icon geometry (trays that do not tell)
    // puts the cursor in the icon's place.
    static QPoint topLeft(const QSize &panel, const QRect &icon, const QPoint &cursor, const QRect &available);
};

} // namespace quorvel
