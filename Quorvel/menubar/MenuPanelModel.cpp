/*
 * Stands between the application model and the tray panel: it reads the template list, the output
 * and the hotkeys, and passes the panel's actions on to them or to the host's callbacks. Values
 * such as the status text and mirroring are read afresh on each call. The badge name, extension
 * row, camera picker and template groups are cached, and each has a refresh method that builds the
 * new value, compares it with the cached one and sends a signal only if they differ.
 */
#include "Quorvel/menubar/MenuPanelModel.h"

#include "Quorvel/app/HotkeyControl.h"
#include "Quorvel/app/OutputControl.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/menubar/PanelTexts.h"

#include <QCoreApplication>

namespace quorvel {

// The list, output and hotkeys are kept by reference, so they must outlive this object.
MenuPanelModel::MenuPanelModel(TemplateList &list, OutputControl &output, HotkeyControl &hotkeys,
                               PanelEnvironment environment, QObject *parent)
    : QObject(parent), m_list(list), m_output(output), m_hotkeys(hotkeys), m_environment(std::move(environment))
{
    connect(&output, &OutputControl::sinkConnectedChanged, this, &MenuPanelModel::statusChanged);
    connect(&output, &OutputControl::virtualCameraClientsChanged, this, &MenuPanelModel::statusChanged);
    connect(&output, &OutputControl::cameraBridgesChanged, this, &MenuPanelModel::statusChanged);
    // The status line is signalled on each status change, but the row only if its content differs:
    // going from unknown to installed leaves it hidden and sends no extensionRowChanged.
    connect(&output.extensionManager(), &ExtensionManager::statusChanged, this, [this] {
        emit statusChanged();
        refreshExtensionRow();
    });
    // The badge goes first, so that a listener to activeTemplateChanged already finds the new
    // liveBadgeName().
    connect(&list, &TemplateList::activeTemplateIDChanged, this, [this] {
        refreshLiveBadge();
        emit activeTemplateChanged();
    });
    // Saving can rename the live template while its ID stays the same, so the badge is checked
    // here as well.
    connect(&list, &TemplateList::templatesChanged, this, [this] {
        refreshGroups();
        refreshLiveBadge();
    });
    connect(&output, &OutputControl::cameraAccessChanged, this, &MenuPanelModel::cameraAccessRowChanged);
    connect(&output, &OutputControl::camerasChanged, this, &MenuPanelModel::refreshCameraPicker);
    connect(&output, &OutputControl::selectedCameraIDChanged, this, &MenuPanelModel::refreshCameraPicker);
    connect(&output, &OutputControl::mirrorCameraChanged, this, &MenuPanelModel::cameraButtonsChanged);
    connect(&output, &OutputControl::videoEffectsChanged, this, &MenuPanelModel::cameraButtonsChanged);
    connect(&hotkeys, &HotkeyControl::clearHotkeyChanged, this, &MenuPanelModel::clearShortcutChanged);
    // Key names follow the keyboard layout.
    connect(&hotkeys.hotkeyCenter(), &HotkeyCenter::keymapChanged, this, [this] {
        // The groups hold finished shortcut labels, so new key names make them differ. The clear
        // shortcut is not cached and is signalled without a comparison.
        refreshGroups();
        emit clearShortcutChanged();
    });

    // The first values are stored directly, without signals, as nobody can be connected during
    // construction. Later refreshes compare against them.
    m_liveBadgeName = list.activeTemplate() ? std::optional(list.activeTemplate()->name) : std::nullopt;
    m_extensionRow = extensionRowContent(output.extensionManager().status());
    m_cameraPicker = cameraPickerItems(output.cameras(), output.selectedCameraID());
    m_groups = panelGroups(list.templates(), [this](const Hotkey &hotkey) { return shortcutLabel(hotkey); });
}

QString MenuPanelModel::statusText() const
{
    return m_output.statusText();
}

PillState MenuPanelModel::pillState() const
{
    // The qualifier is needed because this method hides the free function of the same name.
    return quorvel::pillState(m_output.virtualCameraClients(), m_output.sinkConnected(), m_output.cameraBridges());
}

bool MenuPanelModel::showsCameraAccessRow() const
{
    const CameraAuthorizationStatus access = m_output.cameraAccess();
    return access == CameraAuthorizationStatus::denied || access == CameraAuthorizationStatus::restricted;
}

bool MenuPanelModel::showsVideoEffectsButton() const
{
    return m_output.hasVideoEffectsPanel();
}

bool MenuPanelModel::mirroring() const
{
    return m_output.mirrorCamera();
}

bool MenuPanelModel::videoEffectsOn() const
{
    return !m_output.videoEffects().isEmpty();
}

std::optional<QString> MenuPanelModel::videoEffectsWarning() const
{
    const std::optional<QString> note = m_output.videoEffectsNote();
    if (!note)
        return std::nullopt;
    return PanelTexts::videoEffectsWarning(*note);
}

std::optional<QUuid> MenuPanelModel::activeTemplateID() const
{
    return m_list.activeTemplateID();
}

bool MenuPanelModel::isActive(const QUuid &templateID) const
{
    // An empty optional never equals an ID, so while nothing is live this is false even for a null
    // QUuid.
    return m_list.activeTemplateID() == templateID;
}

std::optional<ShortcutLabel> MenuPanelModel::clearShortcut() const
{
    if (!m_hotkeys.clearHotkey())
        return std::nullopt;
    return shortcutLabel(*m_hotkeys.clearHotkey());
}

ShortcutLabel MenuPanelModel::shortcutLabel(const Hotkey &hotkey) const
{
    const HotkeyCenter &center = m_hotkeys.hotkeyCenter();
    return ShortcutLabel{center.displayKeys(hotkey), center.displayText(hotkey)};
}

void MenuPanelModel::openWindowAndActivate(const QString &windowID)
{
    // The host may leave this callback empty, and the call then does nothing; quit() instead falls
    // back to ending the application.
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
    ExtensionManager &manager = m_output.extensionManager();
    // Decided from the manager's current status and not from the cached row. A failed extension is
    // installed again, while a press during an installation finds none and only opens the window.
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
    m_output.setSelectedCameraID(cameraID);
}

void MenuPanelModel::toggleMirror()
{
    // The new state reaches the panel through mirrorCameraChanged, which is passed on as
    // cameraButtonsChanged.
    m_output.setMirrorCamera(!m_output.mirrorCamera());
}

void MenuPanelModel::openVideoEffects()
{
    openSettings();
    m_output.openVideoEffects(0);
}

void MenuPanelModel::toggleTemplate(const QUuid &templateID)
{
    m_list.toggleActiveTemplate(templateID);
}

void MenuPanelModel::clearOverlay()
{
    m_list.setActiveTemplate(std::nullopt);
}

void MenuPanelModel::replayFades()
{
    // With no template live there is nothing to replay, so the pipeline is left alone.
    if (m_list.activeTemplateID())
        m_output.pipeline().restartFades();
}

void MenuPanelModel::refreshLiveBadge()
{
    const std::optional<Template> live = m_list.activeTemplate();
    const std::optional<QString> name = live ? std::optional(live->name) : std::nullopt;
    // Compares names and not IDs: switching between two templates that share a name sends nothing.
    if (name == m_liveBadgeName)
        return;
    // Stored before the signal, because listeners such as LivePreview::refreshBadge() read the
    // name back from here. The other refresh methods keep the same order.
    m_liveBadgeName = name;
    emit liveBadgeChanged();
}

void MenuPanelModel::refreshExtensionRow()
{
    const ExtensionRowContent content = extensionRowContent(m_output.extensionManager().status());
    // Equality covers all fields, so a new detail text alone is enough to send the signal.
    if (content == m_extensionRow)
        return;
    m_extensionRow = content;
    emit extensionRowChanged();
}

void MenuPanelModel::refreshCameraPicker()
{
    // Built from the camera list and the selection together, so a change in either one comes
    // through here.
    const CameraPickerList picker = cameraPickerItems(m_output.cameras(), m_output.selectedCameraID());
    if (picker == m_cameraPicker)
        return;
    m_cameraPicker = picker;
    emit cameraPickerChanged();
}

void MenuPanelModel::refreshGroups()
{
    // Labels must be made the same way as in the constructor, or the first refresh would find a
    // difference and rebuild the tiles for nothing.
    QList<TemplateGroup> groups
        = panelGroups(m_list.templates(), [this](const Hotkey &hotkey) { return shortcutLabel(hotkey); });
    if (groups == m_groups)
        return;
    m_groups = std::move(groups);
    emit groupsChanged();
}

} // namespace quorvel
