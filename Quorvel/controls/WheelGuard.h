#pragma once

#include <QObject>

class QWidget;

namespace quorvel {

// Pop-ups, sliders and number boxes take the mouse wheel only while they
// have the focus: a wheel turn over one that has not passes on to what
// holds it (the scrolling column), so scrolling a form never changes a
// setting on its way. A control never takes the focus by the wheel. The
// application style guards every such control; this is the one mechanism.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    // Whether a widget is a control that the wheel would change.
    static bool wants(const QWidget *widget);
    static void guard(QWidget *control);
    static void release(QWidget *control);
    static bool isGuarded(const QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    static WheelGuard &instance();
};

} // namespace quorvel
