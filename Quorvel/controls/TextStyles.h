#pragma once

#include <QFont>

namespace quorvel {

// The text styles of the look. Sizes are in logical pixels, as the look's
// other measures are, so text keeps its proportion to paddings and heights.
enum class UiTextStyle {
    title2,
    title3,
    headline,
    body,
    callout,
    caption,
    caption2,
};

class TextStyles {
public:
    static int pixelSize(UiTextStyle style);
    // The desktop's standard font family in the style's size and weight.
    static QFont font(UiTextStyle style);
    static QFont font(UiTextStyle style, QFont::Weight weight);
    // The monospaced variant, for shortcuts and figures that must line up.
    static QFont monospaced(UiTextStyle style);
    // The standard family at a given size and weight.
    static QFont system(double pixelSize, QFont::Weight weight = QFont::Normal);
};

} // namespace quorvel
