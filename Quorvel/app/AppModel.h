#pragma once

#include "Quorvel/app/GeneralSettings.h"
#include "Quorvel/app/HotkeyControl.h"
#include "Quorvel/app/OutputControl.h"
#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"

#include <memory>
#include <optional>

namespace quorvel {

// The one model of the running application. It starts the application
// (templates, settings, cameras, shortcuts, the camera extension, the poll)
// and owns its parts: the template list with its folders and live template,
// the edits of the templates (drafts and history), the output control, the
// global shortcuts and the general settings. It hands each part out, and a
// view takes only the parts it uses; the model itself converts to each of
// them. Its own fields and operations are those of the parts, forwarded.
//
// The parts publish the fields as properties, each with a notify signal of
// its own sent on every assignment (also of an equal value), followed by
// `changed()`; the model sends the parts' notices as its own. All of it on
// the main thread. Every callback the model leaves with a service holds it weakly and
// does nothing once it is gone.
class AppModel final : public PreviewDemand {
    Q_OBJECT
public:
    using CameraMode = OutputControl::CameraMode;
    static QString cameraModeName(CameraMode mode) { return OutputControl::cameraModeName(mode); }
    static QList<CameraMode> allCameraModes() { return OutputControl::allCameraModes(); }

    static constexpr const char *watchActivityReason = OutputControl::watchActivityReason;
    static constexpr const char *outputActivityReason = OutputControl::outputActivityReason;
    static constexpr double pollInterval = OutputControl::pollInterval;
    static constexpr double videoEffectsRetryInterval = OutputControl::videoEffectsRetryInterval;
    static constexpr int videoEffectsRetryLimit = OutputControl::videoEffectsRetryLimit;
    static constexpr double videoEffectsPanelDelay = OutputControl::videoEffectsPanelDelay;

    // Every field at its initial value: the parts are made (with the frame
    // stores, the extension manager and the shortcut centre), nothing is read
    // or started yet beyond the camera access and login-item status. The
    // services outlive the model.
    explicit AppModel(const AppServices &services, QObject *parent = nullptr);
    ~AppModel() override;

    // The start-up: fonts, templates, settings, callbacks, the login item on
    // the first launch, the live template, the loading phase's end, cameras,
    // shortcuts, camera access, the camera extension, the poll. Once; later
    // calls do nothing.
    void start();
    // True from creation until the loading phase of start() has ended.
    bool isLoading() const { return m_isLoading; }

    // The parts.
    TemplateList &templateList() const { return *m_templateList; }
    TemplateEdits &edits() const { return *m_edits; }
    OutputControl &output() const { return *m_output; }
    HotkeyControl &hotkeys() const { return *m_hotkeys; }
    GeneralSettings &generalSettings() const { return *m_generalSettings; }
    // A view that takes a part can be handed the whole model.
    operator TemplateList &() const { return templateList(); }
    operator TemplateEdits &() const { return edits(); }
    operator OutputControl &() const { return output(); }
    operator HotkeyControl &() const { return hotkeys(); }
    operator GeneralSettings &() const { return generalSettings(); }

    // Owned and taken objects.
    FrameStore &outputFrames() { return m_output->outputFrames(); }
    FrameStore &cameraFrames() { return m_output->cameraFrames(); }
    ExtensionManager &extensionManager() { return *m_extensionManager; }
    HotkeyCenter &hotkeyCenter() { return m_hotkeys->hotkeyCenter(); }
    IFontCatalog &fonts() { return m_services.fonts; }

    // The template list (TemplateList).
    const QList<Template> &templates() const { return m_templateList->templates(); }
    void setTemplates(const QList<Template> &templates) { m_templateList->setTemplates(templates); }
    const std::optional<QUuid> &activeTemplateID() const { return m_templateList->activeTemplateID(); }
    const std::optional<UnreadableTemplates> &unreadableTemplates() const
    {
        return m_templateList->unreadableTemplates();
    }
    std::optional<Template> savedTemplate(const QUuid &id) const { return m_templateList->savedTemplate(id); }
    std::optional<Template> activeTemplate() const { return m_templateList->activeTemplate(); }
    void setActiveTemplate(const std::optional<QUuid> &id) { m_templateList->setActiveTemplate(id); }
    void toggleActiveTemplate(const QUuid &id) { m_templateList->toggleActiveTemplate(id); }
    void cycleActiveTemplate(int step) { m_templateList->cycleActiveTemplate(step); }
    void flush() { m_templateList->flush(); }
    void replaceTemplate(const Template &tpl) { m_templateList->replaceTemplate(tpl); }
    QString uniqueTemplateName(const QString &name) const { return m_templateList->uniqueTemplateName(name); }
    Template newTemplate(const std::optional<QString> &folder = std::nullopt)
    {
        return m_templateList->newTemplate(folder);
    }
    std::optional<Template> duplicateTemplate(const QUuid &id) { return m_templateList->duplicateTemplate(id); }
    std::optional<Template> addLibraryTemplate(const QString &entryID)
    {
        return m_templateList->addLibraryTemplate(entryID);
    }
    Template appendTemplate(const Template &tpl) { return m_templateList->appendTemplate(tpl); }
    void deleteTemplates(const QSet<QUuid> &ids) { m_templateList->deleteTemplates(ids); }
    void moveTemplates(const QList<QUuid> &shownIDs, const QList<int> &fromOffsets, int toOffset)
    {
        m_templateList->moveTemplates(shownIDs, fromOffsets, toOffset);
    }
    std::optional<Template> combineTemplates(const QList<QUuid> &ids, const std::optional<QString> &name = std::nullopt)
    {
        return m_templateList->combineTemplates(ids, name);
    }
    QList<Template> addImportedTemplates(const QList<Template> &templates, const std::optional<QString> &folder)
    {
        return m_templateList->addImportedTemplates(templates, folder);
    }
    void setTemplateHotkey(const std::optional<Hotkey> &hotkey, const QUuid &id)
    {
        m_templateList->setTemplateHotkey(hotkey, id);
    }
    QStringList folderNames() const { return m_templateList->folderNames(); }
    QList<Template> templatesInFolder(const QString &name) const { return m_templateList->templatesInFolder(name); }
    QString uniqueFolderName(const QString &name) const { return m_templateList->uniqueFolderName(name); }
    void setFolder(const std::optional<QString> &folder, const QList<QUuid> &ids)
    {
        m_templateList->setFolder(folder, ids);
    }
    void renameFolder(const QString &oldName, const QString &newName)
    {
        m_templateList->renameFolder(oldName, newName);
    }
    void deleteFolder(const QString &name) { m_templateList->deleteFolder(name); }
    void ungroupFolder(const QString &name) { m_templateList->ungroupFolder(name); }
    std::optional<Template> combineFolder(const QString &name) { return m_templateList->combineFolder(name); }

    // Drafts and history (TemplateEdits).
    const TemplateDrafts &drafts() const { return m_edits->drafts(); }
    qint64 historyVersion() const { return m_edits->historyVersion(); }
    const std::optional<QString> &busyMessage() const { return m_edits->busyMessage(); }
    void setBusyMessage(const std::optional<QString> &message) { m_edits->setBusyMessage(message); }
    const QList<Layer> &layerClipboard() const { return m_edits->layerClipboard(); }
    void setLayerClipboard(const QList<Layer> &layers) { m_edits->setLayerClipboard(layers); }
    std::optional<Template> editableTemplate(const QUuid &id) const { return m_edits->editableTemplate(id); }
    bool hasUnsavedChanges(const QUuid &id) const { return m_edits->hasUnsavedChanges(id); }
    bool canUndo(const QUuid &id) const { return m_edits->canUndo(id); }
    bool canRedo(const QUuid &id) const { return m_edits->canRedo(id); }
    void recordEdit(const Template &edited) { m_edits->recordEdit(edited); }
    void undo(const QUuid &id) { m_edits->undo(id); }
    void redo(const QUuid &id) { m_edits->redo(id); }
    void discardDraft(const QUuid &id) { m_edits->discardDraft(id); }
    void saveDraft(const QUuid &id) { m_edits->saveDraft(id); }
    std::optional<Template> saveDraftAsNew(const QUuid &id, const QString &name)
    {
        return m_edits->saveDraftAsNew(id, name);
    }
    void addLayer(const Layer &layer, const QUuid &id) { m_edits->addLayer(layer, id); }
    QList<QUuid> addLayers(const QList<Layer> &layers, const QUuid &id, AddLayersOptions options = {})
    {
        return m_edits->addLayers(layers, id, options);
    }

    // Output control (OutputControl).
    const QList<CameraInfo> &cameras() const { return m_output->cameras(); }
    const QString &selectedCameraID() const { return m_output->selectedCameraID(); }
    void setSelectedCameraID(const QString &id) { m_output->setSelectedCameraID(id); }
    bool mirrorCamera() const { return m_output->mirrorCamera(); }
    void setMirrorCamera(bool mirror) { m_output->setMirrorCamera(mirror); }
    CameraMode cameraMode() const { return m_output->cameraMode(); }
    void setCameraMode(CameraMode mode) { m_output->setCameraMode(mode); }
    CameraAuthorizationStatus cameraAccess() const { return m_output->cameraAccess(); }
    const std::optional<qint64> &virtualCameraClients() const { return m_output->virtualCameraClients(); }
    const std::optional<vcam::BridgeState> &cameraBridges() const { return m_output->cameraBridges(); }
    const QStringList &videoEffects() const { return m_output->videoEffects(); }
    bool blockVideoEffects() const { return m_output->blockVideoEffects(); }
    void setBlockVideoEffects(bool block) { m_output->setBlockVideoEffects(block); }
    const QString &cameraModeNote() const { return m_output->cameraModeNote(); }
    bool effectsPossibleOnCamera() const { return m_output->effectsPossibleOnCamera(); }
    bool sinkConnected() const { return m_output->sinkConnected(); }
    bool outputRunning() const { return m_output->outputRunning(); }
    qint64 previewDemand() const { return m_output->previewDemand(); }
    qint64 snapshotDemand() const { return m_output->snapshotDemand(); }
    const std::optional<ProcessActivity> &watchActivity() const { return m_output->watchActivity(); }
    const std::optional<ProcessActivity> &outputActivity() const { return m_output->outputActivity(); }
    bool isPolling() const { return m_output->isPolling(); }
    void pollOutput() { m_output->pollOutput(); }
    void updateOutput() { m_output->updateOutput(); }
    void beginPreview(bool wantsSnapshots) override { m_output->beginPreview(wantsSnapshots); }
    void endPreview(bool wantedSnapshots) override { m_output->endPreview(wantedSnapshots); }
    void refreshCameras() { m_output->refreshCameras(); }
    void requestCameraAccess() { m_output->requestCameraAccess(); }
    std::optional<QString> cameraIDForOutput() const { return m_output->cameraIDForOutput(); }
    std::optional<QString> videoEffectsNote() const { return m_output->videoEffectsNote(); }
    bool hasVideoEffectsPanel() const { return m_output->hasVideoEffectsPanel(); }
    void openVideoEffects(int attempt = 0) { m_output->openVideoEffects(attempt); }
    QString statusText() const { return m_output->statusText(); }
    static QString statusText(const ExtensionStatus &status, bool sinkConnected, const std::optional<qint64> &clients,
                              const std::optional<vcam::BridgeState> &bridges = std::nullopt)
    {
        return OutputControl::statusText(status, sinkConnected, clients, bridges);
    }
    void cameraFormatChosen(const QString &note, bool effectsPossible)
    {
        m_output->cameraFormatChosen(note, effectsPossible);
    }

    // Global shortcuts (HotkeyControl).
    const std::optional<Hotkey> &clearHotkey() const { return m_hotkeys->clearHotkey(); }
    void setClearHotkey(const std::optional<Hotkey> &hotkey) { m_hotkeys->setClearHotkey(hotkey); }
    const std::optional<Hotkey> &nextHotkey() const { return m_hotkeys->nextHotkey(); }
    void setNextHotkey(const std::optional<Hotkey> &hotkey) { m_hotkeys->setNextHotkey(hotkey); }
    const std::optional<Hotkey> &previousHotkey() const { return m_hotkeys->previousHotkey(); }
    void setPreviousHotkey(const std::optional<Hotkey> &hotkey) { m_hotkeys->setPreviousHotkey(hotkey); }
    const QList<Hotkey> &failedHotkeys() const { return m_hotkeys->failedHotkeys(); }
    const QString &hotkeysUnavailableReason() const { return m_hotkeys->hotkeysUnavailableReason(); }
    const QList<std::optional<Hotkey>> &lastRegisteredHotkeys() const { return m_hotkeys->lastRegisteredHotkeys(); }
    std::optional<Hotkey> loadHotkey(const QString &key) const { return m_hotkeys->loadHotkey(key); }
    void registerHotkeys() { m_hotkeys->registerHotkeys(); }
    std::optional<QString> hotkeyConflict(std::uint32_t keyCode, std::uint32_t modifiers,
                                          const std::optional<QUuid> &excluded = std::nullopt) const
    {
        return m_hotkeys->hotkeyConflict(keyCode, modifiers, excluded);
    }

    // General settings (GeneralSettings).
    bool launchAtLogin() const { return m_generalSettings->launchAtLogin(); }
    void setLaunchAtLogin(bool launch) { m_generalSettings->setLaunchAtLogin(launch); }

signals:
    // One per published field.
    void templatesChanged();
    void activeTemplateIDChanged();
    void draftsChanged();
    void historyVersionChanged();
    void camerasChanged();
    void selectedCameraIDChanged();
    void mirrorCameraChanged();
    void cameraModeChanged();
    void cameraAccessChanged();
    void clearHotkeyChanged();
    void nextHotkeyChanged();
    void previousHotkeyChanged();
    void failedHotkeysChanged();
    void hotkeysUnavailableReasonChanged();
    void virtualCameraClientsChanged();
    void videoEffectsChanged();
    void blockVideoEffectsChanged();
    void cameraModeNoteChanged();
    void effectsPossibleOnCameraChanged();
    void sinkConnectedChanged();
    void cameraBridgesChanged();
    void outputRunningChanged();
    void launchAtLoginChanged();
    void busyMessageChanged();
    void layerClipboardChanged();
    // After every assignment of a published field, and for each change of the
    // extension manager.
    void changed();

private:
    // The parts' notices, sent as the model's own.
    void relayNotices();
    void loadFonts();

    AppServices m_services;
    bool m_started = false;
    bool m_isLoading = true;
    ExtensionManager *m_extensionManager = nullptr;
    // Declared in the order they stand on each other; they go in reverse.
    std::unique_ptr<TemplateList> m_templateList;
    std::unique_ptr<TemplateEdits> m_edits;
    std::unique_ptr<OutputControl> m_output;
    std::unique_ptr<HotkeyControl> m_hotkeys;
    std::unique_ptr<GeneralSettings> m_generalSettings;
};

} // namespace quorvel
