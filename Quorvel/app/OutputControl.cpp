// When the camera and the output run, the virtual camera's connection, the
// camera list and access, the camera effects, and the status line.

#include "Quorvel/app/OutputControl.h"

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/app/CameraReach.h"
#include "Quorvel/app/OutputControlHops.h"
#include "Quorvel/app/PublishedField.h"
#include "platform/Logger.h"

#include <QPointer>

#include <algorithm>

namespace quorvel {

// Decides when the video output runs, by weighing visible previews, the camera mode and the
// virtual camera's clients, and publishes the state behind that choice. Start-up restores
// settings, installs callbacks and begins the watch; from then on a timer and the sink's count
// notice lead to pollOutput, which refreshes the fields and ends in updateOutput. That one starts
// or stops the pipeline. Reports on format, previews and snapshots pass through the shared Hops
// object to the main thread, where a generation number weeds out pictures from an earlier run.
OutputControl::OutputControl(const AppServices &services, ExtensionManager &extensionManager, QObject *parent)
    : PreviewDemand(parent),
      m_services(services),
      m_extensionManager(extensionManager),
      m_hops(std::make_shared<Hops>())
{
    m_hops->control = this;
    m_cameraAccess = m_services.cameraAuthorization.status();
    m_outputFrames = new FrameStore(this);
    m_cameraFrames = new FrameStore(this);
}

// A callback may hold the Hops object alive for a moment longer than the control, so the pointer
// in it is cleared as well; work that lands later finds null and does nothing.
OutputControl::~OutputControl()
{
    m_hops->control = nullptr;
    if (m_pollTimer)
        m_services.scheduler.cancel(*m_pollTimer);
}

// The returned text is also the stored form of the setting: setCameraMode writes it and
// restoreSettings compares against it. If the text for alwaysOn changed, settings saved earlier
// would read back as automatic.
QString OutputControl::cameraModeName(CameraMode mode)
{
    switch (mode) {
    case CameraMode::automatic:
        return QStringLiteral("automatic");
    case CameraMode::alwaysOn:
        return QStringLiteral("alwaysOn");
    }
    return QStringLiteral("automatic");
}

// Goes through the setters, so each value is also written back, announced and handed to the
// pipeline or camera. Call it before endLoading: setCameraMode ends in updateOutput, which returns
// at once while loading, so a stored alwaysOn does not start the output here.
void OutputControl::restoreSettings()
{
    ISettings &settings = m_services.settings;
    setSelectedCameraID(settings.string(AppSettingsKeys::selectedCameraID).value_or(QString()));
    setMirrorCamera(settings.boolean(AppSettingsKeys::mirrorCamera).value_or(false));
    // A missing or unknown stored value compares unequal and so falls back to automatic.
    setCameraMode(settings.string(AppSettingsKeys::cameraMode) == cameraModeName(CameraMode::alwaysOn)
                      ? CameraMode::alwaysOn
                      : CameraMode::automatic);
    setBlockVideoEffects(settings.boolean(AppSettingsKeys::blockVideoEffects).value_or(true));
}

void OutputControl::installCallbacks()
{
    // The callbacks keep only a weak pointer, so leaving them with the services does not prolong
    // the life of the shared object.
    const std::weak_ptr<Hops> hops = m_hops;
    m_services.camera.setOnFormatChosen(
        [hops](const QString &note, bool effectsPossible) { Hops::formatChosen(hops, note, effectsPossible); });
    m_services.pipeline.setOnPreview([hops](const QImage &image) { Hops::previewReady(hops, image); });
    m_services.pipeline.setOnCameraSnapshot(
        [hops](const std::optional<QImage> &image) { Hops::snapshotReady(hops, image); });
    m_services.camera.setOnError(&OutputControl::logCameraError);
    m_services.cameraWatcher.setOnCamerasChanged([control = QPointer<OutputControl>(this)] {
        if (control)
            control->refreshCameras();
    });
}

void OutputControl::startWatching()
{
    const bool present = m_services.sink.findDevice().has_value();
    m_extensionManager.cameraPresenceChanged(present);
    // Presence is reported first, and installation is asked for only when no device was found and
    // the application sits in its applications folder.
    m_extensionManager.checkProperties(false);
    if (!present && m_extensionManager.isInApplicationsFolder())
        m_extensionManager.install();
    m_watchActivity = ProcessActivity{QString::fromLatin1(watchActivityReason), false};
    m_services.sink.setOnClientCountChange([control = QPointer<OutputControl>(this)] {
        if (control)
            control->pollSoon();
    });
    // The timer's first tick is a full interval away, so the poll after it brings the fields up to
    // date at once.
    startPolling();
    pollOutput();
}

void OutputControl::startPolling()
{
    m_nextPollDue = m_services.scheduler.now() + pollInterval;
    schedulePoll();
}

void OutputControl::schedulePoll()
{
    Scheduler &scheduler = m_services.scheduler;
    // The delay is counted from the due time, not from when the last tick ran, so lateness does
    // not add up. Due at 10.0 and run at 10.2, the next tick is due at 11.0, 0.8 s away. Run only
    // at 12.5, the due time 11.0 has passed, so it becomes 13.5 and the missed ticks are not made
    // up.
    m_pollTimer = scheduler.schedule(m_nextPollDue - scheduler.now(), [control = QPointer<OutputControl>(this)] {
        if (!control)
            return;
        // A steady period: the next tick is one interval after this one was
        // due, or one interval from now after a stall.
        const double now = control->m_services.scheduler.now();
        control->m_nextPollDue += pollInterval;
        if (control->m_nextPollDue <= now)
            control->m_nextPollDue = now + pollInterval;
        // Each task arms its successor, which also renews m_pollTimer, so the destructor cancels
        // the task now waiting.
        control->schedulePoll();
        control->pollSoon();
    });
}

// The order matters: the connection is settled first, the count and bridges are read only while
// connected, and updateOutput comes last so that it decides on this poll's values. Losing the
// connection turns count and bridges into no value, which differs from a count of 0.
void OutputControl::pollOutput()
{
    IVirtualCameraSink &sink = m_services.sink;

    // The extension was removed or replaced: drop the old device, so the
    // connect below reaches the current one in the same poll.
    if (sink.isConnected()) {
        const std::uint32_t connectedID = sink.connectedDeviceID();
        const std::optional<std::uint32_t> device = sink.findDevice();
        if (connectedID == 0 || !device || *device != connectedID)
            sink.disconnect();
    }
    if (!sink.isConnected())
        sink.connect();

    // Assigned only when they change, so an idle poll sends no notice.
    const bool connected = sink.isConnected();
    if (connected != m_sinkConnected)
        PublishedField::assign(*this, m_sinkConnected, connected, &OutputControl::sinkConnectedChanged);
    const std::optional<qint64> count = connected ? sink.clientCount() : std::nullopt;
    if (count != m_virtualCameraClients)
        PublishedField::assign(*this, m_virtualCameraClients, count, &OutputControl::virtualCameraClientsChanged);
    const std::optional<vcam::BridgeState> bridges = connected ? sink.bridgeState() : std::nullopt;
    if (bridges != m_cameraBridges)
        PublishedField::assign(*this, m_cameraBridges, bridges, &OutputControl::cameraBridgesChanged);
    const QStringList effects = m_outputRunning && m_effectsPossibleOnCamera ? currentVideoEffects() : QStringList();
    if (effects != m_videoEffects)
        PublishedField::assign(*this, m_videoEffects, effects, &OutputControl::videoEffectsChanged);

    // The device is looked up only when the sink is not connected; a connection is proof enough of
    // presence.
    m_extensionManager.cameraPresenceChanged(m_sinkConnected || sink.findDevice().has_value());
    updateOutput();
}

void OutputControl::updateOutput()
{
    if (m_isLoading)
        return;
    // The count decides when it can be read; a connection alone only when it
    // cannot.
    const bool wantedByClients = m_virtualCameraClients ? *m_virtualCameraClients > 0 : m_sinkConnected;
    // The camera plays no part here: the output is started even when cameraIDForOutput has none to
    // give.
    const bool shouldRun = m_previewDemand > 0 || m_cameraMode == CameraMode::alwaysOn || wantedByClients;
    if (shouldRun && !m_outputRunning)
        startOutput();
    else if (!shouldRun && m_outputRunning)
        stopOutput();
    // A running output is never restarted here; a camera change moves it.
}

void OutputControl::startOutput()
{
    // Raised before the pipeline starts, so pictures from the new run carry the new number and
    // those of an earlier run no longer match.
    ++m_hops->outputGeneration;
    m_services.pipeline.start(cameraIDForOutput());
    PublishedField::assign(*this, m_outputRunning, true, &OutputControl::outputRunningChanged);
    m_outputActivity = ProcessActivity{QString::fromLatin1(outputActivityReason), true};
}

void OutputControl::stopOutput()
{
    // A picture reported between this step and the pipeline's stop carries the new number, but is
    // still dropped: the output is not running when it lands, or a restart has raised the number
    // again.
    ++m_hops->outputGeneration;
    m_services.pipeline.stop();
    PublishedField::assign(*this, m_outputRunning, false, &OutputControl::outputRunningChanged);
    m_outputActivity.reset();
    // No stale picture stays on screen.
    m_outputFrames->setImage(QImage());
    m_cameraFrames->setImage(QImage());
}

// Each call needs one endPreview with the same argument, since the two counters are kept apart.
// The pipeline learns about snapshots before updateOutput may start it.
void OutputControl::beginPreview(bool wantsSnapshots)
{
    ++m_previewDemand;
    if (wantsSnapshots)
        ++m_snapshotDemand;
    m_services.pipeline.setWantsSnapshots(m_snapshotDemand > 0);
    updateOutput();
}

void OutputControl::endPreview(bool wantedSnapshots)
{
    // Held at zero because a surplus call would otherwise leave -1, and the next beginPreview
    // would only bring it to 0, showing a view without any output.
    m_previewDemand = std::max<qint64>(0, m_previewDemand - 1);
    if (wantedSnapshots)
        m_snapshotDemand = std::max<qint64>(0, m_snapshotDemand - 1);
    m_services.pipeline.setWantsSnapshots(m_snapshotDemand > 0);
    // A full poll rather than updateOutput alone: a client that arrived since the last tick is
    // counted before the output might be stopped.
    pollOutput();
}

void OutputControl::refreshCameras()
{
    const std::vector<CameraInfo> available = m_services.camera.availableCameras();
    // Stored before anything else, because both the choice below and cameraIDForOutput search this
    // list.
    PublishedField::assign(*this, m_cameras, QList<CameraInfo>(available.begin(), available.end()),
                           &OutputControl::camerasChanged);

    // Nothing chosen yet ("__none__" is a choice): the system's default
    // camera when it is listed, else the first one. V4L2 names no default,
    // so on Linux that is the first camera listed.
    if (m_selectedCameraID.isEmpty()) {
        // With default B and a list of A and C, A is chosen. The choice is saved like one made by
        // the user, so later refreshes keep it. With an empty list the selection stays empty and
        // the next refresh tries again.
        const std::optional<QString> fallback = m_services.camera.defaultCameraID();
        const auto listed = [&](const QString &id) {
            return std::any_of(m_cameras.cbegin(), m_cameras.cend(), [&](const CameraInfo &c) { return c.id == id; });
        };
        QString chosen;
        if (fallback && listed(*fallback))
            chosen = *fallback;
        else if (!m_cameras.isEmpty())
            chosen = m_cameras.first().id;
        setSelectedCameraID(chosen);
    }
    // A camera that vanished or came back is taken into account at once.
    if (m_outputRunning)
        m_services.pipeline.start(cameraIDForOutput());
}

void OutputControl::requestCameraAccess()
{
    if (m_cameraAccess != CameraAuthorizationStatus::notDetermined)
        return; // asked once; a refusal is not asked again
    Scheduler &scheduler = m_services.scheduler;
    m_services.cameraAuthorization.requestAccess([model = QPointer<OutputControl>(this), &scheduler](bool) {
        if (!model)
            return;
        // The answer is handled in a scheduled task of its own, and the control is checked again
        // there because it may have gone in between. The status is read afresh instead of using
        // the callback's flag.
        scheduler.schedule(0, [model] {
            if (!model)
                return;
            // The access must be updated before the refresh, since cameraIDForOutput gives no
            // camera until it reads authorized.
            PublishedField::assign(*model, model->m_cameraAccess, model->m_services.cameraAuthorization.status(),
                                   &OutputControl::cameraAccessChanged);
            model->refreshCameras();
            if (model->m_outputRunning)
                model->m_services.pipeline.start(model->cameraIDForOutput());
        });
    });
}

// A selected camera that is unplugged gives no value here, but the selection itself is kept, so
// the camera is used again once a refresh lists it.
std::optional<QString> OutputControl::cameraIDForOutput() const
{
    if (m_cameraAccess != CameraAuthorizationStatus::authorized || m_selectedCameraID == CameraInfo::noCameraID())
        return std::nullopt;
    const bool listed = std::any_of(m_cameras.cbegin(), m_cameras.cend(),
                                    [&](const CameraInfo &camera) { return camera.id == m_selectedCameraID; });
    return listed ? std::optional<QString>(m_selectedCameraID) : std::nullopt;
}

QStringList OutputControl::currentVideoEffects() const
{
    const ICameraCapture::VideoEffects effects = m_services.camera.videoEffects();
    QStringList names;
    if (effects.portrait)
        names << QStringLiteral("Portrait");
    if (effects.studioLight)
        names << QStringLiteral("Studio Light");
    if (effects.centerStage)
        names << QStringLiteral("Center Stage");
    return names;
}

// Built from the list of the last poll, not from the camera itself. Two effects give "Portrait,
// Studio Light are on for Quorvel's camera"; one takes "is".
std::optional<QString> OutputControl::videoEffectsNote() const
{
    if (m_videoEffects.isEmpty())
        return std::nullopt;
    return m_videoEffects.join(QStringLiteral(", ")) + u' '
        + (m_videoEffects.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"))
        + QStringLiteral(" on for Quorvel's camera");
}

bool OutputControl::hasVideoEffectsPanel() const
{
    return m_services.camera.hasVideoEffectsPanel();
}

void OutputControl::openVideoEffects(int attempt)
{
    Scheduler &scheduler = m_services.scheduler;
    const QPointer<OutputControl> model(this);
    // From attempt 0, a camera that never runs is checked again every 0.2 s; at attempt 20, about
    // 4 s later, the panel is requested anyway after the further 0.3 s delay.
    if (m_services.camera.isRunning() || attempt >= videoEffectsRetryLimit) {
        // Linux has no such panel and nothing to bring in front of it; the
        // call stays, and does nothing there.
        scheduler.schedule(videoEffectsPanelDelay, [model] {
            if (model)
                model->m_services.camera.showVideoEffectsPanel();
        });
        return;
    }
    scheduler.schedule(videoEffectsRetryInterval, [model, attempt] {
        if (model)
            model->openVideoEffects(attempt + 1);
    });
}

QString OutputControl::statusText() const
{
    return statusText(m_extensionManager.status(), m_sinkConnected, m_virtualCameraClients, m_cameraBridges);
}

// Depends on its arguments alone. The connection and the client count matter only for an installed
// extension, and are tested in that order: no connection, no count, then 0, 1 or more clients.
QString OutputControl::statusText(const ExtensionStatus &status, bool sinkConnected,
                                  const std::optional<qint64> &clients, const std::optional<vcam::BridgeState> &bridges)
{
    using Kind = ExtensionStatus::Kind;
    switch (status.kind()) {
    case Kind::installed:
        if (!sinkConnected)
            return QStringLiteral("Connecting to virtual camera\u2026");
        if (!clients)
            return QStringLiteral("Virtual camera connected");
        // Which programs can see the camera, when the extension says so.
        if (*clients == 0)
            return bridges ? CameraReach::readyStatus(*bridges)
                           : QStringLiteral("Ready \u2013 choose \u201CQuorvel\u201D in your call app");
        if (*clients == 1)
            return QStringLiteral("Live in 1 app");
        return QStringLiteral("Live in ") + QString::number(*clients) + QStringLiteral(" apps");
    case Kind::unknown:
        return QStringLiteral("Checking\u2026");
    case Kind::notInstalled:
        return QStringLiteral("Virtual camera not installed");
    case Kind::installing:
        return QStringLiteral("Installing\u2026");
    case Kind::needsApproval:
        return QStringLiteral("Waiting for your approval");
    case Kind::rebootRequired:
        return QStringLiteral("Restart to finish");
    case Kind::wrongLocation:
        return QStringLiteral("Open Quorvel from its installed location");
    case Kind::failed:
        return QStringLiteral("Installation failed");
    }
    return QStringLiteral("Checking\u2026");
}

// Deferring the poll lets the timer task or the sink's callback return first, so the sink is not
// disconnected or reconnected from within its own notice.
void OutputControl::pollSoon()
{
    m_services.scheduler.schedule(0, [model = QPointer<OutputControl>(this)] {
        if (model)
            model->pollOutput();
    });
}

// Reports from the services' threads.

void OutputControl::Hops::formatChosen(const std::weak_ptr<Hops> &hops, const QString &note, bool effectsPossible)
{
    // The note is announced before the flag is set, so a direct listener to the note's signal
    // still sees the previous flag. The list of effects follows at the next poll.
    toMainThread(hops, [note, effectsPossible](OutputControl &control) {
        PublishedField::assign(control, control.m_cameraModeNote, note, &OutputControl::cameraModeNoteChanged);
        PublishedField::assign(control, control.m_effectsPossibleOnCamera, effectsPossible,
                               &OutputControl::effectsPossibleOnCameraChanged);
    });
}

void OutputControl::Hops::previewReady(const std::weak_ptr<Hops> &hops, const QImage &image)
{
    const std::shared_ptr<Hops> shared = hops.lock();
    if (!shared)
        return;
    // Read on the reporting thread, before the hop. Read inside the task, it would be compared
    // with itself and would match every time.
    const quint64 generation = shared->outputGeneration;
    toMainThread(hops, [generation, image](OutputControl &control) {
        // A preview made before the output last stopped (or started) would put
        // a stale picture back on screen.
        if (!control.m_outputRunning || control.m_hops->outputGeneration != generation)
            return;
        control.m_outputFrames->setImage(image);
    });
}

void OutputControl::Hops::snapshotReady(const std::weak_ptr<Hops> &hops, const std::optional<QImage> &image)
{
    const std::shared_ptr<Hops> shared = hops.lock();
    if (!shared)
        return;
    const quint64 generation = shared->outputGeneration;
    toMainThread(hops, [generation, image](OutputControl &control) {
        if (!control.m_outputRunning || control.m_hops->outputGeneration != generation)
            return;
        // "No picture" arrives twice a second without a camera: it clears a
        // shown snapshot once and is news no more after that.
        if (!image && !control.m_cameraFrames->hasImage())
            return;
        // No picture becomes a null image, which empties the store.
        control.m_cameraFrames->setImage(image.value_or(QImage()));
    });
}

void OutputControl::cameraFormatChosen(const QString &note, bool effectsPossible)
{
    Hops::formatChosen(m_hops, note, effectsPossible);
}

// Static and free of the control's state, so the camera can be given it directly, with no check
// that the control still exists.
void OutputControl::logCameraError(const QString &text)
{
    Logger::logWithPrefix(QString::fromLatin1(Logger::cameraErrorPrefix), text);
}

} // namespace quorvel
