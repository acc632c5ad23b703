/*
 * Paints check boxes, radio buttons and the marks of menu entries, keeping no state between calls.
 * For the first two, begin() saves the painter, fades it when disabled and turns the style option
 * into flags and a square box, and the paint method has to end with the matching restore(). They
 * paint from back to front: body, pressed shade, mark, focus ring. Marks are fractions of their
 * box, so they shrink along with it.
 */
#include "Quorvel/controls/IndicatorLook.h"

#include "Quorvel/controls/GlassPainter.h"
#include "Quorvel/controls/UiColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace quorvel {

namespace {
constexpr double disabledOpacity = 0.45;
constexpr double cornerRadius = 4.5;

// A centred square of at most 16 a side: a rectangle of 40 × 20 at 0, 0 gives a box of 16 at 12,
// 2, and one 10 high gives a box of 10.
QRectF indicatorBox(const QRect &rect)
{
    const double side = std::min({double(rect.width()), double(rect.height()), double(IndicatorLook::edge)});
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(rect).center());
    return box;
}

// An open line of three points, meant to be stroked without a brush, which would fill the angle.
// In a box of 16 at 0, 0 it runs from 3.84, 8.48 down to 6.72, 11.36 and up to 12.32, 5.12.
QPainterPath checkMark(const QRectF &box)
{
    QPainterPath path;
    path.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.53);
    path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.71);
    path.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.32);
    return path;
}

// The parts both indicators share: fading, the pressed shade, the ring.
struct IndicatorState {
    bool on;
    bool partly;
    bool pressed;
    bool focused;
};

struct Indicator {
    // Only a reference, so the palette must outlive the painting.
    const UiPalette &palette;
    IndicatorState state;
    QRectF box;
};

// Saves the painter and sets it up as both indicators draw.
Indicator begin(QPainter &painter, const QStyleOption &option)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!(option.state & QStyle::State_Enabled))
        painter.setOpacity(disabledOpacity);
    // The ring needs both focus flags: a box focused by a click shows none, one reached by
    // keyboard does.
    const IndicatorState state{bool(option.state & QStyle::State_On), bool(option.state & QStyle::State_NoChange),
                               bool(option.state & QStyle::State_Sunken),
                               (option.state & QStyle::State_HasFocus)
                                   && (option.state & QStyle::State_KeyboardFocusChange)};
    return {UiColors::forPalette(option.palette), state, indicatorBox(option.rect)};
}
} // namespace

QColor IndicatorLook::offColor(const UiPalette &palette)
{
    return UiColors::withOpacity(palette.primaryLabel, palette.dark ? 0.25 : 0.14);
}

void IndicatorLook::paintCheckBox(QPainter &painter, const QStyleOption &option)
{
    const auto [palette, state, box] = begin(painter, option);
    const QPainterPath shape = GlassPainter::roundedRect(box, cornerRadius);
    const bool filled = state.on || state.partly;
    painter.fillPath(shape, filled ? palette.accentFill : offColor(palette));
    if (state.pressed)
        painter.fillPath(shape, UiColors::withOpacity(Qt::black, 0.1));
    QPen pen(Qt::white, box.width() / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The dash wins if both flags are set. In a box of 16 it runs from 4.48 to 11.52, with a pen 2
    // wide.
    if (state.partly)
        painter.drawLine(QPointF(box.left() + box.width() * 0.28, box.center().y()),
                         QPointF(box.right() - box.width() * 0.28, box.center().y()));
    else if (state.on)
        painter.drawPath(checkMark(box));
    // The ring's outline lies 2 outside the box, and its radius grows by 2 to 6.5 so that the
    // corners stay parallel.
    if (state.focused)
        GlassPainter::paintFocusRing(painter, GlassPainter::roundedRect(box.adjusted(-2, -2, 2, 2), cornerRadius + 2),
                                     palette);
    painter.restore();
}

void IndicatorLook::paintRadioButton(QPainter &painter, const QStyleOption &option)
{
    const auto [palette, state, box] = begin(painter, option);
    painter.setPen(Qt::NoPen);
    painter.setBrush(state.on ? palette.accentFill : offColor(palette));
    painter.drawEllipse(box);
    if (state.pressed) {
        painter.setBrush(UiColors::withOpacity(Qt::black, 0.1));
        painter.drawEllipse(box);
    }
    if (state.on) {
        // The switch's knob, small.
        const double knob = box.width() * 0.42;
        QRectF dot(0, 0, knob, knob);
        dot.moveCenter(box.center());
        painter.setBrush(UiColors::withOpacity(Qt::black, 0.18));
        // The shadow goes first and half a pixel lower, so the white dot leaves only its lower rim
        // visible.
        painter.drawEllipse(dot.translated(0, 0.5));
        painter.setBrush(Qt::white);
        painter.drawEllipse(dot);
    }
    if (state.focused) {
        QPainterPath ring;
        ring.addEllipse(box.adjusted(-2, -2, 2, 2));
        GlassPainter::paintFocusRing(painter, ring, palette);
    }
    painter.restore();
}

void IndicatorLook::paintMenuMark(QPainter &painter, const QRectF &box, bool exclusive, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(box.width(), box.height());
    QRectF square(0, 0, side, side);
    // Works on the largest centred square, so a box that isn't square doesn't stretch the mark.
    square.moveCenter(box.center());
    if (exclusive) {
        const double dot = side * 0.4;
        QRectF disc(0, 0, dot, dot);
        disc.moveCenter(square.center());
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(disc);
    } else {
        // The line never gets thinner than 1.5: a side of 14 gives 1.75, while 10 would give 1.25
        // and takes 1.5.
        painter.setPen(QPen(color, std::max(1.5, side / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(checkMark(square));
    }
    painter.restore();
}

} // namespace quorvel
