/*
 * Computes where a slider's knob stands and paints the track, the filled part and the knob around
 * it. Painting takes the knob's rectangle from the geometry function and lines the track up with
 * its centre, so a change to the geometry moves the drawing too. Nothing is stored between calls;
 * value, direction and state come from the option. The layers go from the track up to the knob,
 * and the order matters because each covers part of the one before.
 */
#include "Quorvel/controls/SliderLook.h"

#include "Quorvel/controls/GlassPainter.h"
#include "Quorvel/controls/IndicatorLook.h"
#include "Quorvel/controls/UiColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

namespace quorvel {

namespace {
constexpr double trackWidth = 4;
constexpr double disabledOpacity = 0.45;

bool horizontal(const QStyleOptionSlider &option)
{
    return option.orientation == Qt::Horizontal;
}
} // namespace

QRect SliderLook::subControlRect(QStyle::SubControl control, const QStyleOptionSlider &option)
{
    const QRect groove = option.rect;
    if (control == QStyle::SC_SliderGroove)
        return groove;
    // Other parts, such as tick marks, get an empty rectangle.
    if (control != QStyle::SC_SliderHandle)
        return QRect();
    const int length = horizontal(option) ? groove.width() : groove.height();
    // The knob's leading edge travels over the length less one knob. On a groove 118 long that is
    // 100, so a value halfway puts the edge at 50 and the centre at 59. The floor of 0 covers a
    // groove shorter than the knob.
    const int span = std::max(0, length - knob);
    // Vertical sliders have their minimum at the bottom.
    const int at = QStyle::sliderPositionFromValue(option.minimum, option.maximum, option.sliderPosition, span,
                                                   horizontal(option) ? option.upsideDown : !option.upsideDown);
    // QRect::center rounds down for an even height, and the added 1 makes up for it: in a groove
    // 24 high starting at 0 the centre is 11, so the knob starts at 3 and leaves 3 below.
    if (horizontal(option))
        return QRect(groove.left() + at, groove.center().y() - knob / 2 + 1, knob, knob);
    return QRect(groove.center().x() - knob / 2 + 1, groove.top() + at, knob, knob);
}

void SliderLook::paint(QPainter &painter, const QStyleOptionSlider &option)
{
    const UiPalette &palette = UiColors::forPalette(option.palette);
    const bool enabled = option.state & QStyle::State_Enabled;
    const QRectF handle = QRectF(subControlRect(QStyle::SC_SliderHandle, option));
    const QRectF groove = QRectF(option.rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Set on the painter before anything is drawn, so track, fill and knob fade together.
    if (!enabled)
        painter.setOpacity(disabledOpacity);

    QRectF track;
    QRectF filled;
    const double half = knob / 2.0;
    if (horizontal(option)) {
        // The track is inset by half a knob at both ends, so it begins and ends where the knob's
        // centre stands at the extremes.
        track = QRectF(groove.left() + half, handle.center().y() - trackWidth / 2, groove.width() - knob, trackWidth);
        filled = option.upsideDown
            ? QRectF(handle.center().x(), track.top(), track.right() - handle.center().x(), trackWidth)
            : QRectF(track.left(), track.top(), handle.center().x() - track.left(), trackWidth);
    } else {
        track = QRectF(handle.center().x() - trackWidth / 2, groove.top() + half, trackWidth, groove.height() - knob);
        filled = option.upsideDown
            ? QRectF(track.left(), track.top(), trackWidth, handle.center().y() - track.top())
            : QRectF(track.left(), handle.center().y(), trackWidth, track.bottom() - handle.center().y());
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(IndicatorLook::offColor(palette));
    painter.drawRoundedRect(track, trackWidth / 2, trackWidth / 2);
    painter.setBrush(palette.accentFill);
    painter.drawRoundedRect(filled, trackWidth / 2, trackWidth / 2);

    // The switch's knob, with a hairline so it stands out on light forms.
    const QRectF knobRect = handle.adjusted(1, 1, -1, -1);
    painter.setBrush(UiColors::withOpacity(Qt::black, 0.2));
    painter.drawEllipse(knobRect.translated(0, 0.75).adjusted(-0.25, -0.25, 0.25, 0.25));
    const bool pressed = (option.state & QStyle::State_Sunken) && (option.activeSubControls & QStyle::SC_SliderHandle);
    painter.setBrush(pressed ? QColor(236, 236, 236) : QColor(Qt::white));
    painter.setPen(QPen(UiColors::withOpacity(Qt::black, 0.12), 0.5));
    painter.drawEllipse(knobRect);
    // The ring needs the keyboard focus flag as well as focus, so a slider focused by other means
    // is drawn without it.
    if (enabled && (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange)) {
        QPainterPath ring;
        ring.addEllipse(knobRect.adjusted(-2, -2, 2, 2));
        GlassPainter::paintFocusRing(painter, ring, palette);
    }
    painter.restore();
}

} // namespace quorvel
