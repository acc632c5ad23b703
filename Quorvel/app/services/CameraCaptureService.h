#pragma once

#include "Quorvel/app/services/ICameraCapture.h"

#include <memory>

namespace quorvel {

class CameraBackend;
class CameraCapture;

// The output pipeline's camera capture as the application model sees it,
// listing cameras through the same backend. Linux has no default camera and
// no camera effects.
class CameraCaptureService final : public ICameraCapture {
public:
    CameraCaptureService(CameraCapture &capture, std::shared_ptr<CameraBackend> backend);

    std::vector<CameraInfo> availableCameras() const override;
    std::optional<QString> defaultCameraID() const override;
    void setAvoidVideoEffects(bool avoid) override;
    void reconfigure() override;
    bool isRunning() const override;
    void setOnFormatChosen(FormatCallback callback) override;
    void setOnError(ErrorCallback callback) override;
    VideoEffects videoEffects() const override;
    void showVideoEffectsPanel() override;
    bool hasVideoEffectsPanel() const override;

private:
    CameraCapture &m_capture;
    std::shared_ptr<CameraBackend> m_backend;
};

} // namespace quorvel
