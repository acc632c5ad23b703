// What follows every change of the saved template list.

#include "Quorvel/app/AppModel.h"

namespace quorvel {

void AppModel::templatesDidChange()
{
    // Start-up saves and registers by its own steps.
    if (m_isLoading)
        return;
    // The live template's refresh and the debounced save join here with the
    // list operations.
    if (templateHotkeys() != m_lastRegisteredHotkeys)
        registerHotkeys();
}

} // namespace quorvel
