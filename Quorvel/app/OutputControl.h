#pragma once

#include "Quorvel/app/ExtensionManager.h"
#include "Quorvel/app/ProcessActivity.h"
#include "Quorvel/app/services/AppServices.h"
#include "Quorvel/pipeline/CameraInfo.h"
#include "Quorvel/pipeline/FrameStore.h"
#include "Quorvel/pipeline/PreviewDemand.h"
#include "platform/vcam/BridgeState.h"

#include <QImage>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvel {

// When the camera and the output run: the camera chosen and how it is used,
// the camera list and access, the virtual camera's connection and clients,
// the views that show the output, the poll, and the status line. A part of
// the application model.
//
// Published fields notify like the model's. Main thread only; the reports
// from the services' threads hop to it first, and every callback it leaves
// with a service holds it weakly and does nothing once it is gone.
class OutputControl final : public PreviewDemand {
    Q_OBJECT
    Q_PROPERTY(QList<quorvel::CameraInfo> cameras READ cameras NOTIFY camerasChanged)
    Q_PROPERTY(QString selectedCameraID READ selectedCameraID WRITE setSelectedCameraID NOTIFY selectedCameraIDChanged)
    Q_PROPERTY(bool mirrorCamera READ mirrorCamera WRITE setMirrorCamera NOTIFY mirrorCameraChanged)
    Q_PROPERTY(CameraMode cameraMode READ cameraMode WRITE setCameraMode NOTIFY cameraModeChanged)
    Q_PROPERTY(quorvel::CameraAuthorizationStatus cameraAccess READ cameraAccess NOTIFY cameraAccessChanged)
    Q_PROPERTY(std::optional<qint64> virtualCameraClients READ virtualCameraClients NOTIFY virtualCameraClientsChanged)
    Q_PROPERTY(std::optional<quorvel::vcam::BridgeState> cameraBridges READ cameraBridges NOTIFY cameraBridgesChanged)
    Q_PROPERTY(QStringList videoEffects READ videoEffects NOTIFY videoEffectsChanged)
    Q_PROPERTY(bool blockVideoEffects READ blockVideoEffects WRITE setBlockVideoEffects NOTIFY blockVideoEffectsChanged)
    Q_PROPERTY(QString cameraModeNote READ cameraModeNote NOTIFY cameraModeNoteChanged)
    Q_PROPERTY(bool effectsPossibleOnCamera READ effectsPossibleOnCamera NOTIFY effectsPossibleOnCameraChanged)
    Q_PROPERTY(bool sinkConnected READ sinkConnected NOTIFY sinkConnectedChanged)
    Q_PROPERTY(bool outputRunning READ outputRunning NOTIFY outputRunningChanged)

public:
    // When the camera and the output run.
    enum class CameraMode {
        automatic, // while a call application reads the virtual camera or a preview is visible
        alwaysOn, // all the time
    };
    Q_ENUM(CameraMode)

    static QString cameraModeName(CameraMode mode);
    static QList<CameraMode> allCameraModes() { return {CameraMode::automatic, CameraMode::alwaysOn}; }

    // Reasons of the two activities.
    static constexpr const char *watchActivityReason = "Watching for video call apps using the Quorvel camera";
    static constexpr const char *outputActivityReason = "Sending video to the Quorvel camera";
    // The poll's period, and the retries before the camera-effects panel opens.
    static constexpr double pollInterval = 1.0;
    static constexpr double videoEffectsRetryInterval = 0.2;
    static constexpr int videoEffectsRetryLimit = 20;
    static constexpr double videoEffectsPanelDelay = 0.3;

    // The frame stores are made; the camera access is read. The services and
    // the extension manager outlive the control.
    OutputControl(const AppServices &services, ExtensionManager &extensionManager, QObject *parent = nullptr);
    // Pictures still on their way find no control; the poll stops with it.
    ~OutputControl() override;

    // While loading, the output is not started or stopped.
    void endLoading() { m_isLoading = false; }

    // The start-up steps: the stored camera settings; the callbacks of the
    // pipeline, the camera and the camera watcher; after the camera list and
    // the access request, the extension check, the watch and the poll.
    void restoreSettings();
    void installCallbacks();
    void startWatching();

    const QList<CameraInfo> &cameras() const { return m_cameras; }
    const QString &selectedCameraID() const { return m_selectedCameraID; }
    void setSelectedCameraID(const QString &id);
    bool mirrorCamera() const { return m_mirrorCamera; }
    void setMirrorCamera(bool mirror);
    CameraMode cameraMode() const { return m_cameraMode; }
    void setCameraMode(CameraMode mode);
    CameraAuthorizationStatus cameraAccess() const { return m_cameraAccess; }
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

    FrameStore &outputFrames() { return *m_outputFrames; }
    FrameStore &cameraFrames() { return *m_cameraFrames; }
    ExtensionManager &extensionManager() { return m_extensionManager; }
    IOutputPipeline &pipeline() { return m_services.pipeline; }

    // What is held and counted.
    qint64 previewDemand() const { return m_previewDemand; }
    qint64 snapshotDemand() const { return m_snapshotDemand; }
    const std::optional<ProcessActivity> &watchActivity() const { return m_watchActivity; }
    const std::optional<ProcessActivity> &outputActivity() const { return m_outputActivity; }
    bool isPolling() const { return m_pollTimer.has_value(); }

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
    std::optional<QString> videoEffectsNote() const;
    // Whether the system has a panel of camera effects for openVideoEffects.
    bool hasVideoEffectsPanel() const;
    // Opens the camera-effects panel once the camera runs, retrying every
    // 0.2 s, at most 20 times; callers pass 0.
    void openVideoEffects(int attempt = 0);
    QString statusText() const;
    static QString statusText(const ExtensionStatus &status, bool sinkConnected, const std::optional<qint64> &clients,
                              const std::optional<vcam::BridgeState> &bridges = std::nullopt);

    // The camera's report of the format it chose, from its own thread; it
    // reaches the fields on the main loop.
    void cameraFormatChosen(const QString &note, bool effectsPossible);

signals:
    void camerasChanged();
    void selectedCameraIDChanged();
    void mirrorCameraChanged();
    void cameraModeChanged();
    void cameraAccessChanged();
    void virtualCameraClientsChanged();
    void videoEffectsChanged();
    void blockVideoEffectsChanged();
    void cameraModeNoteChanged();
    void effectsPossibleOnCameraChanged();
    void sinkConnectedChanged();
    void cameraBridgesChanged();
    void outputRunningChanged();
    void changed();

private:
    // Shared with the callbacks that run on the services' threads.
    struct Hops;

    QStringList currentVideoEffects() const;
    // The sink's count changed, and the poll timer fired: a poll follows on
    // the next turn of the main loop.
    void pollSoon();
    void startPolling();
    void schedulePoll();
    void startOutput();
    void stopOutput();
    static void logCameraError(const QString &text);

    AppServices m_services;
    ExtensionManager &m_extensionManager;
    std::shared_ptr<Hops> m_hops;
    bool m_isLoading = true;

    QList<CameraInfo> m_cameras;
    QString m_selectedCameraID;
    bool m_mirrorCamera = false;
    CameraMode m_cameraMode = CameraMode::automatic;
    CameraAuthorizationStatus m_cameraAccess = CameraAuthorizationStatus::notDetermined;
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
    qint64 m_previewDemand = 0;
    qint64 m_snapshotDemand = 0;
    std::optional<Scheduler::TaskID> m_pollTimer;
    double m_nextPollDue = 0;
    std::optional<ProcessActivity> m_watchActivity;
    std::optional<ProcessActivity> m_outputActivity;
};

} // namespace quorvel
