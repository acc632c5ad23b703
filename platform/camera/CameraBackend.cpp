#include "platform/camera/CameraBackend.h"

#include "platform/camera/V4l2Backend.h"

namespace quorvel {

std::shared_ptr<CameraBackend> CameraBackend::system()
{
    static const std::shared_ptr<CameraBackend> backend = std::make_shared<V4l2Backend>();
    return backend;
}

} // namespace quorvel
