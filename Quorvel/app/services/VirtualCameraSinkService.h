/*
 * Adapts the concrete virtual camera sink to the interface the application model uses. It neither
 * connects when built nor disconnects when destroyed; whoever owns the sink sees to that.
 */
#pragma once

#include "Quorvel/app/services/IVirtualCameraSink.h"

namespace quorvel {

class VirtualCameraSink;

// The virtual camera's sink as the application model sees it.
class VirtualCameraSinkService final : public IVirtualCameraSink {
public:
    explicit VirtualCameraSinkService(VirtualCameraSink &sink) : m_sink(sink) { }

    std::optional<std::uint32_t> findDevice() const override;
    bool connect() override;
    void disconnect() override;
    bool isConnected() const override;
    std::uint32_t connectedDeviceID() const override;
    std::optional<qint64> clientCount() const override;
    std::optional<vcam::BridgeState> bridgeState() const override;
    void setOnClientCountChange(std::function<void()> callback) override;

private:
    // Not owned. The sink must outlive this object.
    VirtualCameraSink &m_sink;
};

} // namespace quorvel
