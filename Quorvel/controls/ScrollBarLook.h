#pragma once

#include <QStyle>

class QPainter;
class QStyleOptionSlider;

namespace quorvel {

// Thin scroll bars without arrows: a capsule handle in the label colour on
// a clear track, a little wider and darker under the pointer and while it
// is dragged. Nothing shows while there is nothing to scroll.
class ScrollBarLook {
public:
    static constexpr int extent = 10;
    static constexpr int minimumHandle = 28;

    static QRect subControlRect(QStyle::SubControl control, const QStyleOptionSlider &option);
    static void paint(QPainter &painter, const QStyleOptionSlider &option);
};

} // namespace quorvel
