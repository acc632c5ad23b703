/*
 * Measures and paints a dialog's push button as a glass capsule. Both painters turn the style
 * option into a button state, resolve that into colours and opacity, and draw within the option's
 * rect less the shadow margins. size adds the same margins around the capsule, so the two sides
 * must change together.
 */
#include "Quorvel/controls/PushButtonLook.h"

#include "Quorvel/controls/CapsuleLabel.h"
#include "Quorvel/controls/GlassLook.h"
#include "Quorvel/controls/GlassPainter.h"
#include "Quorvel/controls/TextStyles.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace quorvel {

namespace {
GlassButtonState stateOf(const QStyleOptionButton &option)
{
    GlassButtonState state;
    state.prominent = PushButtonLook::isProminent(option);
    // A checked button carries State_On and so looks pressed for as long as it stays checked.
    state.pressed = option.state & (QStyle::State_Sunken | QStyle::State_On);
    state.hovered = option.state & QStyle::State_MouseOver;
    state.enabled = option.state & QStyle::State_Enabled;
    return state;
}

QRectF capsuleOf(const QStyleOptionButton &option)
{
    return QRectF(option.rect.marginsRemoved(GlassMetrics::shadowMargins()));
}
} // namespace

bool PushButtonLook::isProminent(const QStyleOptionButton &option)
{
    return option.features & QStyleOptionButton::DefaultButton;
}

void PushButtonLook::paintBevel(QPainter &painter, const QStyleOptionButton &option)
{
    const UiPalette &palette = UiColors::forPalette(option.palette);
    const GlassLook look = resolveGlassLook(stateOf(option), palette);
    // The save and restore keep the opacity and antialiasing set here from leaking into what Qt
    // draws next with the same painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity);
    GlassBackground glass;
    glass.shape = GlassPainter::capsule(capsuleOf(option));
    glass.tint = look.tint;
    glass.highlight = look.highlight;
    GlassPainter::paintBehind(painter, glass, palette);
    GlassPainter::paintEdge(painter, glass);
    // The ring shows only when the keyboard moved the focus, not after a click. It lies 1.5 pixels
    // outside the capsule, in the room the shadow margins leave.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange))
        GlassPainter::paintFocusRing(painter, GlassPainter::capsule(capsuleOf(option).adjusted(-1.5, -1.5, 1.5, 1.5)),
                                     palette);
    painter.restore();
}

void PushButtonLook::paintLabel(QPainter &painter, const QStyleOptionButton &option)
{
    const UiPalette &palette = UiColors::forPalette(option.palette);
    const GlassLook look = resolveGlassLook(stateOf(option), palette);
    painter.save();
    painter.setOpacity(look.opacity);
    const QFont font = TextStyles::system(look.metrics.fontPixelSize, QFont::Medium);
    CapsuleLabel::paint(painter, capsuleOf(option), option.text, QString(), font, look.label);
    painter.restore();
}

QSize PushButtonLook::size(const QStyleOptionButton &option, const QSize &)
{
    const GlassMetrics metrics = GlassMetrics::forSize(false);
    const QFont font = TextStyles::system(metrics.fontPixelSize, QFont::Medium);
    const QSizeF label = CapsuleLabel::size(option.text, QString(), font);
    // Label sizes are fractional and are rounded up, so the text is not clipped: a label 16.2 high
    // counts as 17 before the padding is added.
    const int height = std::max<int>(metrics.minHeight, int(std::ceil(label.height())) + 2 * metrics.paddingV);
    // Dialog buttons line up at a common width, as the desktop's do.
    const int width = std::max<int>(80, int(std::ceil(label.width())) + 2 * metrics.paddingH);
    const QMargins shadow = GlassMetrics::shadowMargins();
    // The minimum of 80 is the capsule's width; the button itself is wider by the left and right
    // shadow margins.
    return QSize(width + shadow.left() + shadow.right(), height + shadow.top() + shadow.bottom());
}

} // namespace quorvel
