#pragma once

#include "QuorvelExtension/bridges/BridgeFormat.h"
#include "QuorvelExtension/bridges/FrameBridge.h"
#include "platform/SerialQueue.h"
#include "platform/vcam/BridgeState.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorvel {

class BridgeConverter;
class BridgeWorker;

// Offers the camera to PipeWire programs as a video source node, each format
// at one fixed size (WebRTC's camera code keeps no others). Each link from our
// node to a consumer counts as one reading client. Without a running daemon it
// says so once and tries again every few seconds.
class PipeWireBridge final : public FrameBridge {
public:
    static constexpr double retrySeconds = 5.0;
    static constexpr const char *nodeName = "quorvel-camera";
    using StateChange = std::function<void(vcam::BridgeState::PipeWire state)>;

    explicit PipeWireBridge(ClientChange clientChange, StateChange stateChange = {});
    ~PipeWireBridge() override;

    void start() override;
    void stop() override;
    void offer(const BridgeFrame &frame) override;

    int consumers() const { return m_consumers; }
    // Pictures that found no free buffer, as no consumer had given one back.
    std::uint64_t missedBuffers() const { return m_missedBuffers; }

private:
    struct Session;
    friend struct Session;

    void connect();
    void disconnect();
    void lost();
    void send(const BridgeFrame &frame);
    void setConsumers(int count);
    void setState(vcam::BridgeState::PipeWire state);

    ClientChange m_clientChange;
    StateChange m_stateChange;
    SerialQueue m_control{QStringLiteral("quorvel.ext.pipewire")};
    std::unique_ptr<BridgeConverter> m_converter; // only on the worker
    std::unique_ptr<BridgeWorker> m_worker;
    std::atomic<int> m_consumers{0};
    std::atomic<std::uint64_t> m_missedBuffers{0};

    std::mutex m_sessionMutex; // the worker fills buffers through the session
    std::unique_ptr<Session> m_session;

    // Only on m_control:
    bool m_running = false;
    bool m_saidUnavailable = false;
    int m_reportedConsumers = 0;
    std::uint64_t m_droppedAtStart = 0;
    std::uint64_t m_missedAtStart = 0;
    std::optional<vcam::BridgeState::PipeWire> m_state;
    std::uint64_t m_attempt = 0;
};

} // namespace quorvel
