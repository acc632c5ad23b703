/*
 * Stands in for camera capture with plain public fields: queries return what the test put there,
 * and commands are written to the shared CallLog. The model's callbacks are stored, and the report
 * methods run them directly on the calling thread, before returning.
 */
#pragma once

#include "Quorvel/app/services/ICameraCapture.h"
#include "tools/fakes/CallLog.h"

namespace quorvel::testing {

// Lists the cameras it is given; the test plays the session queue by calling
// reportFormat and reportError.
class FakeCameraCapture final : public ICameraCapture {
public:
    // The log is held by reference and must outlive this object.
    explicit FakeCameraCapture(CallLog &log) : m_log(log) { }

    std::vector<CameraInfo> cameras;
    // Independent of the list above: nothing checks that the id belongs to a listed camera.
    std::optional<QString> defaultCamera;
    bool avoidVideoEffects = true;
    int reconfigures = 0;
    // Changes just when the test sets it; reconfigure() leaves it alone.
    bool running = false;
    VideoEffects effects;
    int panelOpenings = 0;
    // Like Linux: no system panel of camera effects.
    bool effectsPanel = false;
    FormatCallback onFormatChosen;
    ErrorCallback onError;

    std::vector<CameraInfo> availableCameras() const override { return cameras; }
    std::optional<QString> defaultCameraID() const override { return defaultCamera; }
    void setAvoidVideoEffects(bool avoid) override
    {
        // Logged as, for example, "camera.setAvoidVideoEffects true".
        m_log.add(QStringLiteral("camera.setAvoidVideoEffects ") + boolText(avoid));
        avoidVideoEffects = avoid;
    }
    void reconfigure() override
    {
        m_log.add(QStringLiteral("camera.reconfigure"));
        ++reconfigures;
    }
    bool isRunning() const override { return running; }
    void setOnFormatChosen(FormatCallback callback) override { onFormatChosen = std::move(callback); }
    void setOnError(ErrorCallback callback) override { onError = std::move(callback); }
    VideoEffects videoEffects() const override { return effects; }
    void showVideoEffectsPanel() override
    {
        m_log.add(QStringLiteral("camera.showVideoEffectsPanel"));
        ++panelOpenings;
    }
    bool hasVideoEffectsPanel() const override { return effectsPanel; }

    void reportFormat(const QString &note, bool effectsPossible)
    {
        // A report made before a callback is set is dropped, not kept for later.
        if (onFormatChosen)
            onFormatChosen(note, effectsPossible);
    }
    void reportError(const QString &message)
    {
        if (onError)
            onError(message);
    }

private:
    CallLog &m_log;
};

} // namespace quorvel::testing
