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
};

} // namespace quorvel
