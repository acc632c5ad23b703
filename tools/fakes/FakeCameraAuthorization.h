#pragma once

#include "platform/camera/ICameraAuthorization.h"
#include "tools/fakes/CallLog.h"

#include <QList>

namespace quorvel::testing {

// Camera access as the test sets it; requests wait until the test answers.
class FakeCameraAuthorization final : public ICameraAuthorization {
public:
    explicit FakeCameraAuthorization(CallLog &log) : m_log(log) { }

    CameraAuthorizationStatus current = CameraAuthorizationStatus::authorized;
    QList<std::function<void(bool)>> pending;

    CameraAuthorizationStatus status() const override { return current; }
    void requestAccess(std::function<void(bool granted)> answer) override
    {
        m_log.add(QStringLiteral("cameraAuthorization.request"));
        pending << std::move(answer);
    }

    // The user answered: the status becomes `status` and every waiting
    // request hears whether access was granted.
    void answer(CameraAuthorizationStatus status)
    {
        current = status;
        const auto waiting = std::exchange(pending, {});
        for (const auto &callback : waiting)
            callback(status == CameraAuthorizationStatus::authorized);
    }

private:
    CallLog &m_log;
};

} // namespace quorvel::testing
