#pragma once

#include "platform/camera/ICameraWatcher.h"

namespace quorvel::testing {

// Cameras come and go when the test says so.
class FakeCameraWatcher final : public ICameraWatcher {
public:
    std::function<void()> onCamerasChanged;

    void setOnCamerasChanged(std::function<void()> callback) override { onCamerasChanged = std::move(callback); }
    void camerasChanged()
    {
        if (onCamerasChanged)
            onCamerasChanged();
    }
};

} // namespace quorvel::testing
