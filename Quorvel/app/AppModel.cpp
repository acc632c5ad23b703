#include "Quorvel/app/AppModel.h"

#include "Quorvel/app/AppModelHops.h"
#include "platform/Logger.h"

namespace quorvel {

AppModel::AppModel(const AppServices &services, QObject *parent)
    : PreviewDemand(parent), m_services(services), m_hops(std::make_shared<Hops>())
{
    m_hops->model = this;
    // Fields in their declared order; the owned objects among them.
    m_cameraAccess = m_services.cameraAuthorization.status();
    m_outputFrames = new FrameStore(this);
    m_cameraFrames = new FrameStore(this);
    m_launchAtLogin = m_services.loginItem.isEnabled();
    m_extensionManager = new ExtensionManager(m_services, this);
    m_hotkeyCenter = new HotkeyCenter(m_services.hotkeys, m_services.scheduler, this);
    m_hotkeysUnavailableReason = m_hotkeyCenter->unavailableReason();
    connect(m_hotkeyCenter, &HotkeyCenter::registrationRenewed, this, &AppModel::hotkeyRegistrationRenewed);
    connect(m_hotkeyCenter, &HotkeyCenter::unavailableReasonChanged, this, [this] {
        assign(m_hotkeysUnavailableReason, m_hotkeyCenter->unavailableReason(),
               &AppModel::hotkeysUnavailableReasonChanged);
    });
}

AppModel::~AppModel()
{
    // Hops still on their way find no model; the poll stops with it.
    m_hops->model = nullptr;
    if (m_pollTimer)
        m_services.scheduler.cancel(*m_pollTimer);
    // A change still waiting for its save is not lost with the model; the
    // store writes it on its own thread.
    if (m_saveWorkItem) {
        cancelPendingSave();
        m_services.store.saveTemplates(m_templates);
    }
}

QString AppModel::cameraModeName(CameraMode mode)
{
    switch (mode) {
    case CameraMode::automatic:
        return QStringLiteral("automatic");
    case CameraMode::alwaysOn:
        return QStringLiteral("alwaysOn");
    }
    return QStringLiteral("automatic");
}

std::optional<AppModel::CameraMode> AppModel::cameraModeNamed(const QString &name)
{
    for (const CameraMode mode : allCameraModes())
        if (cameraModeName(mode) == name)
            return mode;
    return std::nullopt;
}

void AppModel::setTemplates(const QList<Template> &templates)
{
    assign(m_templates, templates, &AppModel::templatesChanged);
    templatesDidChange();
}

void AppModel::setBusyMessage(const std::optional<QString> &message)
{
    assign(m_busyMessage, message, &AppModel::busyMessageChanged);
}

void AppModel::setLayerClipboard(const QList<Layer> &layers)
{
    assign(m_layerClipboard, layers, &AppModel::layerClipboardChanged);
}

void AppModel::relayExtensionManagerChange()
{
    emit changed();
}

// Reports from the services' threads.

void AppModel::Hops::formatChosen(const std::weak_ptr<Hops> &hops, const QString &note, bool effectsPossible)
{
    toMainThread(hops, [note, effectsPossible](AppModel &model) {
        model.assign(model.m_cameraModeNote, note, &AppModel::cameraModeNoteChanged);
        model.assign(model.m_effectsPossibleOnCamera, effectsPossible, &AppModel::effectsPossibleOnCameraChanged);
    });
}

void AppModel::Hops::previewReady(const std::weak_ptr<Hops> &hops, const QImage &image)
{
    const std::shared_ptr<Hops> shared = hops.lock();
    if (!shared)
        return;
    const quint64 generation = shared->outputGeneration;
    toMainThread(hops, [generation, image](AppModel &model) {
        // A preview made before the output last stopped (or started) would put
        // a stale picture back on screen.
        if (!model.m_outputRunning || model.m_hops->outputGeneration != generation)
            return;
        model.m_outputFrames->setImage(image);
    });
}

void AppModel::Hops::snapshotReady(const std::weak_ptr<Hops> &hops, const std::optional<QImage> &image)
{
    const std::shared_ptr<Hops> shared = hops.lock();
    if (!shared)
        return;
    const quint64 generation = shared->outputGeneration;
    toMainThread(hops, [generation, image](AppModel &model) {
        if (!model.m_outputRunning || model.m_hops->outputGeneration != generation)
            return;
        // "No picture" arrives twice a second without a camera: it clears a
        // shown snapshot once and is news no more after that.
        if (!image && !model.m_cameraFrames->hasImage())
            return;
        model.m_cameraFrames->setImage(image.value_or(QImage()));
    });
}

void AppModel::cameraFormatChosen(const QString &note, bool effectsPossible)
{
    Hops::formatChosen(m_hops, note, effectsPossible);
}

void AppModel::previewFrameReady(const QImage &image)
{
    Hops::previewReady(m_hops, image);
}

void AppModel::cameraSnapshotReady(const std::optional<QImage> &image)
{
    Hops::snapshotReady(m_hops, image);
}

void AppModel::logCameraError(const QString &text)
{
    Logger::logWithPrefix(QString::fromLatin1(Logger::cameraErrorPrefix), text);
}

} // namespace quorvel
