#pragma once

#include <QSize>

class QPainter;
class QStyleOptionButton;
class QWidget;

namespace quorvel {

// The stock push buttons of dialogs (message boxes, file dialogs) as glass
// capsules: the default button prominent, as the application's own buttons.
class PushButtonLook {
public:
    static bool isProminent(const QStyleOptionButton &option);
    static void paintBevel(QPainter &painter, const QStyleOptionButton &option);
    static void paintLabel(QPainter &painter, const QStyleOptionButton &option);
    static QSize size(const QStyleOptionButton &option, const QSize &contents);
};

} // namespace quorvel
