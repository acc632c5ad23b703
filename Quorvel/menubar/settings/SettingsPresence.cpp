/*
 * Turns show and hide notices into paired calls on the window count and the model's preview. The
 * model is held by a QPointer, so hiding still releases the window count after the model is gone.
 */
#include "Quorvel/menubar/settings/SettingsPresence.h"

#include "Quorvel/app/AppModel.h"

namespace quorvel {

SettingsPresence::SettingsPresence(AppModel &model, OpenWindowCount &windows) : m_model(&model), m_window(windows)
{ }

SettingsPresence::~SettingsPresence()
{
    hidden();
}

bool SettingsPresence::shown()
{
    if (m_shown)
        return false;
    m_shown = true;
    m_window.shown();
    if (m_model) {
        m_model->beginPreview(false);
        m_model->extensionManager().checkProperties(false);
    }
    return true;
}

bool SettingsPresence::hidden()
{
    if (!m_shown)
        return false;
    m_shown = false;
    m_window.hidden();
    if (m_model)
        m_model->endPreview(false);
    return true;
}

} // namespace quorvel
