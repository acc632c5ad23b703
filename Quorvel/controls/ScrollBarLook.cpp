/*
 * Turns a scroll bar's style option into the rectangles of its parts and paints the handle. Both
 * jobs work from the option alone and keep no state between calls. Painting asks the geometry
 * function for the handle, so the capsule on screen and the reported rectangle come from one
 * calculation. The areas before and after the handle share out the rest of the groove.
 */
#include "Quorvel/controls/ScrollBarLook.h"

#include "Quorvel/controls/UiColors.h"

#include <QPainter>
#include <QStyleOptionSlider>

namespace quorvel {

namespace {
constexpr double restingWidth = 6;
constexpr double activeWidth = 8;

bool horizontal(const QStyleOptionSlider &option)
{
    return option.orientation == Qt::Horizontal;
}
} // namespace

QRect ScrollBarLook::subControlRect(QStyle::SubControl control, const QStyleOptionSlider &option)
{
    const QRect groove = option.rect;
    const int length = horizontal(option) ? groove.width() : groove.height();
    const int range = option.maximum - option.minimum;
    int handleLength = length;
    // The handle takes the page's share of the whole content: with a range of 300, a page of 100
    // and a groove of 200 it is 100 * 200 / 400 = 50 long. The product is formed in 64 bits
    // because it can exceed an int. On a groove shorter than minimumHandle the lower bound drops
    // to the groove's length, since std::clamp needs its bounds in order.
    if (range > 0) {
        const qint64 wanted = qint64(option.pageStep) * length / (qint64(range) + option.pageStep);
        handleLength = std::clamp(int(wanted), std::min(minimumHandle, length), length);
    }
    // The handle's start can travel only over what its length leaves free, so at the maximum its
    // far end meets the end of the groove.
    const int start = QStyle::sliderPositionFromValue(option.minimum, option.maximum, option.sliderPosition,
                                                      length - handleLength, option.upsideDown);
    const auto along = [&](int from, int size) {
        return horizontal(option) ? QRect(groove.left() + from, groove.top(), size, groove.height())
                                  : QRect(groove.left(), groove.top() + from, groove.width(), size);
    };
    switch (control) {
    case QStyle::SC_ScrollBarGroove:
        return groove;
    case QStyle::SC_ScrollBarSlider:
        return along(start, handleLength);
    case QStyle::SC_ScrollBarSubPage:
        return along(0, start);
    case QStyle::SC_ScrollBarAddPage:
        return along(start + handleLength, length - start - handleLength);
    default:
        // No arrow buttons, no first and last.
        return QRect();
    }
}

void ScrollBarLook::paint(QPainter &painter, const QStyleOptionSlider &option)
{
    if (option.maximum <= option.minimum || !(option.state & QStyle::State_Enabled))
        return;
    const UiPalette &palette = UiColors::forPalette(option.palette);
    const bool dragging
        = (option.state & QStyle::State_Sunken) && option.activeSubControls == QStyle::SC_ScrollBarSlider;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const double width = hovered || dragging ? activeWidth : restingWidth;
    const double opacity = dragging ? 0.55 : hovered ? 0.45 : 0.32;
    const QRectF handle = QRectF(subControlRect(QStyle::SC_ScrollBarSlider, option));
    // The pixel taken off across the bar is overwritten below; what remains is the gap at the two
    // ends of the capsule.
    QRectF capsule = handle.adjusted(1, 1, -1, -1);
    if (horizontal(option)) {
        capsule.setTop(handle.center().y() - width / 2);
        capsule.setHeight(width);
    } else {
        capsule.setLeft(handle.center().x() - width / 2);
        capsule.setWidth(width);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor colour = palette.primaryLabel;
    colour.setAlphaF(float(opacity));
    painter.setBrush(colour);
    const double radius = width / 2;
    painter.drawRoundedRect(capsule, radius, radius);
    painter.restore();
}

} // namespace quorvel
