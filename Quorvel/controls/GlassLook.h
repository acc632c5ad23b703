#pragma once

#include "Quorvel/controls/UiColors.h"

#include <QColor>
#include <QMargins>

#include <optional>

namespace quorvel {

// Measures of the capsule controls in their two sizes.
struct GlassMetrics {
    int fontPixelSize = 13;
    int paddingH = 14;
    int paddingV = 8;
    int minHeight = 34;

    bool operator==(const GlassMetrics &) const = default;

    static GlassMetrics forSize(bool compact);
    // Room left around a glass shape for its soft shadow (radius 3, one
    // down); the same above and below so a capsule stays centred in its row.
    static QMargins shadowMargins();
};

// What a glass button looks like in one state.
struct GlassLook {
    std::optional<QColor> tint; // glass of this colour at 0.92; none: the regular material
    QColor label;
    double highlight = 0; // opacity of the white layer over the glass
    double scale = 1; // about the centre
    double opacity = 1;
    GlassMetrics metrics;

    bool operator==(const GlassLook &) const = default;
};

struct GlassButtonState {
    bool prominent = false;
    std::optional<QColor> tint;
    bool compact = false;
    bool pressed = false;
    bool hovered = false;
    bool enabled = true;
};

// The rules of the glass capsule button: label white on prominent glass,
// else the primary label colour (also when tinted); prominent glass takes
// the tint or else the accent colour; pressed beats hovered; a disabled
// button is faded and never highlighted.
GlassLook resolveGlassLook(const GlassButtonState &state, const UiPalette &palette);

// The plain symbol button: a rounded fill of the label colour while pressed
// or hovered, faded when disabled.
struct IconButtonLook {
    double fillOpacity = 0; // of the primary label colour
    double opacity = 1;

    bool operator==(const IconButtonLook &) const = default;
};
IconButtonLook resolveIconButtonLook(bool pressed, bool hovered, bool enabled);

// The capsule label of a pull-down menu: highlighted while the pointer is
// over it, whether or not the menu is enabled.
double menuLabelHighlight(bool hovered);

} // namespace quorvel
