/*
 * Hands each call on to the virtual camera sink given at construction. Connection state, device id
 * and client count are read from the sink at every call, so nothing here can go stale.
 */
#include "Quorvel/app/services/VirtualCameraSinkService.h"

#include "Quorvel/pipeline/VirtualCameraSink.h"

namespace quorvel {

std::optional<std::uint32_t> VirtualCameraSinkService::findDevice() const
{
    // Asked of the class, not of m_sink, so the answer does not depend on this sink being
    // connected.
    return VirtualCameraSink::findDevice();
}

bool VirtualCameraSinkService::connect()
{
    return m_sink.connect();
}

void VirtualCameraSinkService::disconnect()
{
    m_sink.disconnect();
}

bool VirtualCameraSinkService::isConnected() const
{
    return m_sink.isConnected();
}

std::uint32_t VirtualCameraSinkService::connectedDeviceID() const
{
    return m_sink.connectedDeviceID();
}

std::optional<qint64> VirtualCameraSinkService::clientCount() const
{
    return m_sink.clientCount();
}

std::optional<vcam::BridgeState> VirtualCameraSinkService::bridgeState() const
{
    return m_sink.bridgeState();
}

void VirtualCameraSinkService::setOnClientCountChange(std::function<void()> callback)
{
    // Replaces the callback set before, as the sink has one slot.
    m_sink.onClientCountChange = std::move(callback);
}

} // namespace quorvel
