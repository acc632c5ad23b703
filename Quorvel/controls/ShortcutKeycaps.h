#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

class QPainter;
class QRectF;

namespace quorvel {

// A shortcut as the views show it: its keys one by one for keycaps, and the
// whole text for help texts ("Ctrl+Alt+1").
struct ShortcutLabel {
    QStringList keys;
    QString text;

    bool operator==(const ShortcutLabel &) const = default;
};

// A shortcut drawn compactly beside a name: small keycaps ("Ctrl" "Alt"
// "1") in a small font. A shortcut is shown whole or not at all, and gives
// way before the name it stands beside is cut; its full text belongs in the
// help text.
class ShortcutKeycaps {
public:
    static constexpr double gapToName = 6;

    static QFont font();
    static double width(const QStringList &keys);
    static double height();
    // The keycaps from the left edge of the box, centred in its height.
    static void paint(QPainter &painter, const QRectF &box, const QStringList &keys, const QColor &color);
    // Whether the keycaps stand beside a name in a room: only while the
    // name fits whole beside them.
    static bool fitBeside(double nameWidth, double capsWidth, double room);
};

} // namespace quorvel
