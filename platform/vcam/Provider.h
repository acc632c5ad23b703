#pragma once

#include "platform/SerialQueue.h"
#include "platform/vcam/FrameRing.h"
#include "platform/vcam/Registry.h"
#include "platform/vcam/VcamProtocol.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quorvel::vcam {

using ClientID = std::uint64_t;

// The callbacks of one stream; the provider runs them on its client queue.
class StreamSource {
public:
    virtual ~StreamSource() = default;
    virtual void startStream(ClientID client) = 0;
    virtual void stopStream(ClientID client) = 0;
    // The text of a custom property, or none when the stream does not answer it.
    virtual std::optional<QByteArray> propertyValue(std::uint32_t selector) = 0;
};

// A frame in one of the shared rings: one the sink took from a producer, or
// one of the provider's own cards (no lease). A producer's slot stays the
// extension's (the producer does not reuse it) until the last copy of this
// value and every reader's reference are gone.
struct SinkFrame {
    std::shared_ptr<const void> lease;
    std::shared_ptr<FrameRing> ring;
    std::uint32_t ringID = 0;
    std::uint32_t slot = 0;
    std::uint64_t sequence = 0;
    std::uint64_t ptsNs = 0;
    std::uint64_t generation = 0;
    std::int64_t durationValue = 1;
    std::int32_t durationScale = 30;
};

struct DeviceDescription {
    QString uid;
    QString name;
    QString model;
    QString manufacturer;
    QString transport;
    QList<StreamEntry> streams; // object ids are given by the provider
    QStringList properties; // custom properties of the device object
    FrameFormat format;
    std::uint32_t cardCount = 0; // still pictures kept in the provider's own ring
};

// The publishing side of a virtual camera device: one Unix socket, a registry
// entry, and the per-connection state of readers and producers. A connection
// that closes counts as stopping every stream it started.
//
// Any local program of the user may connect, so no client can make the
// provider grow, spin or stall others: clients are capped, a client has a
// bounded number of requests in flight and is not read while its answers
// cannot be written, and sink frames travel on a queue of their own.
class Provider {
public:
    using ConsumeCompletion = std::function<void(std::optional<SinkFrame> frame, const QString &error)>;
    using LogHandler = std::function<void(const QString &line)>;
    // The text of a custom property of the device object, or none.
    using DeviceProperty = std::function<std::optional<QByteArray>(std::uint32_t selector)>;

    // How long a reader may keep a frame before the provider takes it back,
    // and how many it may hold before new frames pass it by.
    static constexpr double readerHoldSeconds = 0.25;
    static constexpr std::size_t readerMaxHeld = 2;
    static constexpr double consumeWaitSeconds = 0.1;
    // Requests of one client read but not yet answered; past it the client
    // is not read until answers go out.
    static constexpr std::size_t maxRequestsInFlight = 16;
    // Clients served at once, at most; fewer when the process may open few
    // files (half the descriptors beyond a reserve of 32, at least 4).
    static constexpr std::size_t clientCeiling = 256;
    // With no descriptor left, accepting pauses this long.
    static constexpr double acceptPauseSeconds = 0.1;
    // A connection that has not said hello by then is closed, so silent ones
    // cannot hold the places of clients for good.
    static constexpr double helloWaitSeconds = 3.0;
    // A storm of refusals is one log line, not one per client.
    static constexpr int logQuietSeconds = 60;

    explicit Provider(DeviceDescription description);
    ~Provider(); // unpublishes

    Provider(const Provider &) = delete;
    Provider &operator=(const Provider &) = delete;

    void setStreamSource(int stream, StreamSource *source); // before publish()
    // Where the provider's own lines go (refused clients, no descriptors
    // left); the plain logger when unset. Before publish().
    void setLogHandler(LogHandler handler);
    // Answers the device object's custom properties (the description lists
    // them); runs on the client queue. Before publish().
    void setDeviceProperty(DeviceProperty answer);

    std::uint32_t deviceObjectID() const { return m_entry.objectID; }
    std::uint32_t streamObjectID(int stream) const;
    const DeviceEntry &entry() const { return m_entry; }
    // Requests and the stream callbacks run here, in order.
    SerialQueue &clientQueue() { return m_clientQueue; }
    // Sink frames are handed out here, so no request waits in front of them.
    SerialQueue &frameQueue() { return m_frameQueue; }

    // Listens, then announces the device in the registry.
    bool publish(QString *error = nullptr);
    void unpublish();

    // Card pictures, or null when their ring could not be made. Draw a card
    // between beginCard and endCard, before it is first sent.
    std::uint8_t *beginCard(std::uint32_t card);
    void endCard(std::uint32_t card);
    std::uint32_t cardStride() const;

    // Source side; any thread. sendFrame names the readers the frame passed
    // by because they still held readerMaxHeld frames.
    void sendCard(int stream, std::uint32_t card, FrameKind kind, std::uint64_t ptsNs, std::uint64_t hostNs);
    std::vector<ClientID> sendFrame(int stream, const SinkFrame &frame, std::uint64_t hostNs);
    void notifyPropertyChanged(int stream, std::uint32_t selector, const QByteArray &value);
    void notifyDevicePropertyChanged(std::uint32_t selector, const QByteArray &value);

    // Sink side. The completion runs on the frame queue: with a frame as soon
    // as one is queued, with none after consumeWaitSeconds, with an error when
    // the client is not started on that stream or has gone.
    void consume(int stream, ClientID client, ConsumeCompletion completion);
    // Drops the frames a producer has queued and not had taken; it hears
    // SinkRejected for each, which frees their slots. Nothing when the client
    // feeds no such stream.
    void discardQueued(int stream, ClientID client);
    void notifyScheduledOutput(int stream, ClientID client, std::uint64_t sequence, std::uint64_t hostNs);

    // Stops a client's stream from the device's side, as if the client had
    // stopped it (the stream source hears stopStream), and tells the client
    // (StreamStopped) so that it may start it again. Runs on the client queue
    // after the requests already read; nothing when the stream is not started.
    void endStream(int stream, ClientID client);

private:
    struct Peer;
    struct Lease;

    void ioLoop();
    void acceptPeers();
    void readPeer(const std::shared_ptr<Peer> &peer);
    void dropPeer(const std::shared_ptr<Peer> &peer);
    void handleRequest(const std::shared_ptr<Peer> &peer, const QByteArray &message, int fd);
    void handleEnqueue(const std::shared_ptr<Peer> &peer, const SinkFrameBody &body);
    void handleRelease(const std::shared_ptr<Peer> &peer, std::uint64_t frameID);
    void startStream(const std::shared_ptr<Peer> &peer, std::uint32_t requestID, const StreamBody &body, int fd);
    void stopStream(const std::shared_ptr<Peer> &peer, std::uint32_t requestID, std::uint32_t object);
    bool stopStarted(const std::shared_ptr<Peer> &peer, int index, const QString &why);
    void stopSinkLocked(Peer &peer, std::vector<std::shared_ptr<const void>> &released,
                        std::vector<ConsumeCompletion> &failed);
    static void rejectQueuedLocked(Peer &peer, std::vector<std::shared_ptr<const void>> &released);
    void failConsumes(std::vector<ConsumeCompletion> &failed, const QString &why);
    void sweepReaders();
    void closeSilentPeers();
    static void revokeExpired(Peer &peer, std::chrono::steady_clock::time_point oldest,
                              std::vector<std::shared_ptr<const void>> &released);
    void notifyObjectPropertyChanged(std::uint32_t object, std::uint32_t selector, const QByteArray &value);
    std::vector<ClientID> deliver(int stream, const SinkFrame &frame, FrameKind kind, std::uint64_t hostNs);
    void reply(const std::shared_ptr<Peer> &peer, std::uint32_t requestID, Status status, std::uint32_t value = 0,
               const QByteArray &text = {});
    int streamIndex(std::uint32_t object) const;
    void wake();
    void log(const QString &line) const;

    DeviceEntry m_entry;
    std::vector<StreamSource *> m_sources;
    std::shared_ptr<FrameRing> m_cardRing;
    LogHandler m_log;
    DeviceProperty m_deviceProperty;
    SerialQueue m_clientQueue;
    SerialQueue m_frameQueue;

    mutable std::mutex m_mutex; // guards everything below; never held in callbacks
    std::map<ClientID, std::shared_ptr<Peer>> m_peers;
    ClientID m_nextClient = 1;
    std::uint32_t m_nextRingID = 2; // 1 is the card ring
    std::uint64_t m_nextConsumeToken = 1;

    int m_listenFd = -1;
    int m_wakeFd = -1;
    std::size_t m_maxClients = clientCeiling;
    // I/O thread only: accepting pauses until then when descriptors ran out;
    // refusals and want of descriptors are logged at most once a minute each.
    std::chrono::steady_clock::time_point m_acceptPausedUntil{};
    std::optional<std::chrono::steady_clock::time_point> m_loggedRefusal;
    std::optional<std::chrono::steady_clock::time_point> m_loggedNoDescriptors;
    std::atomic<bool> m_stopping{false};
    std::thread m_ioThread;
    bool m_published = false;
    std::atomic<bool> m_shutdown{false}; // no stream callbacks once unpublished
};

} // namespace quorvel::vcam
