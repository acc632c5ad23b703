/*
 * Picks the source of cameras: one V4L2 backend shared through system, or a new synthetic backend
 * with a single camera on each call when the environment asks for it.
 */
#include "platform/camera/CameraBackend.h"

#include "platform/Logger.h"
#include "platform/camera/SyntheticCameraBackend.h"
#include "platform/camera/V4l2Backend.h"

namespace quorvel {

std::shared_ptr<CameraBackend> CameraBackend::system()
{
    // Built on the first call; the language makes that initialization thread-safe.
    static const std::shared_ptr<CameraBackend> backend = std::make_shared<V4l2Backend>();
    return backend;
}

std::shared_ptr<CameraBackend> CameraBackend::fromEnvironment()
{
    const QString chosen = qEnvironmentVariable(environmentSwitch);
    if (chosen == QLatin1String("synthetic")) {
        auto synthetic = std::make_shared<SyntheticCameraBackend>();
        synthetic->addCamera(QString::fromLatin1(syntheticCameraID), QStringLiteral("Synthetic Camera"));
        return synthetic;
    }
    // An unset or empty variable selects the system's cameras without a log line.
    if (!chosen.isEmpty())
        Logger::log(QString::fromLatin1(environmentSwitch) + QStringLiteral("=") + chosen
                    + QStringLiteral(" is not known (only \"synthetic\" is); the system's cameras are used"));
    return system();
}

} // namespace quorvel
