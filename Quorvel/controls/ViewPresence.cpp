/*
 * Folds the Qt events of a view and its top-level window into one presented flag, and reports only
 * its changes. The view's own events say whether it is visible; the window's state changes say
 * whether it is minimised. Each path ends in set(), which drops repeats.
 */
#include "Quorvel/controls/ViewPresence.h"

#include <QEvent>

namespace quorvel {

ViewPresence::ViewPresence(QWidget *view, std::function<void()> shown, std::function<void()> hidden)
    : QObject(view), m_view(view), m_shown(std::move(shown)), m_hidden(std::move(hidden))
{
    view->installEventFilter(this);
    watchWindow();
    set(view->isVisible() && !view->window()->isMinimized());
}

// A view destroyed while presented still gets its hidden report here, before the callbacks are
// destroyed.
ViewPresence::~ViewPresence()
{
    set(false);
}

void ViewPresence::watchWindow()
{
    QWidget *window = m_view ? m_view->window() : nullptr;
    if (window == m_window)
        return;
    // When the view is its own window, both share the filter installed in the constructor.
    // Removing it here would lose the view's show and hide events.
    if (m_window && m_window != m_view)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window && m_window != m_view)
        m_window->installEventFilter(this);
}

bool ViewPresence::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_view)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        // A window restored from the task bar shows its children again
        // (spontaneously) after its state has changed back.
        if (watched == m_view)
            set(!m_view->window()->isMinimized());
        break;
    case QEvent::Hide:
        // Also the spontaneous hiding of a window being minimised.
        if (watched == m_view)
            set(false);
        break;
    case QEvent::WindowStateChange:
        if (watched == m_window)
            set(m_view->isVisible() && !m_window->isMinimized());
        break;
    case QEvent::ParentChange:
        if (watched == m_view) {
            watchWindow();
            set(m_view->isVisible() && !m_view->window()->isMinimized());
        }
        break;
    default:
        break;
    }
    return false;
}

void ViewPresence::set(bool presented)
{
    if (presented == m_presented)
        return;
    // Stored before the report, so a callback that reads isPresented() or causes another event
    // sees the new state.
    m_presented = presented;
    const auto &report = presented ? m_shown : m_hidden;
    if (report)
        report();
}

} // namespace quorvel
