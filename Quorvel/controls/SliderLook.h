#pragma once

#include <QStyle>

class QPainter;
class QStyleOptionSlider;

namespace quorvel {

// Sliders in the switches' family: a thin track, filled with the accent up
// to the knob, and the switch's white knob with its small shadow.
class SliderLook {
public:
    static constexpr int knob = 18;
    static constexpr int thickness = 24;

    static QRect subControlRect(QStyle::SubControl control, const QStyleOptionSlider &option);
    static void paint(QPainter &painter, const QStyleOptionSlider &option);
};

} // namespace quorvel
