/*
 * Turns one view's presence into balanced claims on the application. ViewPresence calls shown()
 * and hidden() in turn, and the view's kind picks which claims each makes. What shown() takes for
 * a kind, hidden() gives back with the same snapshot flag, so the two switches must change
 * together.
 */
#include "Quorvel/controls/ViewDemand.h"

#include <QWidget>

namespace quorvel {

ViewDemand::ViewDemand(QWidget *view, PreviewDemand &demand, Kind kind, std::function<void()> whenShown,
                       OpenWindowCount &windows)
    : QObject(view), m_demand(&demand), m_kind(kind), m_whenShown(std::move(whenShown)), m_window(windows)
{
    // A view already in front is reported from inside this constructor call, so shown() and
    // whenShown can run while m_presence is still null and isActive() still false.
    m_presence = new ViewPresence(
        view, [this] { shown(); }, [this] { hidden(); });
}

ViewDemand::~ViewDemand()
{
    // Going first, while this object can still take its last report.
    delete m_presence;
}

bool ViewDemand::isActive() const
{
    return m_presence && m_presence->isPresented();
}

void ViewDemand::shown()
{
    switch (m_kind) {
    case Kind::panel:
        if (m_demand)
            m_demand->beginPreview(false);
        break;
    case Kind::settings:
        m_window.shown();
        if (m_demand)
            m_demand->beginPreview(false);
        break;
    case Kind::editor:
        if (m_demand)
            m_demand->beginPreview(true);
        m_window.shown();
        break;
    }
    if (m_whenShown)
        m_whenShown();
}

void ViewDemand::hidden()
{
    switch (m_kind) {
    case Kind::panel:
        if (m_demand)
            m_demand->endPreview(false);
        break;
    case Kind::settings:
        m_window.hidden();
        if (m_demand)
            m_demand->endPreview(false);
        break;
    case Kind::editor:
        if (m_demand)
            m_demand->endPreview(true);
        m_window.hidden();
        break;
    }
}

} // namespace quorvel
