/*
 * Supplies the clock's ready-made formats and the look a new clock starts with. ClockContent's
 * member initialisers call the two default functions, so a change there reaches every clock made
 * without its own style or background.
 */
#include "Quorvel/model/ClockContent.h"

namespace quorvel {

const QList<ClockContent::Preset> &ClockContent::presets()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Labels are fixed samples, not computed from the pattern.
    static const QList<Preset> list{
        {QStringLiteral("14:05"), QStringLiteral("HH:mm")},
        {QStringLiteral("14:05:09"), QStringLiteral("HH:mm:ss")},
        {QStringLiteral("2:05 PM"), QStringLiteral("h:mm a")},
        {QStringLiteral("2:05:09 PM"), QStringLiteral("h:mm:ss a")},
        {QStringLiteral("Tuesday"), QStringLiteral("EEEE")},
        {QStringLiteral("9 December 2026"), QStringLiteral("d MMMM yyyy")},
        {QStringLiteral("Tue 9 Dec"), QStringLiteral("EEE d MMM")},
        {QStringLiteral("Tue 9 Dec \u00B7 14:05"), QStringLiteral("EEE d MMM \u00B7 HH:mm")},
        {QStringLiteral("09/12/2026"), QStringLiteral("dd/MM/yyyy")},
        {QStringLiteral("12/09/2026"), QStringLiteral("MM/dd/yyyy")},
        {QStringLiteral("2026-12-09"), QStringLiteral("yyyy-MM-dd")},
    };
    return list;
}

TextStyle ClockContent::defaultStyle()
{
    // The default text style (System, bold, solid white, no outline) at another size.
    TextStyle style;
    style.fontSize = 48;
    style.alignment = TextAlign::center;
    return style;
}

BoxStyle ClockContent::defaultBackground()
{
    return BoxStyle{Fill::solid(RGBA{0, 0, 0, 0.45}), 16, Stroke{}};
}

} // namespace quorvel
