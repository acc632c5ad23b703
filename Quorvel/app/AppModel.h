#pragma once

#include "Quorvel/app/ExtensionManager.h"
#include "Quorvel/app/ProcessActivity.h"
#include "Quorvel/app/services/AppServices.h"
#include "Quorvel/hotkeys/HotkeyCenter.h"
#include "Quorvel/model/Template.h"
#include "Quorvel/pipeline/CameraInfo.h"
#include "Quorvel/pipeline/FrameStore.h"
#include "Quorvel/pipeline/PreviewDemand.h"
#include "platform/vcam/BridgeState.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

namespace quorvel {

// Unsaved edited copies of templates, by template id.
using TemplateDrafts = QHash<QUuid, Template>;

// How AppModel::addLayers adds copies of layers.
struct AddLayersOptions {
    // Added to x and y of every copy's frame (design-canvas units).
    double offset = 0;
    // True: one undoable edit of the template's draft. False ("Copy to
    // Template"): a user template without a draft changes in the saved list
    // at once; any other still becomes a draft edit.
    bool recordUndo = true;
};

// The one model of the running application. It starts the application
// (templates, settings, cameras, shortcuts, the camera extension, the poll),
// keeps the settings, decides when the camera and the output run, and holds
// the templates, their drafts and the live template for the views.
//
// Every published field is a property with a notify signal of its own, sent
// on every assignment (also of an equal value), followed by `changed()`.
// Views read the fields and call the operations; all of it on the main
// thread. Every callback the model leaves with a service holds it weakly and
// does nothing once it is gone.
class AppModel final : public PreviewDemand {
    Q_OBJECT
    Q_PROPERTY(QList<quorvel::Template> templates READ templates WRITE setTemplates NOTIFY templatesChanged)
    Q_PROPERTY(std::optional<QUuid> activeTemplateID READ activeTemplateID NOTIFY activeTemplateIDChanged)
    Q_PROPERTY(quorvel::TemplateDrafts drafts READ drafts NOTIFY draftsChanged)
    Q_PROPERTY(qint64 historyVersion READ historyVersion NOTIFY historyVersionChanged)
    Q_PROPERTY(QList<quorvel::CameraInfo> cameras READ cameras NOTIFY camerasChanged)
    Q_PROPERTY(QString selectedCameraID READ selectedCameraID WRITE setSelectedCameraID NOTIFY selectedCameraIDChanged)
    Q_PROPERTY(bool mirrorCamera READ mirrorCamera WRITE setMirrorCamera NOTIFY mirrorCameraChanged)
    Q_PROPERTY(CameraMode cameraMode READ cameraMode WRITE setCameraMode NOTIFY cameraModeChanged)
    Q_PROPERTY(quorvel::CameraAuthorizationStatus cameraAccess READ cameraAccess NOTIFY cameraAccessChanged)
    Q_PROPERTY(
        std::optional<quorvel::Hotkey> clearHotkey READ clearHotkey WRITE setClearHotkey NOTIFY clearHotkeyChanged)
    Q_PROPERTY(std::optional<quorvel::Hotkey> nextHotkey READ nextHotkey WRITE setNextHotkey NOTIFY nextHotkeyChanged)
    Q_PROPERTY(std::optional<quorvel::Hotkey> previousHotkey READ previousHotkey WRITE setPreviousHotkey NOTIFY
                   previousHotkeyChanged)
    Q_PROPERTY(QList<quorvel::Hotkey> failedHotkeys READ failedHotkeys NOTIFY failedHotkeysChanged)
    Q_PROPERTY(QString hotkeysUnavailableReason READ hotkeysUnavailableReason NOTIFY hotkeysUnavailableReasonChanged)
    Q_PROPERTY(std::optional<qint64> virtualCameraClients READ virtualCameraClients NOTIFY virtualCameraClientsChanged)
    Q_PROPERTY(std::optional<quorvel::vcam::BridgeState> cameraBridges READ cameraBridges NOTIFY cameraBridgesChanged)
    Q_PROPERTY(QStringList videoEffects READ videoEffects NOTIFY videoEffectsChanged)
    Q_PROPERTY(bool blockVideoEffects READ blockVideoEffects WRITE setBlockVideoEffects NOTIFY blockVideoEffectsChanged)
    Q_PROPERTY(QString cameraModeNote READ cameraModeNote NOTIFY cameraModeNoteChanged)
    Q_PROPERTY(bool effectsPossibleOnCamera READ effectsPossibleOnCamera NOTIFY effectsPossibleOnCameraChanged)
    Q_PROPERTY(bool sinkConnected READ sinkConnected NOTIFY sinkConnectedChanged)
    Q_PROPERTY(bool outputRunning READ outputRunning NOTIFY outputRunningChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(std::optional<QString> busyMessage READ busyMessage WRITE setBusyMessage NOTIFY busyMessageChanged)
    Q_PROPERTY(
        QList<quorvel::Layer> layerClipboard READ layerClipboard WRITE setLayerClipboard NOTIFY layerClipboardChanged)

public:
    // When the camera and the output run.
    enum class CameraMode {
        automatic, // while a call application reads the virtual camera or a preview is visible
        alwaysOn, // all the time
    };
    Q_ENUM(CameraMode)

    static QString cameraModeName(CameraMode mode);
    // None for any text but the two names.
    static std::optional<CameraMode> cameraModeNamed(const QString &name);
    static QList<CameraMode> allCameraModes() { return {CameraMode::automatic, CameraMode::alwaysOn}; }

    // Reasons of the two activities.
    static constexpr const char *watchActivityReason = "Watching for video call apps using the Quorvel camera";
    static constexpr const char *outputActivityReason = "Sending video to the Quorvel camera";
    // The poll's period, and the retries before the camera-effects panel opens.
    static constexpr double pollInterval = 1.0;
    static constexpr double videoEffectsRetryInterval = 0.2;
    static constexpr int videoEffectsRetryLimit = 20;
    static constexpr double videoEffectsPanelDelay = 0.3;

    // Every field at its initial value: the owned objects are made (the two
    // frame stores, the extension manager), nothing is read or started yet
    // beyond the camera access and login-item status. The services outlive
    // the model.
    explicit AppModel(const AppServices &services, QObject *parent = nullptr);
    ~AppModel() override;

    // The start-up: fonts, templates, settings, callbacks, the login item on
    // the first launch, the live template, the loading phase's end, cameras,
    // shortcuts, camera access, the camera extension, the poll. Once; later
    // calls do nothing.
    void start();
    // True from creation until the loading phase of start() has ended.
    bool isLoading() const { return m_isLoading; }

    // Published fields.
    const QList<Template> &templates() const { return m_templates; }
    // Every write of the list is followed by templatesDidChange().
    void setTemplates(const QList<Template> &templates);
    const std::optional<QUuid> &activeTemplateID() const { return m_activeTemplateID; }
    const TemplateDrafts &drafts() const { return m_drafts; }
    qint64 historyVersion() const { return m_historyVersion; }
    const QList<CameraInfo> &cameras() const { return m_cameras; }
    const QString &selectedCameraID() const { return m_selectedCameraID; }
    void setSelectedCameraID(const QString &id);
    bool mirrorCamera() const { return m_mirrorCamera; }
    void setMirrorCamera(bool mirror);
    CameraMode cameraMode() const { return m_cameraMode; }
    void setCameraMode(CameraMode mode);
    CameraAuthorizationStatus cameraAccess() const { return m_cameraAccess; }
    const std::optional<Hotkey> &clearHotkey() const { return m_clearHotkey; }
    void setClearHotkey(const std::optional<Hotkey> &hotkey);
    const std::optional<Hotkey> &nextHotkey() const { return m_nextHotkey; }
    void setNextHotkey(const std::optional<Hotkey> &hotkey);
    const std::optional<Hotkey> &previousHotkey() const { return m_previousHotkey; }
    void setPreviousHotkey(const std::optional<Hotkey> &hotkey);
    const QList<Hotkey> &failedHotkeys() const { return m_failedHotkeys; }
    // Why global shortcuts cannot work everywhere in this session (Wayland,
    // XWayland, no display); empty when they can. The settings show it above
    // the shortcut rows.
    const QString &hotkeysUnavailableReason() const { return m_hotkeysUnavailableReason; }
    const std::optional<qint64> &virtualCameraClients() const { return m_virtualCameraClients; }
    // Where else the extension publishes the camera; none while not connected
    // or when the extension does not say.
    const std::optional<vcam::BridgeState> &cameraBridges() const { return m_cameraBridges; }
    const QStringList &videoEffects() const { return m_videoEffects; }
    bool blockVideoEffects() const { return m_blockVideoEffects; }
    void setBlockVideoEffects(bool block);
    const QString &cameraModeNote() const { return m_cameraModeNote; }
    bool effectsPossibleOnCamera() const { return m_effectsPossibleOnCamera; }
    bool sinkConnected() const { return m_sinkConnected; }
    bool outputRunning() const { return m_outputRunning; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    // Registers or unregisters the login item as well (a failure is logged;
    // the field keeps the value assigned).
    void setLaunchAtLogin(bool launch);
    const std::optional<QString> &busyMessage() const { return m_busyMessage; }
    void setBusyMessage(const std::optional<QString> &message);
    const QList<Layer> &layerClipboard() const { return m_layerClipboard; }
    void setLayerClipboard(const QList<Layer> &layers);
    // What the start-up could not read of the saved templates, for telling
    // the user once; none when everything loaded.
    const std::optional<UnreadableTemplates> &unreadableTemplates() const { return m_unreadableTemplates; }

    // Owned and taken objects.
    FrameStore &outputFrames() { return *m_outputFrames; }
    FrameStore &cameraFrames() { return *m_cameraFrames; }
    ExtensionManager &extensionManager() { return *m_extensionManager; }
    // The one owner of the system-wide key grabs. A shortcut recorder
    // suspends it while it records and calls registerHotkeys() when it stops.
    HotkeyCenter &hotkeyCenter() { return *m_hotkeyCenter; }
    IOutputPipeline &pipeline() { return m_services.pipeline; }
    ITemplateStore &store() { return m_services.store; }
    // The font families and the list the text editors offer.
    IFontCatalog &fonts() { return m_services.fonts; }

    // What is held and counted.
    qint64 previewDemand() const { return m_previewDemand; }
    qint64 snapshotDemand() const { return m_snapshotDemand; }
    const std::optional<ProcessActivity> &watchActivity() const { return m_watchActivity; }
    const std::optional<ProcessActivity> &outputActivity() const { return m_outputActivity; }
    bool isPolling() const { return m_pollTimer.has_value(); }
    // The templates' shortcuts, in list order, at the last registration.
    const QList<std::optional<Hotkey>> &lastRegisteredHotkeys() const { return m_lastRegisteredHotkeys; }

    // Output control.
    // One poll: the sink's connection, the client count, the video effects,
    // the camera's presence for the extension manager, then the decision.
    void pollOutput();
    // Starts or stops the output as demand asks; nothing while loading.
    void updateOutput();
    // A view that needs the output became visible (and needs snapshots too).
    void beginPreview(bool wantsSnapshots) override;
    // It was hidden; followed by a full poll.
    void endPreview(bool wantedSnapshots) override;
    void refreshCameras();
    void requestCameraAccess();
    // The camera the output uses: the selected one when access is authorised
    // and it is listed; none otherwise.
    std::optional<QString> cameraIDForOutput() const;
    QStringList currentVideoEffects() const;
    std::optional<QString> videoEffectsNote() const;
    // Whether the system has a panel of camera effects for openVideoEffects.
    bool hasVideoEffectsPanel() const;
    // Opens the camera-effects panel once the camera runs, retrying every
    // 0.2 s, at most 20 times; callers pass 0.
    void openVideoEffects(int attempt = 0);
    QString statusText() const;
    static QString statusText(const ExtensionStatus &status, bool sinkConnected, const std::optional<qint64> &clients,
                              const std::optional<vcam::BridgeState> &bridges = std::nullopt);
    // The saved version of the live template.
    std::optional<Template> activeTemplate() const;
    // The sink's count changed, and the poll timer fired: a poll follows on
    // the next turn of the main loop.
    void clientCountChanged();
    void pollTimerFired();

    // Shortcut persistence.
    void loadHotkeys();
    std::optional<Hotkey> loadHotkey(const QString &key) const;
    void saveHotkey(const std::optional<Hotkey> &hotkey, const QString &key);

    // Registers every global shortcut again: the templates' in list order,
    // then clear, next and previous; publishes the failures. Nothing while
    // loading or while a recorder records (the centre is suspended).
    void registerHotkeys();
    // The name of what uses the combination: the first saved template other
    // than `excluded` with that shortcut, else "No Overlay", "Next Template"
    // or "Previous Template"; none when it is free.
    std::optional<QString> hotkeyConflict(std::uint32_t keyCode, std::uint32_t modifiers,
                                          const std::optional<QUuid> &excluded = std::nullopt) const;

    // Drafts and history. Every template edited since start-up has an undo
    // and a redo stack (in memory only); an edited copy that differs from
    // the saved template is its draft.
    //
    // The saved template with that id (drafts not consulted); none when no
    // saved template has it.
    std::optional<Template> savedTemplate(const QUuid &id) const;
    // The draft of the template, else its saved version; none for an id that
    // names neither.
    std::optional<Template> editableTemplate(const QUuid &id) const;
    // A draft exists and differs from the saved template (or none is saved).
    bool hasUnsavedChanges(const QUuid &id) const;
    bool canUndo(const QUuid &id) const;
    bool canRedo(const QUuid &id) const;
    // Stores an edit of the template (a whole new value) as its draft, with
    // an undo step; edits less than 0.6 s apart extend one step. An edit
    // equal to the editable version, or of an unknown template, does nothing.
    void recordEdit(const Template &edited);
    // Stores the template as the draft of its id (none when it equals the
    // saved one), keeping the saved shortcut and folder; the live output
    // follows.
    void storeDraft(const Template &tpl);
    void undo(const QUuid &id);
    void redo(const QUuid &id);
    // Revert: the draft goes, and undo brings it back.
    void discardDraft(const QUuid &id);
    // Save: the draft replaces the saved template (keeping its shortcut and
    // folder). Refused for a built-in template, whose draft stays.
    void saveDraft(const QUuid &id);
    // Save As: a copy of the editable template with new ids, the trimmed name
    // (its own " Copy" name when blank) made unique, placed right after the
    // source, whose draft and history go. None for an unknown or unsaved id.
    std::optional<Template> saveDraftAsNew(const QUuid &id, const QString &name);
    // Appends the layer, unchanged, to the editable template as an undoable
    // edit.
    void addLayer(const Layer &layer, const QUuid &id);
    // Adds copies with new ids (moved by the offset): a webcam layer only
    // when the template has none yet, at the bottom; the others on top.
    // Returns the new ids in the order of `layers`; nothing changes when
    // none was added.
    QList<QUuid> addLayers(const QList<Layer> &layers, const QUuid &id, AddLayersOptions options = {});

    // The live template.
    // Puts the template (its draft when it has one) on the camera; none, or
    // an id no template has, takes the overlay off. Remembered for the next
    // start.
    void setActiveTemplate(const std::optional<QUuid> &id);
    // The live template goes off, any other goes live.
    void toggleActiveTemplate(const QUuid &id);
    // The next (+1) or previous (-1) saved template goes live, round the
    // list; with none live, the first or the last.
    void cycleActiveTemplate(int step);

    // The saved list. Every operation that writes it runs templatesDidChange.
    //
    // What follows every write of the template list: the live template is
    // refreshed, the list is saved 0.5 s after the last change, and the
    // shortcuts are registered again when a template's shortcut changed.
    // Nothing while loading.
    void templatesDidChange();
    // The debounced save; a change within 0.5 s replaces the waiting one.
    void scheduleSave();
    // Hands the current list to the store at once (instead of the waiting
    // save) and returns once everything handed over is written. For quitting.
    void flush();
    // Writes the template over the saved one of its id when they differ.
    void replaceTemplate(const Template &tpl);
    // The name, or the name followed by " 2", " 3", ... that no saved
    // template has.
    QString uniqueTemplateName(const QString &name) const;
    // "New Template" (made unique) with no layers, after the folder's last
    // template, else at the end.
    Template newTemplate(const std::optional<QString> &folder = std::nullopt);
    // A copy of the saved template (not its draft) right after it.
    std::optional<Template> duplicateTemplate(const QUuid &id);
    // The built-in library's template of that entry, at the end.
    std::optional<Template> addLibraryTemplate(const QString &entryID);
    // A template read from a file, at the end of the list, its name made
    // unique (and its id new when one is already listed); returns it as added.
    Template appendTemplate(const Template &tpl);
    // Takes the live one off the camera, drops the templates with their
    // drafts and history, saves the list at once and then deletes the asset
    // files nothing uses any more.
    void deleteTemplates(const QSet<QUuid> &ids);
    // The asset sweep after the list is saved: keeps what the saved
    // templates, every draft, every undo and redo snapshot, the layer
    // clipboard and imports in flight use.
    void removeUnusedAssets();
    // Reorders the templates shown in one section (their ids in shown order)
    // by a list move; they trade the places they hold in the full list.
    // Ids that are not all saved and distinct, or offsets out of range,
    // change nothing.
    void moveTemplates(const QList<QUuid> &shownIDs, const QList<int> &fromOffsets, int toOffset);
    // One template built from the layers of several (drafts where they
    // exist), after the last of them; none when no id names a template.
    std::optional<Template> combineTemplates(const QList<QUuid> &ids,
                                             const std::optional<QString> &name = std::nullopt);
    // Appends templates from an import, named uniquely, all in the folder
    // (made unique) or in none; an id already listed is replaced by a new one.
    QList<Template> addImportedTemplates(const QList<Template> &templates, const std::optional<QString> &folder);
    // Sets a template's shortcut in the saved list (and its draft), saved
    // at once: never an unsaved edit.
    void setTemplateHotkey(const std::optional<Hotkey> &hotkey, const QUuid &id);

    // Folders: the `folder` names that saved templates carry.
    QStringList folderNames() const;
    QList<Template> templatesInFolder(const QString &name) const;
    // Trimmed ("Folder" when blank), numbered until no folder has it.
    QString uniqueFolderName(const QString &name) const;
    // Moves user templates into the folder (after its last template), or out
    // of every folder for none; built-in templates keep folder and place.
    void setFolder(const std::optional<QString> &folder, const QList<QUuid> &ids);
    void renameFolder(const QString &oldName, const QString &newName);
    void deleteFolder(const QString &name);
    void ungroupFolder(const QString &name);
    std::optional<Template> combineFolder(const QString &name);

    // Reports from the services' own threads; each reaches the fields on the
    // main loop. A preview or snapshot from before the output last started or
    // stopped is dropped.
    void cameraFormatChosen(const QString &note, bool effectsPossible);
    void previewFrameReady(const QImage &image);
    void cameraSnapshotReady(const std::optional<QImage> &image);
    static void logCameraError(const QString &text);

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
    // Shared with the callbacks that run on the services' threads.
    struct Hops;

    // Assigns a published field and sends its notices.
    template<typename T> void assign(T &field, T value, void (AppModel::*notify)())
    {
        field = std::move(value);
        announce(notify);
    }
    // The notices of a published field changed in place.
    void announce(void (AppModel::*notify)())
    {
        emit(this->*notify)();
        emit changed();
    }

    using HistoryStacks = QHash<QUuid, QList<Template>>;
    // The shared body of undo and redo.
    void applyHistoryStep(const QUuid &id, HistoryStacks &from, HistoryStacks &to);
    void bumpHistoryVersion();
    void forgetHistory(const QUuid &id);
    qsizetype indexOfTemplate(const QUuid &id) const;
    // The index after the last template of `list` in the folder, else the
    // list's end.
    static qsizetype placeAfterFolder(const QList<Template> &list, const QString &folder);
    void cancelPendingSave();

    // Follow-ups of the settings.
    void selectedCameraDidChange(const QString &previous);
    void mirrorCameraDidChange();
    void cameraModeDidChange();
    void hotkeysDidChange();
    void blockVideoEffectsDidChange();
    // Registers (or unregisters) the login item unless its status already
    // matches; a failure is logged.
    void applyLaunchAtLogin(bool launch);
    void relayExtensionManagerChange();

    // Start-up steps.
    void loadFonts();
    void loadTemplates();
    void restoreSettings();
    void installCallbacks();
    void applyLoginItemOnFirstLaunch();
    void restoreActiveTemplate();
    void startPolling();
    void checkCameraExtension();

    void schedulePoll();
    void startOutput();
    void stopOutput();
    QList<std::optional<Hotkey>> templateHotkeys() const;
    QList<HotkeyBinding> hotkeyBindings();
    void hotkeyRegistrationRenewed(const QList<Hotkey> &failed);

    AppServices m_services;
    std::shared_ptr<Hops> m_hops;
    bool m_started = false;

    QList<Template> m_templates;
    std::optional<QUuid> m_activeTemplateID;
    TemplateDrafts m_drafts;
    qint64 m_historyVersion = 0;
    QList<CameraInfo> m_cameras;
    QString m_selectedCameraID;
    bool m_mirrorCamera = false;
    CameraMode m_cameraMode = CameraMode::automatic;
    CameraAuthorizationStatus m_cameraAccess = CameraAuthorizationStatus::notDetermined;
    std::optional<Hotkey> m_clearHotkey;
    std::optional<Hotkey> m_nextHotkey;
    std::optional<Hotkey> m_previousHotkey;
    QList<Hotkey> m_failedHotkeys;
    QString m_hotkeysUnavailableReason;
    std::optional<qint64> m_virtualCameraClients;
    std::optional<vcam::BridgeState> m_cameraBridges;
    QStringList m_videoEffects;
    bool m_blockVideoEffects = true;
    QString m_cameraModeNote;
    bool m_effectsPossibleOnCamera = false;
    bool m_sinkConnected = false;
    bool m_outputRunning = false;
    FrameStore *m_outputFrames = nullptr;
    FrameStore *m_cameraFrames = nullptr;
    bool m_launchAtLogin = false;
    ExtensionManager *m_extensionManager = nullptr;
    HotkeyCenter *m_hotkeyCenter = nullptr;
    std::optional<QString> m_busyMessage;
    qint64 m_previewDemand = 0;
    qint64 m_snapshotDemand = 0;
    std::optional<Scheduler::TaskID> m_pollTimer;
    double m_nextPollDue = 0;
    std::optional<ProcessActivity> m_watchActivity;
    std::optional<ProcessActivity> m_outputActivity;
    bool m_isLoading = true;
    QList<std::optional<Hotkey>> m_lastRegisteredHotkeys;
    QList<Layer> m_layerClipboard;
    std::optional<UnreadableTemplates> m_unreadableTemplates;
    HistoryStacks m_undoStacks;
    HistoryStacks m_redoStacks;
    // Media-clock seconds of each template's last recorded edit.
    QHash<QUuid, double> m_lastEditTime;
    // The debounced save waiting to run.
    std::optional<Scheduler::TaskID> m_saveWorkItem;
};

} // namespace quorvel
