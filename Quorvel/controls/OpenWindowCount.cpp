/*
 * Counts shown windows and calls the policy and activation hooks on the way, while each
 * WindowPresence lets a showing or hiding through to that count only when it changes the window's
 * own state.
 */
#include "Quorvel/controls/OpenWindowCount.h"

#include <algorithm>

namespace quorvel {

OpenWindowCount &OpenWindowCount::shared()
{
    static OpenWindowCount count;
    return count;
}

void OpenWindowCount::noteWindowShown()
{
    ++m_count;
    // Applied on every showing, whatever the count was.
    if (m_policy)
        m_policy(ActivationPolicy::regular);
    if (m_activate)
        m_activate();
}

void OpenWindowCount::noteWindowHidden()
{
    m_count = std::max<std::int64_t>(m_count - 1, 0);
    if (m_count == 0 && m_policy)
        m_policy(ActivationPolicy::accessory);
}

WindowPresence::WindowPresence(OpenWindowCount &count) : m_count(count)
{ }

WindowPresence::~WindowPresence()
{
    hidden();
}

bool WindowPresence::shown()
{
    if (m_counted)
        return false;
    // Set before the hooks run, so a show event they cause is not counted twice.
    m_counted = true;
    m_count.noteWindowShown();
    return true;
}

bool WindowPresence::hidden()
{
    if (!m_counted)
        return false;
    m_counted = false;
    m_count.noteWindowHidden();
    return true;
}

} // namespace quorvel
