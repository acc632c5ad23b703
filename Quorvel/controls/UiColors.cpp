#include "Quorvel/controls/UiColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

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
    p.primaryLabel = rgba(0, 0, 0, 0.85);
    p.secondaryLabel = rgba(0, 0, 0, 0.5);
    p.tertiaryLabel = rgba(0, 0, 0, 0.26);
    p.separator = rgba(0, 0, 0, 0.1);
    p.accent = rgba(0, 122, 255);
    p.orange = rgba(255, 149, 0);
    p.green = rgba(40, 205, 65);
    p.red = rgba(255, 59, 48);
    p.blue = rgba(0, 122, 255);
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
    p.primaryLabel = rgba(255, 255, 255, 0.85);
    p.secondaryLabel = rgba(255, 255, 255, 0.55);
    p.tertiaryLabel = rgba(255, 255, 255, 0.25);
    p.separator = rgba(255, 255, 255, 0.1);
    p.accent = rgba(10, 132, 255);
    p.orange = rgba(255, 159, 10);
    p.green = rgba(50, 215, 75);
    p.red = rgba(255, 69, 58);
    p.blue = rgba(10, 132, 255);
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
    return primaryLabel;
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
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace quorvel
