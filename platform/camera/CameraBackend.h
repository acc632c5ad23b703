#pragma once

#include "platform/camera/CameraDevice.h"

#include <memory>
#include <vector>

namespace quorvel {

// Where cameras come from: the system's (V4L2) or, in tests, synthetic ones.
class CameraBackend {
public:
    virtual ~CameraBackend() = default;

    // Capture-capable devices in discovery order.
    virtual std::vector<CameraDeviceInfo> devices() = 0;
    // A fresh, unopened device, or nothing when no device has that identifier.
    virtual std::shared_ptr<CameraDevice> deviceWithUniqueID(const QString &uniqueID) = 0;

    // The system's cameras.
    static std::shared_ptr<CameraBackend> system();
    // The system's cameras, or, when QUORVEL_CAMERA is "synthetic", one
    // synthetic camera (a moving test pattern) in their place: for tests and
    // demos on machines without a camera. Any other value is logged and
    // leaves the system's.
    static std::shared_ptr<CameraBackend> fromEnvironment();
    static constexpr const char *environmentSwitch = "QUORVEL_CAMERA";
    static constexpr const char *syntheticCameraID = "synthetic-camera";
};

} // namespace quorvel
