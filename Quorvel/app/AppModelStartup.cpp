// The start-up of the application model, step by step, and its parts.

#include "Quorvel/app/AppModel.h"

#include "Quorvel/store/FontFamilies.h"

namespace quorvel {

void AppModel::start()
{
    if (m_started)
        return;
    m_started = true;

    // Loading: settings are restored and written back, but nothing is decided
    // about the output and no shortcut is registered.
    loadFonts();
    m_templateList->load();
    m_output->restoreSettings();
    m_hotkeys->load();
    m_generalSettings->applyLoginItemOnFirstLaunch();
    m_templateList->restoreActiveTemplate();
    m_output->installCallbacks();
    connect(m_extensionManager, &ExtensionManager::changed, this, &AppModel::changed);
    m_isLoading = false;
    m_templateList->endLoading();
    m_output->endLoading();
    m_hotkeys->endLoading();

    // Running. The global shortcuts are registered here, after the camera
    // list and before the access request.
    m_output->refreshCameras();
    m_hotkeys->registerHotkeys();
    m_output->requestCameraAccess();
    m_output->startWatching();
}

void AppModel::loadFonts()
{
    // The aliases first, before anything lists or resolves a font.
    m_services.fonts.loadAliases();
    m_services.store.registerInstalledFonts();
    m_services.fonts.setCachedFamilies(FontFamilies::choicesFrom(m_services.fonts.availableFamilies()));
}

} // namespace quorvel
