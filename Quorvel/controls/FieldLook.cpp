/*
 * Paints a text field in layers: the rounded fill, a thin line along its edge, then a ring if it
 * is enabled and has the focus.
 */
#include "Quorvel/controls/FieldLook.h"

#include "Quorvel/controls/GlassPainter.h"
#include "Quorvel/controls/UiColors.h"

#include <QPainter>
#include <QStyleOption>

namespace quorvel {

void FieldLook::paint(QPainter &painter, const QStyleOption &option)
{
    const UiPalette &palette = UiColors::forPalette(option.palette);
    const bool enabled = option.state & QStyle::State_Enabled;
    const QRectF field = QRectF(option.rect).adjusted(1, 1, -1, -1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(GlassPainter::roundedRect(field, cornerRadius),
                     enabled ? option.palette.base() : UiColors::withOpacity(option.palette.base().color(), 0.5));
    const QColor edge = palette.dark ? UiColors::withOpacity(Qt::white, 0.18) : UiColors::withOpacity(Qt::black, 0.2);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(Qt::NoBrush);
    // A pen of width 1 is centred on its path, so moving the path in by 0.5 keeps the line inside
    // the fill. The radius shrinks with it, from 6 to 5.5, so both curves share their centres.
    painter.drawPath(GlassPainter::roundedRect(field.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
    if (enabled && (option.state & QStyle::State_HasFocus))
        GlassPainter::paintFocusRing(painter, GlassPainter::roundedRect(field, cornerRadius), palette);
    painter.restore();
}

} // namespace quorvel
