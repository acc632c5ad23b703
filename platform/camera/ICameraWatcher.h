#pragma once

#include <functional>

namespace quorvel {

// Tells when cameras are plugged in or out.
class ICameraWatcher {
public:
    virtual ~ICameraWatcher() = default;
    // Called on the main thread after each batch of changes; replaces an
    // earlier callback.
    virtual void setOnCamerasChanged(std::function<void()> callback) = 0;
};

} // namespace quorvel
