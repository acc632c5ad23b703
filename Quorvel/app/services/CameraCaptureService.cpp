/*
 * Adapts the pipeline's CameraCapture to the interface the application model uses. Session control
 * and callbacks go to the capture, the camera list is read through the shared backend, and the
 * effects come from platform functions that need neither.
 */
#include "Quorvel/app/services/CameraCaptureService.h"

#include "Quorvel/pipeline/CameraCapture.h"
#include "platform/camera/VideoEffects.h"

namespace quorvel {

// The capture is held by reference and must outlive this object; the backend is shared and must
// not be null, as availableCameras dereferences it.
CameraCaptureService::CameraCaptureService(CameraCapture &capture, std::shared_ptr<CameraBackend> backend)
    : m_capture(capture), m_backend(std::move(backend))
{ }

std::vector<CameraInfo> CameraCaptureService::availableCameras() const
{
    return CameraCapture::availableCameras(*m_backend);
}

std::optional<QString> CameraCaptureService::defaultCameraID() const
{
    return std::nullopt;
}

void CameraCaptureService::setAvoidVideoEffects(bool avoid)
{
    m_capture.setAvoidVideoEffects(avoid);
}

void CameraCaptureService::reconfigure()
{
    m_capture.reconfigure();
}

bool CameraCaptureService::isRunning() const
{
    return m_capture.isRunning();
}

void CameraCaptureService::setOnFormatChosen(FormatCallback callback)
{
    m_capture.setOnFormatChosen(std::move(callback));
}

void CameraCaptureService::setOnError(ErrorCallback callback)
{
    m_capture.setOnError(std::move(callback));
}

ICameraCapture::VideoEffects CameraCaptureService::videoEffects() const
{
    // The namespace is spelled out because VideoEffects alone means the interface's struct in
    // here. The values follow its field order.
    return ICameraCapture::VideoEffects{quorvel::VideoEffects::isPortraitEffectEnabled(),
                                        quorvel::VideoEffects::isStudioLightEnabled(),
                                        quorvel::VideoEffects::isCenterStageEnabled()};
}

bool CameraCaptureService::hasVideoEffectsPanel() const
{
    return quorvel::VideoEffects::hasVideoEffectsPanel();
}

void CameraCaptureService::showVideoEffectsPanel()
{
    quorvel::VideoEffects::showVideoEffectsPanel();
}

} // namespace quorvel
