#pragma once

#include "Quorvel/pipeline/CameraFrame.h"
#include "Quorvel/pipeline/CameraInfo.h"
#include "platform/SerialQueue.h"
#include "platform/camera/CameraBackend.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// Reads one real camera and delivers its frames in BGRA. Everything about the
// device happens on the session queue; frames arrive on the video queue, which
// the output loop shares, so the newest frame needs no lock there.
//
// start, stop and reconfigure return at once; their outcome is reported only
// through the error and format callbacks. Work still queued when the capture
// is destroyed does nothing.
class CameraCapture {
public:
    using FrameCallback = std::function<void(const CameraFrame &frame)>;
    using ErrorCallback = std::function<void(const QString &message)>;
    using FormatCallback = std::function<void(const QString &mode, bool videoEffectsPossible)>;

    explicit CameraCapture(std::shared_ptr<CameraBackend> backend = CameraBackend::system());
    ~CameraCapture();

    CameraCapture(const CameraCapture &) = delete;
    CameraCapture &operator=(const CameraCapture &) = delete;

    // "quorvel.video": frames, and the output loop.
    SerialQueue &videoQueue() { return m_videoQueue; }
    // "quorvel.session": every configuration, start and stop.
    SerialQueue &sessionQueue() { return m_sessionQueue; }

    // Called on the video queue with each frame; a frame that arrives while
    // the previous one still waits replaces it.
    void setOnFrame(FrameCallback callback);
    // Called on the session queue with a one-line error.
    void setOnError(ErrorCallback callback);
    // Called on the session queue with the chosen mode and whether the
    // system's video effects can be on in it.
    void setOnFormatChosen(FormatCallback callback);

    // Look for a mode without video effects first; true at construction.
    // Read when a configuration runs.
    void setAvoidVideoEffects(bool avoid);
    bool avoidVideoEffects() const;

    void start(const QString &uniqueID);
    void stop();
    // Opens the current camera again (to apply a changed avoidVideoEffects)
    // and keeps it running if it ran.
    void reconfigure();

    // Whether the capture session runs.
    bool isRunning() const;

    // The cameras to offer, in discovery order, never our own virtual camera.
    static std::vector<CameraInfo> availableCameras();
    static std::vector<CameraInfo> availableCameras(CameraBackend &backend);

    // The mode rules.
    static bool isEffectFreeCandidate(const CameraFormat &format);
    static int formatPenalty(const CameraFormat &format);
    static std::optional<CameraFormat> effectFreeFormat(const std::vector<CameraFormat> &formats);
    // The mode taken without the effect-free choice: 1920 × 1080, else
    // 1280 × 720, else the largest; at that size the first with 30 fps.
    static std::optional<CameraFormat> presetFormat(const std::vector<CameraFormat> &formats);
    // 30 when one of the format's ranges holds it; otherwise the device keeps
    // its own rate.
    static std::optional<double> frameRateFor(const CameraFormat &format);

private:
    struct FrameRelay;
    struct Session;

    SerialQueue m_videoQueue;
    SerialQueue m_sessionQueue;
    std::shared_ptr<FrameRelay> m_relay;
    std::shared_ptr<Session> m_session;
};

} // namespace quorvel
