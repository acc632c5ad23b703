// The camera settings the output control keeps, and what follows each change
// of them.

#include "Quorvel/app/OutputControl.h"

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/app/PublishedField.h"

namespace quorvel {

void OutputControl::setSelectedCameraID(const QString &id)
{
    const QString previous = m_selectedCameraID;
    PublishedField::assign(*this, m_selectedCameraID, id, &OutputControl::selectedCameraIDChanged);
    m_services.settings.setString(AppSettingsKeys::selectedCameraID, m_selectedCameraID);
    // The running output moves to the new camera; the same one again is left
    // running as it is.
    if (m_selectedCameraID != previous && m_outputRunning)
        m_services.pipeline.start(cameraIDForOutput());
}

void OutputControl::setMirrorCamera(bool mirror)
{
    PublishedField::assign(*this, m_mirrorCamera, mirror, &OutputControl::mirrorCameraChanged);
    m_services.settings.setBoolean(AppSettingsKeys::mirrorCamera, m_mirrorCamera);
    m_services.pipeline.setMirror(m_mirrorCamera);
}

void OutputControl::setCameraMode(CameraMode mode)
{
    PublishedField::assign(*this, m_cameraMode, mode, &OutputControl::cameraModeChanged);
    m_services.settings.setString(AppSettingsKeys::cameraMode, cameraModeName(m_cameraMode));
    updateOutput();
}

void OutputControl::setBlockVideoEffects(bool block)
{
    PublishedField::assign(*this, m_blockVideoEffects, block, &OutputControl::blockVideoEffectsChanged);
    m_services.settings.setBoolean(AppSettingsKeys::blockVideoEffects, m_blockVideoEffects);
    m_services.camera.setAvoidVideoEffects(m_blockVideoEffects);
    m_services.camera.reconfigure();
}

} // namespace quorvel
