#pragma once

#include "platform/DispatchTimer.h"
#include "platform/SerialQueue.h"
#include "platform/vcam/BridgeState.h"
#include "platform/vcam/Provider.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorvel {

class FrameBridge;
class QuorvelSourceStream;
class QuorvelSinkStream;

// The virtual camera device: counts the clients that read its source stream
// and publishes the count, forwards the frames the application feeds into the
// sink stream, and shows a placeholder card while no frame has come for half
// a second.
class QuorvelDeviceSource {
public:
    static constexpr std::uint64_t cardAfterNs = 500'000'000;
    static constexpr double tickSeconds = 1.0 / 30.0;
    static constexpr double retrySeconds = 0.010;
    static constexpr std::uint32_t placeholderCard = 0;
    static constexpr std::uint32_t startingCard = 1;
    static constexpr const char *placeholderMessage = "Open the Quorvel app to start the camera";
    static constexpr const char *startingMessage = "Starting camera…";

    // `drawCards` false leaves both cards absent, as when their memory could
    // not be made.
    explicit QuorvelDeviceSource(const QString &deviceName, bool drawCards = true);
    ~QuorvelDeviceSource();

    QuorvelDeviceSource(const QuorvelDeviceSource &) = delete;
    QuorvelDeviceSource &operator=(const QuorvelDeviceSource &) = delete;

    bool publish(QString *error = nullptr);
    vcam::Provider &provider() { return *m_provider; }

    // Source stream start and stop: one reading client more or less.
    void sourceStreamStarted();
    void sourceStreamStopped();
    long sourceClientCount();
    bool hasPlaceholderTimer();
    bool hasCard(std::uint32_t card) const { return card == placeholderCard ? m_hasPlaceholder : m_hasStarting; }

    // Sink stream start and stop by a producing client. The last producer to
    // start is consumed from; when it stops, the stream goes back to the
    // producer it took it from, if that one is still started, without a card
    // between them; the frame that producer left waiting meanwhile is dropped.
    void sinkStarted(vcam::ClientID client);
    void sinkStopped(vcam::ClientID client);

    // Bridges see every picture the source stream sends, frames and cards.
    void addBridge(FrameBridge *bridge);
    void removeBridge(FrameBridge *bridge);
    // Where else the camera can be opened: the device's "brdg" property,
    // unanswered until first set; listeners hear every change.
    void setBridgeState(const vcam::BridgeState &state);
    std::optional<vcam::BridgeState> bridgeState() const;

private:
    void tapFrame(const vcam::SinkFrame &frame);
    void tapCard(std::uint32_t card, std::uint64_t ptsNs);

    void startPlaceholderTimer();
    void placeholderTick();
    void sendToSource(std::uint32_t card);
    void consumeSinkBuffer(vcam::ClientID client, std::uint64_t generation);

    std::atomic<bool> m_closing{false};
    SerialQueue m_stateQueue{QStringLiteral("quorvel.ext.state")};
    SerialQueue m_timerQueue{QStringLiteral("quorvel.ext.timer")};
    std::unique_ptr<vcam::Provider> m_provider;
    std::unique_ptr<QuorvelSourceStream> m_sourceStream;
    std::unique_ptr<QuorvelSinkStream> m_sinkStream;
    bool m_hasPlaceholder = false;
    bool m_hasStarting = false;
    const std::uint8_t *m_cardPixels[2] = {nullptr, nullptr};

    std::mutex m_bridgeMutex;
    std::vector<FrameBridge *> m_bridges;
    mutable std::mutex m_bridgeStateMutex;
    std::optional<vcam::BridgeState> m_bridgeState;

    // Only on m_stateQueue:
    long m_sourceClientCount = 0;
    bool m_sinkStarted = false;
    std::uint64_t m_lastSinkFrameHostTime = 0;
    std::unique_ptr<DispatchTimer> m_placeholderTimer;
    // Each sink start begins a new consumer chain; an older chain that sees a
    // different generation or client ends, so two producers never interleave.
    std::uint64_t m_sinkGeneration = 0;
    vcam::ClientID m_sinkClient = 0;
    // Producers still started whose place another took, the latest last.
    std::vector<vcam::ClientID> m_replacedSinkClients;
};

} // namespace quorvel
