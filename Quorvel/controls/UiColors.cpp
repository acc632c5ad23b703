/*
 * Holds a light and a dark set of colours and does the arithmetic on them. The lightness of a
 * window colour decides which set applies, taken from a widget's palette or from the
 * application's. The chosen set then turns a role or a material into a colour. The blending and
 * contrast functions depend only on the colours passed in.
 */
#include "Quorvel/controls/UiColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include <cmath>

namespace quorvel {

namespace {

QColor rgba(int r, int g, int b, double a = 1.0)
{
    QColor c(r, g, b);
    c.setAlphaF(float(a));
    return c;
}

UiPalette makeLight()
{
    UiPalette p;
    p.dark = false;
    p.window = rgba(236, 236, 236);
    p.underPage = rgba(226, 226, 226);
    p.card = rgba(246, 246, 246);
    p.bar = rgba(242, 242, 242);
    p.regularMaterial = rgba(252, 252, 252, 0.86);
    p.thinMaterial = rgba(255, 255, 255, 0.6);
    // Labels are black with an alpha, so their final shade depends on what lies beneath: 0.85 over
    // the window's 236 gives about 35.
    p.primaryLabel = rgba(0, 0, 0, 0.85);
    p.secondaryLabel = rgba(0, 0, 0, 0.62);
    p.tertiaryLabel = rgba(0, 0, 0, 0.45);
    p.separator = rgba(0, 0, 0, 0.1);
    p.accent = rgba(0, 96, 204);
    p.orange = rgba(144, 82, 0);
    p.green = rgba(20, 112, 36);
    p.red = rgba(196, 22, 12);
    p.blue = rgba(0, 96, 204);
    p.accentFill = rgba(0, 86, 184);
    p.redFill = rgba(200, 18, 8);
    p.greyFill = rgba(84, 84, 88);
    p.fieldBase = rgba(255, 255, 255);
    return p;
}

UiPalette makeDark()
{
    UiPalette p;
    p.dark = true;
    p.window = rgba(40, 40, 42);
    p.underPage = rgba(30, 30, 31);
    p.card = rgba(50, 50, 52);
    p.bar = rgba(46, 46, 48);
    p.regularMaterial = rgba(82, 82, 86, 0.72);
    p.thinMaterial = rgba(100, 100, 104, 0.45);
    p.primaryLabel = rgba(255, 255, 255, 0.88);
    p.secondaryLabel = rgba(255, 255, 255, 0.66);
    p.tertiaryLabel = rgba(255, 255, 255, 0.45);
    p.separator = rgba(255, 255, 255, 0.12);
    p.accent = rgba(136, 194, 255);
    p.orange = rgba(255, 170, 40);
    p.green = rgba(60, 220, 90);
    p.red = rgba(255, 160, 152);
    p.blue = rgba(136, 194, 255);
    // The accent and red fills keep their light-palette values, while the accent and red above
    // turn pale. The two kinds are not interchangeable in this set.
    p.accentFill = rgba(0, 86, 184);
    p.redFill = rgba(200, 18, 8);
    p.greyFill = rgba(100, 100, 105);
    p.fieldBase = rgba(30, 30, 32);
    return p;
}

} // namespace

QColor UiPalette::color(UiColorRole role) const
{
    switch (role) {
    case UiColorRole::primaryLabel:
        return primaryLabel;
    case UiColorRole::secondaryLabel:
        return secondaryLabel;
    case UiColorRole::tertiaryLabel:
        return tertiaryLabel;
    case UiColorRole::accent:
        return accent;
    case UiColorRole::orange:
        return orange;
    case UiColorRole::green:
        return green;
    case UiColorRole::red:
        return red;
    case UiColorRole::blue:
        return blue;
    case UiColorRole::white:
        return QColor(Qt::white);
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // warn when a new role is left out.
    return primaryLabel;
}

QColor UiPalette::fill(UiColorRole role) const
{
    switch (role) {
    case UiColorRole::accent:
    case UiColorRole::blue:
        return accentFill;
    case UiColorRole::red:
        return redFill;
    default:
        // Roles without a fill of their own, such as orange and green, give the same colour as
        // color().
        return color(role);
    }
}

QColor UiPalette::material(UiMaterial which) const
{
    switch (which) {
    case UiMaterial::window:
        return window;
    case UiMaterial::underPage:
        return underPage;
    case UiMaterial::card:
        return card;
    case UiMaterial::bar:
        return bar;
    case UiMaterial::regular:
        return regularMaterial;
    case UiMaterial::thin:
        return thinMaterial;
    }
    return window;
}

const UiPalette &UiColors::light()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const UiPalette palette = makeLight();
    return palette;
}

const UiPalette &UiColors::dark()
{
    static const UiPalette palette = makeDark();
    return palette;
}

const UiPalette &UiColors::forPalette(const QPalette &palette)
{
    // Lightness runs from 0 to 255. The light set's own window gives 236 and the dark one's 41;
    // exactly 128 counts as light.
    return palette.color(QPalette::Window).lightness() < 128 ? dark() : light();
}

const UiPalette &UiColors::of(const QWidget *widget)
{
    return widget ? forPalette(widget->palette()) : current();
}

const UiPalette &UiColors::current()
{
    return forPalette(QGuiApplication::palette());
}

QColor UiColors::withOpacity(QColor color, double opacity)
{
    // Scales the alpha the colour already has: a label at 0.62 with opacity 0.5 ends at 0.31.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor UiColors::over(const QColor &top, const QColor &base)
{
    // The base counts as opaque, its own alpha is not read, and the result is opaque. White at
    // 0.12 over a grey of 40 gives about 66.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + base.redF() * (1 - a)),
                            float(top.greenF() * a + base.greenF() * (1 - a)),
                            float(top.blueF() * a + base.blueF() * (1 - a)));
}

double UiColors::contrast(const QColor &foreground, const QColor &background)
{
    // Relative luminance of sRGB, as the accessibility guidelines define it.
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    // The foreground is blended first because label colours are translucent and their luminance
    // alone would not match what is seen.
    const double a = luminance(over(foreground, background));
    const double b = luminance(background);
    // Dividing the lighter by the darker keeps the ratio between 1 and 21: black on white gives
    // 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace quorvel
