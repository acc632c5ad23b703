#pragma once

#include <QStyle>

class QPainter;
class QStyleOptionComboBox;
class QWidget;

namespace quorvel {

// Pop-up menus (QComboBox) as glass capsules: the chosen entry and a
// chevron, the size of the glass buttons around them (compact in the
// inspector), with room for the glass's shadow inside the widget as the
// buttons keep it. Editable boxes are left to the base style.
class ComboBoxLook {
public:
    static bool handles(const QStyleOptionComboBox &option);
    static QRect subControlRect(QStyle::SubControl control, const QStyleOptionComboBox &option, const QWidget *widget);
    static QSize sizeFromContents(const QStyleOptionComboBox &option, const QSize &contents, const QWidget *widget);
    static void paint(QPainter &painter, const QStyleOptionComboBox &option, const QWidget *widget);
    // The chosen entry's text and icon in the field, cut at its end.
    static void paintLabel(QPainter &painter, const QStyleOptionComboBox &option, const QWidget *widget);
    static QRect capsuleRect(const QRect &rect);
    // Where the open list lies: its entries' text over the box's text, the
    // list as much wider on the right; `shadowRoom` the room its window
    // keeps around the card.
    static QRect popupRect(const QStyleOptionComboBox &option, const QWidget *widget, int shadowRoom);
};

} // namespace quorvel
