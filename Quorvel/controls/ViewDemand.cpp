#include "Quorvel/controls/ViewDemand.h"

#include <QWidget>

namespace quorvel {

ViewDemand::ViewDemand(QWidget *view, AppModel &model, Kind kind, OpenWindowCount &windows)
    : QObject(view), m_model(&model), m_kind(kind), m_window(windows)
{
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
        if (m_model)
            m_model->beginPreview(false);
        break;
    case Kind::settings:
        m_window.shown();
        if (m_model) {
            m_model->beginPreview(false);
            m_model->extensionManager().checkProperties(false);
        }
        break;
    case Kind::editor:
        if (m_model)
            m_model->beginPreview(true);
        m_window.shown();
        break;
    }
}

void ViewDemand::hidden()
{
    switch (m_kind) {
    case Kind::panel:
        if (m_model)
            m_model->endPreview(false);
        break;
    case Kind::settings:
        m_window.hidden();
        if (m_model)
            m_model->endPreview(false);
        break;
    case Kind::editor:
        if (m_model)
            m_model->endPreview(true);
        m_window.hidden();
        break;
    }
}

} // namespace quorvel
