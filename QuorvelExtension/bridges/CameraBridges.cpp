/*
 * Builds the bridges that the options ask for, adds them to the device and starts them, and undoes
 * this on destruction. Consumers that a bridge reports become stream starts and stops of the
 * device. State reports are gathered in one struct under a mutex, and publishState() passes it on
 * only between the end of construction and the start of destruction.
 */
#include "QuorvelExtension/bridges/CameraBridges.h"

#include "QuorvelExtension/QuorvelDeviceSource.h"
#include "QuorvelExtension/bridges/PipeWireBridge.h"
#include "QuorvelExtension/bridges/V4l2LoopbackWriter.h"
#include "platform/loopback/FileDeviceIo.h"
#include "platform/loopback/SystemDeviceIo.h"

namespace quorvel {

CameraBridges::CameraBridges(QuorvelDeviceSource &device, const BridgeOptions &options) : m_device(device)
{
    auto clientChange = [&device](bool started) {
        if (started)
            device.sourceStreamStarted();
        else
            device.sourceStreamStopped();
    };
    // The lock ends before publishState(), which takes the same non-recursive mutex.
    auto pipeWireState = [this](vcam::BridgeState::PipeWire state) {
        {
            std::lock_guard lock(m_stateMutex);
            m_state.pipeWire = state;
        }
        publishState();
    };
    auto loopbackState = [this](vcam::BridgeState::Loopback state, const QString &node) {
        {
            std::lock_guard lock(m_stateMutex);
            m_state.loopback = state;
            m_state.loopbackDevice = node;
        }
        publishState();
    };
    if (options.pipeWire)
        m_bridges.push_back(std::make_unique<PipeWireBridge>(clientChange, pipeWireState));
    if (options.loopback != BridgeOptions::Loopback::off) {
        if (!options.loopbackFile.isEmpty())
            m_deviceIo
                = std::make_unique<FileDeviceIo>(options.loopbackFile, QLatin1String(V4l2LoopbackWriter::cardLabel));
        else
            m_deviceIo = std::make_unique<SystemDeviceIo>();
        V4l2LoopbackWriter::Options writer;
        writer.devicePath = !options.loopbackFile.isEmpty() ? options.loopbackFile : options.loopbackDevice;
        writer.format = options.loopbackFormat;
        writer.alwaysReading = options.loopback == BridgeOptions::Loopback::always;
        m_bridges.push_back(std::make_unique<V4l2LoopbackWriter>(*m_deviceIo, writer, clientChange, loopbackState));
    }
    for (const auto &bridge : m_bridges) {
        device.addBridge(bridge.get());
        bridge->start();
    }
    {
        // States reported during start() were stored but held back; the call below sends them
        // together.
        std::lock_guard lock(m_stateMutex);
        m_publishing = true;
    }
    publishState();
}

void CameraBridges::publishState()
{
    // Under the lock, so that two bridges changing at once publish in order.
    std::lock_guard lock(m_stateMutex);
    if (m_publishing)
        m_device.setBridgeState(m_state);
}

CameraBridges::~CameraBridges()
{
    {
        std::lock_guard lock(m_stateMutex);
        m_publishing = false;
    }
    // Publishing is already off, so the states that stop() reports stay here, while the stops of
    // its clients still reach the device through clientChange.
    for (const auto &bridge : m_bridges) {
        m_device.removeBridge(bridge.get());
        bridge->stop();
    }
    m_bridges.clear();
}

} // namespace quorvel
