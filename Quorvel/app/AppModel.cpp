/*
 * Builds the parts of the model and joins their signals to its own, so a view can listen to the
 * model alone. The constructor makes the template list first, since the edits and the shortcuts
 * are built on it, and the extension manager before the output control that uses it. Notices then
 * travel one way, from a part's signal straight to the model's signal of the same name.
 */
#include "Quorvel/app/AppModel.h"

namespace quorvel {

AppModel::AppModel(const AppServices &services, QObject *parent) : PreviewDemand(parent), m_services(services)
{
    // The parts get the model's own copy of the services, not the parameter: m_services is
    // declared before them, so it still exists while they are destroyed.
    m_templateList = std::make_unique<TemplateList>(m_services);
    m_edits = std::make_unique<TemplateEdits>(*m_templateList, m_services);
    // Owned as a QObject child, not by a smart pointer. Children are deleted in the base class
    // destructor, after the members, so the output control is gone before the manager it was
    // given.
    m_extensionManager = new ExtensionManager(m_services, this);
    m_output = std::make_unique<OutputControl>(m_services, *m_extensionManager);
    m_generalSettings = std::make_unique<GeneralSettings>(m_services);
    // Before the shortcuts listen to the list: views hear of a changed list
    // first, as they hear of every other field.
    relayNotices();
    m_hotkeys = std::make_unique<HotkeyControl>(*m_templateList, m_services);
    // These connections cannot move into relayNotices(): it runs while m_hotkeys is still null,
    // and connecting from a null sender fails with only a warning.
    connect(m_hotkeys.get(), &HotkeyControl::clearHotkeyChanged, this, &AppModel::clearHotkeyChanged);
    connect(m_hotkeys.get(), &HotkeyControl::nextHotkeyChanged, this, &AppModel::nextHotkeyChanged);
    connect(m_hotkeys.get(), &HotkeyControl::previousHotkeyChanged, this, &AppModel::previousHotkeyChanged);
    connect(m_hotkeys.get(), &HotkeyControl::failedHotkeysChanged, this, &AppModel::failedHotkeysChanged);
    connect(m_hotkeys.get(), &HotkeyControl::hotkeysUnavailableReasonChanged, this,
            &AppModel::hotkeysUnavailableReasonChanged);
    connect(m_hotkeys.get(), &HotkeyControl::changed, this, &AppModel::changed);
}

AppModel::~AppModel() = default;

// Needs the list, edits, output and general settings to exist already. Call it once: the
// connections are not unique, so a second call would make the model send each of these notices
// twice.
void AppModel::relayNotices()
{
    TemplateList *list = m_templateList.get();
    connect(list, &TemplateList::templatesChanged, this, &AppModel::templatesChanged);
    connect(list, &TemplateList::activeTemplateIDChanged, this, &AppModel::activeTemplateIDChanged);
    // Every part's `changed` ends in the same signal, so a listener to it cannot tell which part
    // spoke; the named signals are for that.
    connect(list, &TemplateList::changed, this, &AppModel::changed);

    TemplateEdits *edits = m_edits.get();
    connect(edits, &TemplateEdits::draftsChanged, this, &AppModel::draftsChanged);
    connect(edits, &TemplateEdits::historyVersionChanged, this, &AppModel::historyVersionChanged);
    connect(edits, &TemplateEdits::busyMessageChanged, this, &AppModel::busyMessageChanged);
    connect(edits, &TemplateEdits::layerClipboardChanged, this, &AppModel::layerClipboardChanged);
    connect(edits, &TemplateEdits::changed, this, &AppModel::changed);

    OutputControl *output = m_output.get();
    connect(output, &OutputControl::camerasChanged, this, &AppModel::camerasChanged);
    connect(output, &OutputControl::selectedCameraIDChanged, this, &AppModel::selectedCameraIDChanged);
    connect(output, &OutputControl::mirrorCameraChanged, this, &AppModel::mirrorCameraChanged);
    connect(output, &OutputControl::cameraModeChanged, this, &AppModel::cameraModeChanged);
    connect(output, &OutputControl::cameraAccessChanged, this, &AppModel::cameraAccessChanged);
    connect(output, &OutputControl::virtualCameraClientsChanged, this, &AppModel::virtualCameraClientsChanged);
    connect(output, &OutputControl::videoEffectsChanged, this, &AppModel::videoEffectsChanged);
    connect(output, &OutputControl::blockVideoEffectsChanged, this, &AppModel::blockVideoEffectsChanged);
    connect(output, &OutputControl::cameraModeNoteChanged, this, &AppModel::cameraModeNoteChanged);
    connect(output, &OutputControl::effectsPossibleOnCameraChanged, this, &AppModel::effectsPossibleOnCameraChanged);
    connect(output, &OutputControl::sinkConnectedChanged, this, &AppModel::sinkConnectedChanged);
    connect(output, &OutputControl::cameraBridgesChanged, this, &AppModel::cameraBridgesChanged);
    connect(output, &OutputControl::outputRunningChanged, this, &AppModel::outputRunningChanged);
    connect(output, &OutputControl::changed, this, &AppModel::changed);

    GeneralSettings *general = m_generalSettings.get();
    connect(general, &GeneralSettings::launchAtLoginChanged, this, &AppModel::launchAtLoginChanged);
    connect(general, &GeneralSettings::changed, this, &AppModel::changed);
}

} // namespace quorvel
