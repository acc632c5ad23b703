#pragma once

#include "Quorvel/app/services/IVirtualCameraSink.h"
#include "tools/fakes/CallLog.h"

namespace quorvel::testing {

// A virtual camera the test puts in place (`device`), connects to when asked,
// and whose client count the test changes.
class FakeVirtualCameraSink final : public IVirtualCameraSink {
public:
    explicit FakeVirtualCameraSink(CallLog &log) : m_log(log) { }

    std::optional<std::uint32_t> device; // the published device, if any
    bool connectSucceeds = true;
    std::uint32_t connectedID = 0;
    std::optional<qint64> count; // read while connected
    std::optional<vcam::BridgeState> bridges; // read while connected
    std::function<void()> onClientCountChange;

    std::optional<std::uint32_t> findDevice() const override { return device; }
    bool connect() override
    {
        m_log.add(QStringLiteral("sink.connect"));
        if (connectedID == 0 && device && connectSucceeds)
            connectedID = *device;
        return connectedID != 0;
    }
    void disconnect() override
    {
        m_log.add(QStringLiteral("sink.disconnect"));
        connectedID = 0;
    }
    bool isConnected() const override { return connectedID != 0; }
    std::uint32_t connectedDeviceID() const override { return connectedID; }
    std::optional<qint64> clientCount() const override { return connectedID != 0 ? count : std::nullopt; }
    std::optional<vcam::BridgeState> bridgeState() const override { return connectedID != 0 ? bridges : std::nullopt; }
    void setOnClientCountChange(std::function<void()> callback) override { onClientCountChange = std::move(callback); }

    // The device reports a new count, as the extension does.
    void changeClientCount(std::optional<qint64> newCount)
    {
        count = newCount;
        if (onClientCountChange)
            onClientCountChange();
    }

    // The device reports new bridges, as the extension does.
    void changeBridges(std::optional<vcam::BridgeState> newBridges)
    {
        bridges = std::move(newBridges);
        if (onClientCountChange)
            onClientCountChange();
    }

private:
    CallLog &m_log;
};

} // namespace quorvel::testing
