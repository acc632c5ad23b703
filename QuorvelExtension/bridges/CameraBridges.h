#pragma once

#include "QuorvelExtension/bridges/BridgeOptions.h"

#include <memory>
#include <vector>

namespace quorvel {

class DeviceIo;
class FrameBridge;
class QuorvelDeviceSource;

// The bridges the options ask for, tapped into the device while they live.
class CameraBridges {
public:
    CameraBridges(QuorvelDeviceSource &device, const BridgeOptions &options);
    ~CameraBridges(); // stops every bridge; their clients count as stopped

    CameraBridges(const CameraBridges &) = delete;
    CameraBridges &operator=(const CameraBridges &) = delete;

private:
    QuorvelDeviceSource &m_device;
    std::unique_ptr<DeviceIo> m_deviceIo;
    std::vector<std::unique_ptr<FrameBridge>> m_bridges;
};

} // namespace quorvel
