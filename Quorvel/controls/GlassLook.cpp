/*
 * Turns control states into plain numbers and colours, with no widget or painter involved, so
 * sizing and painting can ask the same rules and get the same answer.
 */
#include "Quorvel/controls/GlassLook.h"

namespace quorvel {

GlassMetrics GlassMetrics::forSize(bool compact)
{
    // Values follow the field order: font pixel size, horizontal padding, vertical padding, least
    // height.
    if (compact)
        return GlassMetrics{12, 10, 5, 28};
    return GlassMetrics{13, 14, 8, 34};
}

QMargins GlassMetrics::shadowMargins()
{
    return QMargins(3, 4, 3, 4);
}

GlassLook resolveGlassLook(const GlassButtonState &state, const UiPalette &palette)
{
    GlassLook look;
    look.metrics = GlassMetrics::forSize(state.compact);
    // An explicit tint wins over prominence; with neither, tint stays empty and paintBehind() uses
    // the regular material.
    if (state.tint)
        look.tint = *state.tint;
    else if (state.prominent)
        look.tint = palette.accentFill;
    look.label = state.prominent ? QColor(Qt::white) : palette.primaryLabel;
    const bool pressed = state.enabled && state.pressed;
    const bool hovered = state.enabled && state.hovered;
    look.highlight = pressed ? 0.24 : hovered ? 0.13 : 0.0;
    look.scale = pressed ? 0.97 : 1.0;
    look.opacity = state.enabled ? 1.0 : 0.45;
    return look;
}

IconButtonLook resolveIconButtonLook(bool pressed, bool hovered, bool enabled)
{
    IconButtonLook look;
    if (enabled)
        look.fillOpacity = pressed ? 0.16 : hovered ? 0.09 : 0.0;
    look.opacity = enabled ? 1.0 : 0.4;
    return look;
}

double menuLabelHighlight(bool hovered)
{
    return hovered ? 0.13 : 0.0;
}

} // namespace quorvel
