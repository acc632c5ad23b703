#pragma once

#include <QColor>
#include <QRegion>
#include <QSize>

class QPainter;
class QStyleOption;
class QStyleOptionMenuItem;
class QWidget;

namespace quorvel {

struct UiPalette;

// Menus and the lists of pop-ups: a rounded card with a hairline edge and,
// where the desktop blends translucent windows (or the menu is drawn inside
// another widget), a soft shadow around it; elsewhere the corners are cut
// by a mask. Entries are highlighted with the accent on a rounded band,
// separators run the card's full width, chosen entries carry a check mark.
class MenuLook {
public:
    static constexpr double cornerRadius = 9;
    static constexpr int shadowRoom = 10;
    static constexpr int padding = 5;

    // Whether the menu or pop-up list is drawn with its shadow around it.
    static bool hasShadow(const QWidget *menu);
    // Set on a menu window before it is first shown, where the desktop
    // blends translucent windows.
    static void prepareWindow(QWidget *menu);

    // The room between the widget's edge and the inside of the card.
    static int panelWidth(const QWidget *menu);
    // The visible card within the widget.
    static QRect cardRect(const QRect &rect, const QWidget *menu);
    // The rounded outline of the card, for menus without a shadow.
    static QRegion mask(const QRect &rect, const QWidget *menu);

    // The card's colour: a little lighter than the window it opens over.
    static QColor cardColor(const UiPalette &palette);

    // From a pop-up list's card to the text of its entries, which carry the
    // check mark column.
    static int listTextInset();

    static void paintPanel(QPainter &painter, const QStyleOption &option, const QWidget *menu);
    static void paintItem(QPainter &painter, const QStyleOptionMenuItem &option);
    static QSize itemSize(const QStyleOptionMenuItem &option, const QSize &contents);
};

} // namespace quorvel
