// The global shortcuts of the templates and the three fixed ones.

#include "Quorvel/app/AppModel.h"

namespace quorvel {

void AppModel::registerHotkeys()
{
    if (m_isLoading)
        return;
    // The grabs themselves join here with the hot-key centre; until then no
    // binding is handed to the system, so none is reported as failed.
    assign(m_failedHotkeys, QList<Hotkey>(), &AppModel::failedHotkeysChanged);
    m_lastRegisteredHotkeys = templateHotkeys();
}

QList<std::optional<Hotkey>> AppModel::templateHotkeys() const
{
    // Filled in place: appending optionals makes GCC warn of a moved-from
    // string it cannot follow.
    QList<std::optional<Hotkey>> hotkeys(m_templates.size());
    for (qsizetype i = 0; i < m_templates.size(); ++i)
        hotkeys[i] = m_templates[i].hotkey;
    return hotkeys;
}

} // namespace quorvel
