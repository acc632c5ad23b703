#pragma once

#include "QuorvelExtension/bridges/BridgeOptions.h"
#include "platform/vcam/BridgeState.h"

#include <memory>
#include <mutex>
#include <vector>

namespace quorvel {

class DeviceIo;
class FrameBridge;
class QuorvelDeviceSource;

// The bridges the options ask for, tapped into the device while they live;
// the device publishes what they reach.
class CameraBridges {
public:
    CameraBridges(QuorvelDeviceSource &device, const BridgeOptions &options);
    ~CameraBridges(); // stops every bridge; their clients count as stopped

    CameraBridges(const CameraBridges &) = delete;
    CameraBridges &operator=(const CameraBridges &) = delete;

private:
    void publishState();

    QuorvelDeviceSource &m_device;
    std::mutex m_stateMutex;
    vcam::BridgeState m_state;
    // Published once every bridge has started (none looks missing meanwhile),
    // and no longer once they stop with the process ("off" is no news then).
    bool m_publishing = false;
    std::unique_ptr<DeviceIo> m_deviceIo;
    std::vector<std::unique_ptr<FrameBridge>> m_bridges;
};

} // namespace quorvel
