// When the camera and the output run, the virtual camera's connection, the
// camera list and access, the camera effects, and the status line.

#include "Quorvel/app/AppModel.h"

#include "Quorvel/app/AppModelHops.h"
#include "Quorvel/app/CameraReach.h"

#include <QPointer>

#include <algorithm>

namespace quorvel {

void AppModel::pollOutput()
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
        assign(m_sinkConnected, connected, &AppModel::sinkConnectedChanged);
    const std::optional<qint64> count = connected ? sink.clientCount() : std::nullopt;
    if (count != m_virtualCameraClients)
        assign(m_virtualCameraClients, count, &AppModel::virtualCameraClientsChanged);
    const std::optional<vcam::BridgeState> bridges = connected ? sink.bridgeState() : std::nullopt;
    if (bridges != m_cameraBridges)
        assign(m_cameraBridges, bridges, &AppModel::cameraBridgesChanged);
    const QStringList effects = m_outputRunning && m_effectsPossibleOnCamera ? currentVideoEffects() : QStringList();
    if (effects != m_videoEffects)
        assign(m_videoEffects, effects, &AppModel::videoEffectsChanged);

    m_extensionManager->cameraPresenceChanged(m_sinkConnected || sink.findDevice().has_value());
    updateOutput();
}

void AppModel::updateOutput()
{
    if (m_isLoading)
        return;
    // The count decides when it can be read; a connection alone only when it
    // cannot.
    const bool wantedByClients = m_virtualCameraClients ? *m_virtualCameraClients > 0 : m_sinkConnected;
    const bool shouldRun = m_previewDemand > 0 || m_cameraMode == CameraMode::alwaysOn || wantedByClients;
    if (shouldRun && !m_outputRunning)
        startOutput();
    else if (!shouldRun && m_outputRunning)
        stopOutput();
    // A running output is never restarted here; a camera change moves it.
}

void AppModel::startOutput()
{
    ++m_hops->outputGeneration;
    m_services.pipeline.start(cameraIDForOutput());
    assign(m_outputRunning, true, &AppModel::outputRunningChanged);
    m_outputActivity = ProcessActivity{QString::fromLatin1(outputActivityReason), true};
}

void AppModel::stopOutput()
{
    ++m_hops->outputGeneration;
    m_services.pipeline.stop();
    assign(m_outputRunning, false, &AppModel::outputRunningChanged);
    m_outputActivity.reset();
    // No stale picture stays on screen.
    m_outputFrames->setImage(QImage());
    m_cameraFrames->setImage(QImage());
}

void AppModel::beginPreview(bool wantsSnapshots)
{
    ++m_previewDemand;
    if (wantsSnapshots)
        ++m_snapshotDemand;
    m_services.pipeline.setWantsSnapshots(m_snapshotDemand > 0);
    updateOutput();
}

void AppModel::endPreview(bool wantedSnapshots)
{
    m_previewDemand = std::max<qint64>(0, m_previewDemand - 1);
    if (wantedSnapshots)
        m_snapshotDemand = std::max<qint64>(0, m_snapshotDemand - 1);
    m_services.pipeline.setWantsSnapshots(m_snapshotDemand > 0);
    pollOutput();
}

void AppModel::refreshCameras()
{
    const std::vector<CameraInfo> available = m_services.camera.availableCameras();
    assign(m_cameras, QList<CameraInfo>(available.begin(), available.end()), &AppModel::camerasChanged);

    // Nothing chosen yet ("__none__" is a choice): the system's default
    // camera when it is listed, else the first one. V4L2 names no default,
    // so on Linux that is the first camera listed.
    if (m_selectedCameraID.isEmpty()) {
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

void AppModel::requestCameraAccess()
{
    if (m_cameraAccess != CameraAuthorizationStatus::notDetermined)
        return; // asked once; a refusal is not asked again
    Scheduler &scheduler = m_services.scheduler;
    m_services.cameraAuthorization.requestAccess([model = QPointer<AppModel>(this), &scheduler](bool) {
        if (!model)
            return;
        scheduler.schedule(0, [model] {
            if (!model)
                return;
            model->assign(model->m_cameraAccess, model->m_services.cameraAuthorization.status(),
                          &AppModel::cameraAccessChanged);
            model->refreshCameras();
            if (model->m_outputRunning)
                model->m_services.pipeline.start(model->cameraIDForOutput());
        });
    });
}

std::optional<QString> AppModel::cameraIDForOutput() const
{
    if (m_cameraAccess != CameraAuthorizationStatus::authorized || m_selectedCameraID == CameraInfo::noCameraID())
        return std::nullopt;
    const bool listed = std::any_of(m_cameras.cbegin(), m_cameras.cend(),
                                    [&](const CameraInfo &camera) { return camera.id == m_selectedCameraID; });
    return listed ? std::optional<QString>(m_selectedCameraID) : std::nullopt;
}

QStringList AppModel::currentVideoEffects() const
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

std::optional<QString> AppModel::videoEffectsNote() const
{
    if (m_videoEffects.isEmpty())
        return std::nullopt;
    return m_videoEffects.join(QStringLiteral(", ")) + u' '
        + (m_videoEffects.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"))
        + QStringLiteral(" on for Quorvel's camera");
}

bool AppModel::hasVideoEffectsPanel() const
{
    return m_services.camera.hasVideoEffectsPanel();
}

void AppModel::openVideoEffects(int attempt)
{
    Scheduler &scheduler = m_services.scheduler;
    const QPointer<AppModel> model(this);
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

QString AppModel::statusText() const
{
    return statusText(m_extensionManager->status(), m_sinkConnected, m_virtualCameraClients, m_cameraBridges);
}

QString AppModel::statusText(const ExtensionStatus &status, bool sinkConnected, const std::optional<qint64> &clients,
                             const std::optional<vcam::BridgeState> &bridges)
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

std::optional<Template> AppModel::activeTemplate() const
{
    if (!m_activeTemplateID)
        return std::nullopt;
    for (const Template &t : m_templates)
        if (t.id == *m_activeTemplateID)
            return t;
    return std::nullopt;
}

void AppModel::clientCountChanged()
{
    m_services.scheduler.schedule(0, [model = QPointer<AppModel>(this)] {
        if (model)
            model->pollOutput();
    });
}

void AppModel::pollTimerFired()
{
    m_services.scheduler.schedule(0, [model = QPointer<AppModel>(this)] {
        if (model)
            model->pollOutput();
    });
}

} // namespace quorvel
