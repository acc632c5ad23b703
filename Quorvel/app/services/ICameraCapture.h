#pragma once

#include "Quorvel/pipeline/CameraInfo.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

// What the application model needs of the camera capture that the output
// pipeline runs.
class ICameraCapture {
public:
    using FormatCallback = std::function<void(const QString &note, bool videoEffectsPossible)>;
    using ErrorCallback = std::function<void(const QString &message)>;

    // The system-wide camera effects in force.
    struct VideoEffects {
        bool portrait = false;
        bool studioLight = false;
        bool centerStage = false;
    };

    virtual ~ICameraCapture() = default;

    // The cameras to offer, never the virtual camera.
    virtual std::vector<CameraInfo> availableCameras() const = 0;
    // The system's default camera, when it names one.
    virtual std::optional<QString> defaultCameraID() const = 0;
    virtual void setAvoidVideoEffects(bool avoid) = 0;
    // Makes the camera choose its format again.
    virtual void reconfigure() = 0;
    // Whether the capture session runs.
    virtual bool isRunning() const = 0;
    // Both callbacks run on the capture's session queue.
    virtual void setOnFormatChosen(FormatCallback callback) = 0;
    virtual void setOnError(ErrorCallback callback) = 0;

    virtual VideoEffects videoEffects() const = 0;
    // Opens the system's panel of camera effects (nothing where there is none).
    virtual void showVideoEffectsPanel() = 0;
    // Whether the system has such a panel; views offer no button for one it lacks.
    virtual bool hasVideoEffectsPanel() const = 0;
};

} // namespace quorvel
