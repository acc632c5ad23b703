#pragma once

#include "QuorvelExtension/bridges/BridgeFormat.h"
#include "QuorvelExtension/bridges/FrameBridge.h"
#include "platform/SerialQueue.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace quorvel {

class BridgeConverter;
class BridgeWorker;

// Offers the camera to PipeWire programs as a video source node. Each link
// from our node to a consumer counts as one reading client. Without a running
// daemon it says so once and tries again every few seconds.
class PipeWireBridge final : public FrameBridge {
public:
    static constexpr double retrySeconds = 5.0;
    static constexpr const char *nodeName = "quorvel-camera";

    explicit PipeWireBridge(ClientChange clientChange);
    ~PipeWireBridge() override;

    void start() override;
    void stop() override;
    void offer(const BridgeFrame &frame) override;

    int consumers() const { return m_consumers; }

private:
    struct Session;
    struct Pictures;
    friend struct Session;

    void connect();
    void disconnect();
    void lost();
    void convert(const BridgeFrame &frame);
    void setConsumers(int count);

    ClientChange m_clientChange;
    SerialQueue m_control{QStringLiteral("quorvel.ext.pipewire")};
    std::unique_ptr<BridgeConverter> m_converter; // only on the worker
    std::vector<std::uint8_t> m_converted; // only on the worker
    std::unique_ptr<BridgeWorker> m_worker;
    std::atomic<int> m_consumers{0};
    std::shared_ptr<Pictures> m_pictures;

    std::mutex m_sessionMutex; // the worker triggers through the session
    std::unique_ptr<Session> m_session;

    // Only on m_control:
    bool m_running = false;
    bool m_saidUnavailable = false;
    int m_reportedConsumers = 0;
    std::uint64_t m_attempt = 0;
};

} // namespace quorvel
