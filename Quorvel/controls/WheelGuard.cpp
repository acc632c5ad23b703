#include "Quorvel/controls/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace quorvel {

namespace {
constexpr const char *guardedProperty = "quorvelWheelGuarded";
}

WheelGuard &WheelGuard::instance()
{
    // Lives as long as the application; filters hold no state of their own.
    static WheelGuard *guard = new WheelGuard(QCoreApplication::instance());
    return *guard;
}

bool WheelGuard::wants(const QWidget *widget)
{
    if (!widget)
        return false;
    // Scroll bars are what the wheel is for.
    if (qobject_cast<const QScrollBar *>(widget))
        return false;
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget);
}

void WheelGuard::guard(QWidget *control)
{
    if (!control || isGuarded(control))
        return;
    // The Qt convention: strong focus (Tab and click), never wheel focus; a
    // control that takes the focus by a click only stays so.
    const Qt::FocusPolicy policy = control->focusPolicy();
    if (policy == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
    control->installEventFilter(&instance());
    control->setProperty(guardedProperty, true);
}

void WheelGuard::release(QWidget *control)
{
    if (!control || !isGuarded(control))
        return;
    control->removeEventFilter(&instance());
    control->setProperty(guardedProperty, QVariant());
}

bool WheelGuard::isGuarded(const QWidget *control)
{
    return control && control->property(guardedProperty).toBool();
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto *control = qobject_cast<QWidget *>(watched);
    if (!control || control->hasFocus())
        return false;
    // Handed up the parents here, as Qt does with a wheel a widget ignores
    // (Qt passes on only the wheel of the pointer, not a sent one).
    const auto &wheel = static_cast<const QWheelEvent &>(*event);
    bool taken = false;
    for (QWidget *holder = control->parentWidget(); holder && !taken; holder = holder->parentWidget()) {
        const QPointF at = control->mapTo(holder, wheel.position());
        QWheelEvent passed(at, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(),
                           wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source());
        passed.setTimestamp(wheel.timestamp());
        passed.ignore();
        QCoreApplication::sendEvent(holder, &passed);
        taken = passed.isAccepted();
        if (holder->isWindow())
            break;
    }
    // Taken here either way: the control never sees it.
    event->setAccepted(taken);
    return true;
}

} // namespace quorvel
