/*
 * Sets a button's label and, if the button gets too wide, searches by halving for the longest
 * middle-cut name that fits.
 */
#include "Quorvel/editor/sidebar/CardButtonTitle.h"

#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/PlainText.h"

#include <QFontMetricsF>

namespace quorvel {

void CardButtonTitle::fit(GlassButton &button, const QString &prefix, const QString &name, const QString &suffix,
                          int maximumWidth)
{
    const auto show = [&](const QString &shownName) {
        button.setText(PlainText::mnemonicSafe(prefix + shownName + suffix));
        return button.sizeHint().width() <= maximumWidth;
    };
    if (show(name))
        return;
    // The widest middle-cut name that fits; the button measures its own label.
    const QFontMetricsF metrics(button.font());
    double fits = 0;
    double tooWide = metrics.horizontalAdvance(name);
    // A name 200 wide needs nine halvings to bring the gap under 0.5 (200 / 512 is about 0.39).
    for (int step = 0; step < 14 && tooWide - fits > 0.5; ++step) {
        const double middle = (fits + tooWide) / 2;
        if (show(metrics.elidedText(name, Qt::ElideMiddle, middle)))
            fits = middle;
        else
            tooWide = middle;
    }
    // The last try may have been too wide and still be on the button, so the best width is set
    // again.
    show(metrics.elidedText(name, Qt::ElideMiddle, fits));
}

} // namespace quorvel
