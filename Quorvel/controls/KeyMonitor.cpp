#include "Quorvel/controls/KeyMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace quorvel {

KeyMonitor::KeyMonitor(Claim claims, Handler handle, QObject *parent)
    : QObject(parent), m_claims(std::move(claims)), m_handle(std::move(handle))
{ }

KeyMonitor::~KeyMonitor()
{
    remove();
}

void KeyMonitor::install()
{
    if (m_installed || !QCoreApplication::instance())
        return;
    // Application filters run newest first, so this monitor comes before
    // every one installed earlier.
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

void KeyMonitor::remove()
{
    if (!m_installed)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
}

bool KeyMonitor::eventFilter(QObject *, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    if (!m_claims || !m_claims(key))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Accepted: no shortcut fires, and the press is delivered (to us).
        event->accept();
        return true;
    }
    // The press is taken where it is first seen (its window), so nothing
    // else sees it and the handler runs once. The handler may remove or
    // delete this monitor: it runs from a copy, and nothing of the monitor
    // is touched after it.
    const Handler handle = m_handle;
    if (handle)
        handle(key);
    return true;
}

} // namespace quorvel
