#pragma once

#include <QColor>

class QPalette;
class QWidget;

namespace quorvel {

// Colours with a meaning in the application's look.
enum class UiColorRole {
    primaryLabel,
    secondaryLabel,
    tertiaryLabel,
    accent,
    orange,
    green,
    red,
    blue,
    white,
};

// The opaque bases a window paints itself, and the translucent glass.
enum class UiMaterial {
    window, // a window's own background
    underPage, // behind pages and canvases
    card, // cards and grouped forms
    bar, // bars along a window's edge
    regular, // the glass of buttons and rows (translucent)
    thin, // lighter glass (translucent)
};

// One table of the look's colours. Nothing assumes a compositor: every
// window paints an opaque base, and glass is translucent only over that.
//
// Text reads on every base and on glass over it: labels and the hues reach
// a contrast of 4.5:1 (darker shades of the hues on light, lighter on dark);
// the fills carry white labels at 4.5:1, also under the hover highlight.
// Tertiary is for marks beside text (chevrons, handles), not for text.
struct UiPalette {
    bool dark = false;

    QColor window;
    QColor underPage;
    QColor card;
    QColor bar;
    QColor regularMaterial;
    QColor thinMaterial;

    QColor primaryLabel;
    QColor secondaryLabel;
    QColor tertiaryLabel;
    QColor separator;

    // The hues as text and marks.
    QColor accent;
    QColor orange;
    QColor green;
    QColor red;
    QColor blue;

    // The hues behind white labels: prominent buttons, the selection, the
    // live tiles, switches that are on.
    QColor accentFill;
    QColor redFill;
    QColor greyFill;

    // The house palette's bases of text fields and lists.
    QColor fieldBase;

    QColor color(UiColorRole role) const;
    // The hue's fill behind white labels (accent, red); the colour itself for
    // the others.
    QColor fill(UiColorRole role) const;
    QColor material(UiMaterial material) const;
};

class UiColors {
public:
    static const UiPalette &light();
    static const UiPalette &dark();
    // The table that suits a Qt palette: dark when its window colour is dark.
    static const UiPalette &forPalette(const QPalette &palette);
    // The table for a widget's own palette, so a subtree can be dark.
    static const UiPalette &of(const QWidget *widget);
    // The application's palette.
    static const UiPalette &current();

    // A colour at a given opacity (multiplied into its own alpha).
    static QColor withOpacity(QColor color, double opacity);
    // A translucent colour laid over an opaque one.
    static QColor over(const QColor &top, const QColor &base);
    // The contrast ratio of text in `foreground` (laid over the background)
    // on an opaque `background`: 1 to 21.
    static double contrast(const QColor &foreground, const QColor &background);
};

} // namespace quorvel
