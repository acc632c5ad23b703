#include "Quorvel/shell/PanelPlacement.h"

#include <algorithm>

namespace quorvel {

QPoint PanelPlacement::topLeft(const QSize &panel, const QRect &icon, const QPoint &cursor, const QRect &available)
{
    const QRect anchor = icon.isEmpty() ? QRect(cursor, QSize(1, 1)) : icon;
    const bool below = anchor.center().y() < available.center().y();
    int x = anchor.center().x() - panel.width() / 2;
    int y = below ? anchor.bottom() + 1 + gap : anchor.top() - gap - panel.height();
    // Inside the area; where the panel is larger, its top-left edge shows.
    x = std::max(available.left(), std::min(x, available.right() + 1 - panel.width()));
    y = std::max(available.top(), std::min(y, available.bottom() + 1 - panel.height()));
    return {x, y};
}

} // namespace quorvel
