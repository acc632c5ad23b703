/*
 * Turns repeated show and hide calls into single begin and end calls on the model, with m_counted
 * remembering which half is due.
 */
#include "Quorvel/menubar/PreviewPresence.h"

#include "Quorvel/app/AppModel.h"

namespace quorvel {

PreviewPresence::PreviewPresence(AppModel &model, bool wantsSnapshots)
    : m_model(&model), m_wantsSnapshots(wantsSnapshots)
{ }

PreviewPresence::~PreviewPresence()
{
    hidden();
}

bool PreviewPresence::shown()
{
    if (m_counted || !m_model)
        return false;
    m_counted = true;
    m_model->beginPreview(m_wantsSnapshots);
    return true;
}

bool PreviewPresence::hidden()
{
    if (!m_counted)
        return false;
    m_counted = false;
    // The QPointer is null once the model is destroyed; the count is still cleared then.
    if (m_model)
        m_model->endPreview(m_wantsSnapshots);
    return true;
}

} // namespace quorvel
