#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <utility>

namespace quorvel {

// Hops a call onto the thread of `receiver` (the main thread for the model and
// the views). Nothing runs if the receiver is gone by then.
template<typename Function> void runOnMainThread(QObject *receiver, Function &&function)
{
    QObject *target = receiver ? receiver : QCoreApplication::instance();
    if (!target)
        return;
    QMetaObject::invokeMethod(target, std::forward<Function>(function), Qt::QueuedConnection);
}

} // namespace quorvel
