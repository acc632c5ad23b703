#pragma once

#include <functional>

namespace quorvel {

// The values of the camera authorisation status, as stored and compared.
enum class CameraAuthorizationStatus { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

// Whether this user may read the cameras, and asking for it.
class ICameraAuthorization {
public:
    virtual ~ICameraAuthorization() = default;
    virtual CameraAuthorizationStatus status() const = 0;
    // The answer (granted or not) arrives later on the main thread.
    virtual void requestAccess(std::function<void(bool granted)> answer) = 0;
};

} // namespace quorvel
