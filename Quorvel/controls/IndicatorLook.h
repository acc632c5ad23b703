#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QStyleOption;

namespace quorvel {

struct UiPalette;

// Check boxes and radio buttons in the switches' family: off, a rounded
// box (or a circle) in the colour of a switch's empty track; on, filled
// with the accent and a white check mark (or the switch's white knob).
// Menus mark their chosen entries with a plain check mark or dot.
class IndicatorLook {
public:
    static constexpr int edge = 16;

    static void paintCheckBox(QPainter &painter, const QStyleOption &option);
    static void paintRadioButton(QPainter &painter, const QStyleOption &option);
    // A check mark, or a dot for one of several exclusive choices.
    static void paintMenuMark(QPainter &painter, const QRectF &box, bool exclusive, const QColor &color);
    // The empty track of a switch, for indicators that are off.
    static QColor offColor(const UiPalette &palette);
};

} // namespace quorvel
