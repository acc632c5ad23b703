#pragma once

#include "platform/vcam/BridgeState.h"

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <optional>

namespace quorvel {

// What the application model needs of the virtual camera's sink. Main thread.
class IVirtualCameraSink {
public:
    virtual ~IVirtualCameraSink() = default;

    // The virtual camera device's id, or none when no device is published.
    virtual std::optional<std::uint32_t> findDevice() const = 0;
    // True when connected afterwards.
    virtual bool connect() = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    // 0 when not connected.
    virtual std::uint32_t connectedDeviceID() const = 0;
    // Call applications reading the camera; none when not connected or unreadable.
    virtual std::optional<qint64> clientCount() const = 0;
    // Where else the device publishes the camera; none when not connected
    // or when the device does not say.
    virtual std::optional<vcam::BridgeState> bridgeState() const = 0;
    // Runs on the main thread when the device reports a new count or a
    // change of its bridges.
    virtual void setOnClientCountChange(std::function<void()> callback) = 0;
};

} // namespace quorvel
