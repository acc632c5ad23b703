#include "Quorvel/menubar/MenuPanelModel.h"

#include "Quorvel/app/AppModel.h"
#include "Quorvel/menubar/PanelTexts.h"

#include <QCoreApplication>

namespace quorvel {

MenuPanelModel::MenuPanelModel(AppModel &model, PanelEnvironment environment, QObject *parent)
    : QObject(parent), m_model(model), m_environment(std::move(environment))
{
    connect(&model, &AppModel::sinkConnectedChanged, this, &MenuPanelModel::statusChanged);
    connect(&model, &AppModel::virtualCameraClientsChanged, this, &MenuPanelModel::statusChanged);
    connect(&model, &AppModel::cameraBridgesChanged, this, &MenuPanelModel::statusChanged);
    connect(&model.extensionManager(), &ExtensionManager::statusChanged, this, [this] {
        emit statusChanged();
        refreshExtensionRow();
    });
    connect(&model, &AppModel::activeTemplateIDChanged, this, [this] {
        refreshLiveBadge();
        emit activeTemplateChanged();
    });
    connect(&model, &AppModel::templatesChanged, this, [this] {
        refreshGroups();
        refreshLiveBadge();
    });
    connect(&model, &AppModel::cameraAccessChanged, this, &MenuPanelModel::cameraAccessRowChanged);
    connect(&model, &AppModel::camerasChanged, this, &MenuPanelModel::refreshCameraPicker);
    connect(&model, &AppModel::selectedCameraIDChanged, this, &MenuPanelModel::refreshCameraPicker);
    connect(&model, &AppModel::mirrorCameraChanged, this, &MenuPanelModel::cameraButtonsChanged);
    connect(&model, &AppModel::videoEffectsChanged, this, &MenuPanelModel::cameraButtonsChanged);
    connect(&model, &AppModel::clearHotkeyChanged, this, &MenuPanelModel::clearShortcutChanged);
    // Key names follow the keyboard layout.
    connect(&model.hotkeyCenter(), &HotkeyCenter::keymapChanged, this, [this] {
        refreshGroups();
        emit clearShortcutChanged();
    });

    m_liveBadgeName = model.activeTemplate() ? std::optional(model.activeTemplate()->name) : std::nullopt;
    m_extensionRow = extensionRowContent(model.extensionManager().status());
    m_cameraPicker = cameraPickerItems(model.cameras(), model.selectedCameraID());
    m_groups = panelGroups(model.templates(), [this](const Hotkey &hotkey) { return shortcutLabel(hotkey); });
}

QString MenuPanelModel::statusText() const
{
    return m_model.statusText();
}

PillState MenuPanelModel::pillState() const
{
    return quorvel::pillState(m_model.virtualCameraClients(), m_model.sinkConnected(), m_model.cameraBridges());
}

bool MenuPanelModel::showsCameraAccessRow() const
{
    const CameraAuthorizationStatus access = m_model.cameraAccess();
    return access == CameraAuthorizationStatus::denied || access == CameraAuthorizationStatus::restricted;
}

bool MenuPanelModel::showsVideoEffectsButton() const
{
    return m_model.hasVideoEffectsPanel();
}

bool MenuPanelModel::mirroring() const
{
    return m_model.mirrorCamera();
}

bool MenuPanelModel::videoEffectsOn() const
{
    return !m_model.videoEffects().isEmpty();
}

std::optional<QString> MenuPanelModel::videoEffectsWarning() const
{
    const std::optional<QString> note = m_model.videoEffectsNote();
    if (!note)
        return std::nullopt;
    return PanelTexts::videoEffectsWarning(*note);
}

std::optional<QUuid> MenuPanelModel::activeTemplateID() const
{
    return m_model.activeTemplateID();
}

bool MenuPanelModel::isActive(const QUuid &templateID) const
{
    return m_model.activeTemplateID() == templateID;
}

std::optional<ShortcutLabel> MenuPanelModel::clearShortcut() const
{
    if (!m_model.clearHotkey())
        return std::nullopt;
    return shortcutLabel(*m_model.clearHotkey());
}

ShortcutLabel MenuPanelModel::shortcutLabel(const Hotkey &hotkey) const
{
    const HotkeyCenter &center = m_model.hotkeyCenter();
    return ShortcutLabel{center.displayKeys(hotkey), center.displayText(hotkey)};
}

void MenuPanelModel::openWindowAndActivate(const QString &windowID)
{
    if (m_environment.openWindowAndActivate)
        m_environment.openWindowAndActivate(windowID);
}

void MenuPanelModel::openEditor()
{
    openWindowAndActivate(editorWindowID());
}

void MenuPanelModel::openSettings()
{
    openWindowAndActivate(settingsWindowID());
}

void MenuPanelModel::quit()
{
    if (m_environment.quit)
        m_environment.quit();
    else
        QCoreApplication::quit();
}

void MenuPanelModel::setUpVirtualCamera()
{
    openSettings();
    ExtensionManager &manager = m_model.extensionManager();
    switch (extensionRowAction(manager.status())) {
    case ExtensionRowAction::install:
        manager.install();
        break;
    case ExtensionRowAction::openApprovalSettings:
        manager.openExtensionSettings();
        break;
    case ExtensionRowAction::none:
        break;
    }
}

void MenuPanelModel::chooseCamera(const QString &cameraID)
{
    m_model.setSelectedCameraID(cameraID);
}

void MenuPanelModel::toggleMirror()
{
    m_model.setMirrorCamera(!m_model.mirrorCamera());
}

void MenuPanelModel::openVideoEffects()
{
    openSettings();
    m_model.openVideoEffects(0);
}

void MenuPanelModel::toggleTemplate(const QUuid &templateID)
{
    m_model.toggleActiveTemplate(templateID);
}

void MenuPanelModel::clearOverlay()
{
    m_model.setActiveTemplate(std::nullopt);
}

void MenuPanelModel::replayFades()
{
    if (m_model.activeTemplateID())
        m_model.pipeline().restartFades();
}

void MenuPanelModel::refreshLiveBadge()
{
    const std::optional<Template> live = m_model.activeTemplate();
    const std::optional<QString> name = live ? std::optional(live->name) : std::nullopt;
    if (name == m_liveBadgeName)
        return;
    m_liveBadgeName = name;
    emit liveBadgeChanged();
}

void MenuPanelModel::refreshExtensionRow()
{
    const ExtensionRowContent content = extensionRowContent(m_model.extensionManager().status());
    if (content == m_extensionRow)
        return;
    m_extensionRow = content;
    emit extensionRowChanged();
}

void MenuPanelModel::refreshCameraPicker()
{
    const CameraPickerList picker = cameraPickerItems(m_model.cameras(), m_model.selectedCameraID());
    if (picker == m_cameraPicker)
        return;
    m_cameraPicker = picker;
    emit cameraPickerChanged();
}

void MenuPanelModel::refreshGroups()
{
    QList<TemplateGroup> groups
        = panelGroups(m_model.templates(), [this](const Hotkey &hotkey) { return shortcutLabel(hotkey); });
    if (groups == m_groups)
        return;
    m_groups = std::move(groups);
    emit groupsChanged();
}

} // namespace quorvel
