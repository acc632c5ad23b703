// The start-up of the application model, step by step, and its parts.

#include "Quorvel/app/AppModel.h"

#include "Quorvel/app/AppModelHops.h"
#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/model/LibraryEntry.h"
#include "Quorvel/model/TemplateJSON.h"
#include "Quorvel/store/FontFamilies.h"

#include <QPointer>

#include <limits>

namespace quorvel {

void AppModel::start()
{
    if (m_started)
        return;
    m_started = true;

    // Loading: settings are restored and written back, but nothing is decided
    // about the output and no shortcut is registered.
    loadFonts();
    loadTemplates();
    restoreSettings();
    const std::weak_ptr<Hops> hops = m_hops;
    m_services.camera.setOnFormatChosen(
        [hops](const QString &note, bool effectsPossible) { Hops::formatChosen(hops, note, effectsPossible); });
    applyLoginItemOnFirstLaunch();
    restoreActiveTemplate();
    installCallbacks();
    m_isLoading = false;

    // Running. The global shortcuts are registered here, after the camera
    // list and before the access request.
    refreshCameras();
    registerHotkeys();
    requestCameraAccess();
    checkCameraExtension();
    m_watchActivity = ProcessActivity{QString::fromLatin1(watchActivityReason), false};
    m_services.sink.setOnClientCountChange([model = QPointer<AppModel>(this)] {
        if (model)
            model->clientCountChanged();
    });
    startPolling();
    pollOutput();
}

void AppModel::loadFonts()
{
    // The aliases first, before anything lists or resolves a font.
    m_services.fonts.loadAliases();
    m_services.store.registerInstalledFonts();
    m_services.fonts.setCachedFamilies(FontFamilies::choicesFrom(m_services.fonts.availableFamilies()));
}

void AppModel::loadTemplates()
{
    const std::optional<QList<Template>> loaded = m_services.store.loadTemplates(&m_unreadableTemplates);
    std::optional<int> storedVersion;
    if (const auto version = m_services.settings.integer(AppSettingsKeys::templateLibraryVersion))
        storedVersion
            = int(std::clamp<qint64>(*version, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    const LibraryEntry::MergeResult merged = LibraryEntry::merge(loaded, storedVersion);
    setTemplates(merged.templates);
    if (merged.mustSave) {
        m_services.store.saveTemplates(merged.templates);
        m_services.settings.setInteger(AppSettingsKeys::templateLibraryVersion, LibraryEntry::currentVersion);
    }
}

void AppModel::restoreSettings()
{
    ISettings &settings = m_services.settings;
    setSelectedCameraID(settings.string(AppSettingsKeys::selectedCameraID).value_or(QString()));
    setMirrorCamera(settings.boolean(AppSettingsKeys::mirrorCamera).value_or(false));
    setCameraMode(settings.string(AppSettingsKeys::cameraMode) == cameraModeName(CameraMode::alwaysOn)
                      ? CameraMode::alwaysOn
                      : CameraMode::automatic);
    loadHotkeys();
    setBlockVideoEffects(settings.boolean(AppSettingsKeys::blockVideoEffects).value_or(true));
}

void AppModel::installCallbacks()
{
    const std::weak_ptr<Hops> hops = m_hops;
    m_services.pipeline.setOnPreview([hops](const QImage &image) { Hops::previewReady(hops, image); });
    m_services.pipeline.setOnCameraSnapshot(
        [hops](const std::optional<QImage> &image) { Hops::snapshotReady(hops, image); });
    m_services.camera.setOnError(&AppModel::logCameraError);
    connect(m_extensionManager, &ExtensionManager::changed, this, &AppModel::relayExtensionManagerChange);
    m_services.cameraWatcher.setOnCamerasChanged([model = QPointer<AppModel>(this)] {
        if (model)
            model->refreshCameras();
    });
}

void AppModel::applyLoginItemOnFirstLaunch()
{
    ISettings &settings = m_services.settings;
    if (settings.boolean(AppSettingsKeys::launchAtLoginDefaultApplied).value_or(false))
        return; // later launches leave the user's choice alone
    settings.setBoolean(AppSettingsKeys::launchAtLoginDefaultApplied, true);
    applyLaunchAtLogin(true);
    setLaunchAtLogin(m_services.loginItem.isEnabled());
}

void AppModel::restoreActiveTemplate()
{
    const std::optional<QString> stored = m_services.settings.string(AppSettingsKeys::activeTemplateID);
    if (!stored)
        return;
    const std::optional<QUuid> id = TemplateJSON::parseUUID(*stored);
    if (!id)
        return;
    for (const Template &t : std::as_const(m_templates)) {
        if (t.id == *id) {
            assign(m_activeTemplateID, std::optional<QUuid>(t.id), &AppModel::activeTemplateIDChanged);
            m_services.pipeline.setTemplate(t);
            return;
        }
    }
    // A template that is gone: nothing goes live, and the key stays.
}

void AppModel::checkCameraExtension()
{
    const bool present = m_services.sink.findDevice().has_value();
    m_extensionManager->cameraPresenceChanged(present);
    m_extensionManager->checkProperties(false);
    if (!present && m_extensionManager->isInApplicationsFolder())
        m_extensionManager->install();
}

void AppModel::startPolling()
{
    m_nextPollDue = m_services.scheduler.now() + pollInterval;
    schedulePoll();
}

void AppModel::schedulePoll()
{
    Scheduler &scheduler = m_services.scheduler;
    m_pollTimer = scheduler.schedule(m_nextPollDue - scheduler.now(), [model = QPointer<AppModel>(this)] {
        if (!model)
            return;
        // A steady period: the next tick is one interval after this one was
        // due, or one interval from now after a stall.
        const double now = model->m_services.scheduler.now();
        model->m_nextPollDue += pollInterval;
        if (model->m_nextPollDue <= now)
            model->m_nextPollDue = now + pollInterval;
        model->schedulePoll();
        model->pollTimerFired();
    });
}

} // namespace quorvel
