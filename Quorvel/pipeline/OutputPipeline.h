#pragma once

#include "Quorvel/model/Template.h"
#include "Quorvel/pipeline/BandWorkers.h"
#include "Quorvel/pipeline/CameraCapture.h"
#include "Quorvel/pipeline/FramePool.h"
#include "Quorvel/pipeline/ImageScaler.h"

#include "platform/Clock.h"
#include "platform/DispatchTimer.h"
#include "platform/SerialQueue.h"

#include <QImage>

#include <atomic>
#include <condition_variable>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvel {

class FrameSink;
class TemplateRenderer;

// The live output: thirty times a second it composites the live template over
// the newest camera picture into a 2560 × 1440 frame, dissolves from the
// previous template during a switch, and hands the frame to the sink. The
// same tick yields previews and, on demand, camera snapshots.
class OutputPipeline {
public:
    struct State {
        std::optional<Template> tpl; // the live template
        double activatedAt = 0;
        std::optional<Template> previous;
        double previousActivatedAt = 0;
        double transitionStart = 0;
        double transitionDuration = 0;
        bool mirror = false;
        bool wantsSnapshots = false;
    };

    static constexpr int outputWidth = 2560;
    static constexpr int outputHeight = 1440;
    static constexpr double scale = 2560.0 / 1920.0;
    static constexpr QSize previewSize{640, 360};
    static constexpr QSize snapshotSize{960, 540};
    static constexpr double prepareWait = 1.0; // seconds

    // The renderer and the sink outlive the pipeline. The pipeline owns the
    // camera capture; ticks and camera frames run on its video queue.
    OutputPipeline(TemplateRenderer &renderer, FrameSink &sink,
                   std::shared_ptr<CameraBackend> cameras = CameraBackend::system(),
                   const Clock &clock = MonotonicClock::instance());
    ~OutputPipeline();

    CameraCapture &camera() { return m_camera; }
    FrameSink &sink() { return m_sink; }

    // Called on the video queue.
    std::function<void(const QImage &preview)> onPreview;
    std::function<void(const std::optional<QImage> &snapshot)> onCameraSnapshot;

    // Main thread. A new live template's bitmaps are prepared at once on a
    // queue of their own, so the ticks that first show it need not draw them.
    void setTemplate(const std::optional<Template> &tpl);
    void updateTemplate(const Template &tpl);
    void restartFades();
    void setMirror(bool mirror);
    void setWantsSnapshots(bool wants);
    State state() const;

    // Starts the camera on that device (none: stops it and forgets its last
    // frame, overlays go on black), then makes sure the tick runs. When the
    // tick was not running, the live template's bitmaps are prepared first
    // (waiting at most prepareWait for them), then the first tick comes at
    // once.
    void start(const std::optional<QString> &cameraID);
    // Stops the camera and the tick; then, on the video queue, forgets the
    // camera frame and resets the renderer. The state stays.
    void stop();
    bool isRunning() const { return m_isRunning; }

    // Video queue: the newest camera picture (premultiplied BGRA) and its
    // arrival time on the media clock. The camera's frames arrive here.
    void setCameraFrame(const QImage &frame, double arrivedAt);

    // One tick. Runs on the video queue; public so tests can drive it on
    // virtual time.
    void renderFrame();
    qint64 frameCount() const { return m_frameCount; }
    const FramePool &pool() const { return m_pool; }

    // The camera picture scaled to cover W × H, centred, optionally mirrored;
    // in bands on `workers` when given.
    static QImage aspectFill(const QImage &image, QSize size, bool mirror, BandWorkers *workers = nullptr);
    // The same, written over all of `target`.
    static void aspectFillInto(const QImage &image, QImage &target, bool mirror, BandWorkers *workers = nullptr);

private:
    // Scales `image` over `target` as aspectFillInto does, with the scaler
    // kept in `scaler` while the geometry stays.
    // True when the part of the image shown is opaque.
    static bool fillInto(std::optional<ImageScaler> &scaler, const QImage &image, QImage &target, bool mirror,
                         BandWorkers *workers);
    QImage previewOf(const QImage &frame);
    QImage snapshotOf(bool mirror);
    void prepare(const Template &tpl);
    void waitForPreparation();
    void touchFrames(bool dissolving); // video queue
    void startTicking();
    void stopTicking();
    // This tick's camera picture; filled over the whole output only when
    // something needs it as a picture of its own.
    struct TickCamera {
        bool fresh = false;
        bool mirror = false;
    };
    const QImage *filledCamera(TickCamera &camera);
    void composeInto(QImage &target, const std::optional<Template> &tpl, double activatedAt, TickCamera &camera,
                     double now);

    TemplateRenderer &m_renderer;
    FrameSink &m_sink;
    const Clock &m_clock;
    CameraCapture m_camera;
    SerialQueue &m_videoQueue;
    // Frames still in flight from a camera that was just stopped are ignored.
    std::atomic<bool> m_acceptCameraFrames{false};

    mutable std::mutex m_lock; // guards m_state only
    State m_state;

    FramePool m_pool;
    BandWorkers m_bands;
    QImage m_work; // the frame drawn when none goes to the sink
    QImage m_scratch; // the previous template's frame during a dissolve
    std::unique_ptr<DispatchTimer> m_timer;
    bool m_isRunning = false;

    // Video queue only.
    QImage m_latestCamera;
    double m_latestCameraTime = 0;
    std::optional<bool> m_latestCameraOpaque; // known once it was scaled
    quint64 m_cameraSerial = 0; // counts the camera pictures that arrived
    // The camera picture over the whole output, as a picture of its own; kept
    // while no new camera picture has come and the mirroring stays.
    QImage m_cameraFilled;
    quint64 m_filledSerial = 0;
    bool m_filledMirror = false;
    std::optional<ImageScaler> m_cameraScaler;
    std::optional<ImageScaler> m_snapshotScaler;
    FramePool m_previews{previewSize, 4};
    FramePool m_snapshots{snapshotSize, 4};
    qint64 m_frameCount = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    // Preparation: only the newest template waiting is prepared.
    std::optional<Template> m_requestedPreparation; // main thread; until a stop drops it
    std::mutex m_prepareLock;
    std::condition_variable m_prepareDone;
    std::optional<Template> m_toPrepare;
    quint64 m_prepareRequests = 0;
    quint64 m_preparedRequests = 0;
    // Last, so it finishes its work before the members it uses go.
    SerialQueue m_prepareQueue{QStringLiteral("quorvel.prepare")};
};

} // namespace quorvel
