// The settings the model keeps, and what follows each change of them.

#include "Quorvel/app/AppModel.h"

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/model/TemplateJSON.h"
#include "platform/Logger.h"

namespace quorvel {

void AppModel::setSelectedCameraID(const QString &id)
{
    // The old id is copied before the assignment, because selectedCameraDidChange compares it with
    // the new one to decide whether a running pipeline has to move.
    const QString previous = m_selectedCameraID;
    assign(m_selectedCameraID, id, &AppModel::selectedCameraIDChanged);
    selectedCameraDidChange(previous);
}

void AppModel::setMirrorCamera(bool mirror)
{
    assign(m_mirrorCamera, mirror, &AppModel::mirrorCameraChanged);
    mirrorCameraDidChange();
}

void AppModel::setCameraMode(CameraMode mode)
{
    assign(m_cameraMode, mode, &AppModel::cameraModeChanged);
    cameraModeDidChange();
}

void AppModel::setClearHotkey(const std::optional<Hotkey> &hotkey)
{
    assign(m_clearHotkey, hotkey, &AppModel::clearHotkeyChanged);
    hotkeysDidChange();
}

void AppModel::setNextHotkey(const std::optional<Hotkey> &hotkey)
{
    assign(m_nextHotkey, hotkey, &AppModel::nextHotkeyChanged);
    hotkeysDidChange();
}

void AppModel::setPreviousHotkey(const std::optional<Hotkey> &hotkey)
{
    assign(m_previousHotkey, hotkey, &AppModel::previousHotkeyChanged);
    hotkeysDidChange();
}

void AppModel::setBlockVideoEffects(bool block)
{
    assign(m_blockVideoEffects, block, &AppModel::blockVideoEffectsChanged);
    blockVideoEffectsDidChange();
}

void AppModel::setLaunchAtLogin(bool launch)
{
    assign(m_launchAtLogin, launch, &AppModel::launchAtLoginChanged);
    applyLaunchAtLogin(launch);
}

void AppModel::selectedCameraDidChange(const QString &previous)
{
    // Saved on each call, even for an unchanged id or the empty one refreshCameras passes when no
    // camera is listed.
    m_services.settings.setString(AppSettingsKeys::selectedCameraID, m_selectedCameraID);
    // The running output moves to the new camera; the same one again is left
    // running as it is.
    if (m_selectedCameraID != previous && m_outputRunning)
        m_services.pipeline.start(cameraIDForOutput());
}

void AppModel::mirrorCameraDidChange()
{
    m_services.settings.setBoolean(AppSettingsKeys::mirrorCamera, m_mirrorCamera);
    m_services.pipeline.setMirror(m_mirrorCamera);
}

void AppModel::cameraModeDidChange()
{
    m_services.settings.setString(AppSettingsKeys::cameraMode, cameraModeName(m_cameraMode));
    // Changing to alwaysOn starts a stopped output here; leaving it stops an output that no
    // preview and no client wants. While loading, updateOutput returns without deciding.
    updateOutput();
}

void AppModel::hotkeysDidChange()
{
    // loadHotkeys fills the three members one after another, and each setter ends here. Saving
    // after the first would find the other two still unset and remove their stored keys before
    // they were read.
    if (!m_isLoading) {
        saveHotkey(m_clearHotkey, AppSettingsKeys::clearHotkey);
        saveHotkey(m_nextHotkey, AppSettingsKeys::nextHotkey);
        saveHotkey(m_previousHotkey, AppSettingsKeys::previousHotkey);
    }
    registerHotkeys();
}

void AppModel::blockVideoEffectsDidChange()
{
    // The flag reaches the camera before reconfigure, so that the new choice is in place when the
    // camera is set up again.
    m_services.settings.setBoolean(AppSettingsKeys::blockVideoEffects, m_blockVideoEffects);
    m_services.camera.setAvoidVideoEffects(m_blockVideoEffects);
    m_services.camera.reconfigure();
}

void AppModel::applyLaunchAtLogin(bool launch)
{
    ILoginItem &item = m_services.loginItem;
    const bool enabled = item.isEnabled();
    // Compared with the login item's own state, since m_launchAtLogin already holds the new value
    // when the setter calls this. Asking for what is already so registers nothing twice.
    if (launch == enabled)
        return;
    QString error;
    const bool done = launch ? item.registerItem(&error) : item.unregisterItem(&error);
    if (!done)
        Logger::log(QStringLiteral("launch at login failed: ") + error);
}

void AppModel::loadHotkeys()
{
    // Each value goes through its setter, so a stored shortcut is announced like a changed one.
    setClearHotkey(loadHotkey(AppSettingsKeys::clearHotkey));
    setNextHotkey(loadHotkey(AppSettingsKeys::nextHotkey));
    setPreviousHotkey(loadHotkey(AppSettingsKeys::previousHotkey));
}

std::optional<Hotkey> AppModel::loadHotkey(const QString &key) const
{
    const std::optional<QByteArray> data = m_services.settings.data(key);
    if (!data)
        return std::nullopt;
    // Stored data that cannot be decoded counts as no shortcut, so one damaged entry does not stop
    // the others from loading.
    try {
        return TemplateJSON::decodeHotkey(*data);
    } catch (const TemplateJSONError &) {
        return std::nullopt;
    }
}

void AppModel::saveHotkey(const std::optional<Hotkey> &hotkey, const QString &key)
{
    // No shortcut and an encoding that yields nothing both end as an empty array, and both remove
    // the key, so no empty entry is left for loadHotkey to decode.
    const QByteArray json = hotkey ? TemplateJSON::encodeHotkey(*hotkey) : QByteArray();
    if (json.isEmpty())
        m_services.settings.remove(key);
    else
        m_services.settings.setData(key, json);
}

} // namespace quorvel
