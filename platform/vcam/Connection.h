#pragma once

#include "platform/vcam/FrameRing.h"
#include "platform/vcam/Registry.h"
#include "platform/vcam/VcamProtocol.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace quorvel::vcam {

class SinkQueue;

// A frame a reader received. The pixels stay mapped while the value lives;
// call Connection::releaseFrame when done so the producer may reuse the slot.
struct ReceivedFrame {
    std::shared_ptr<FrameRing> ring;
    std::uint32_t slot = 0;
    FrameKind kind = FrameKind::app;
    std::uint64_t frameID = 0;
    std::uint64_t sequence = 0;
    std::uint64_t ptsNs = 0;
    std::uint64_t hostNs = 0;
    std::uint64_t generation = 0;
    std::int64_t durationValue = 1;
    std::int32_t durationScale = 30;

    const std::uint8_t *pixels() const { return ring ? ring->pixels(slot) : nullptr; }
    std::uint32_t width() const { return ring ? ring->width() : 0; }
    std::uint32_t height() const { return ring ? ring->height() : 0; }
    std::uint32_t stride() const { return ring ? ring->stride() : 0; }
    // False once the producer has started to overwrite the slot; check after
    // copying the pixels.
    bool intact() const { return ring && ring->generation(slot) == generation; }
};

// One client connection to a published device. Every request waits a bounded
// time for its answer; a device that does not answer in time gives none.
// Handlers run on the connection's own thread and must not make requests.
class Connection {
public:
    static constexpr int propertyTimeoutMs = 200;
    static constexpr int requestTimeoutMs = 1000;

    using FrameHandler = std::function<void(const ReceivedFrame &frame)>;
    using PropertyHandler = std::function<void(const QByteArray &value)>;

    static std::shared_ptr<Connection> open(const DeviceEntry &device, QString *error = nullptr,
                                            int timeoutMs = requestTimeoutMs);
    ~Connection(); // closes: the device treats every stream this client started as stopped

    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const DeviceEntry &device() const { return m_device; }
    // The device object id the provider answered with.
    std::uint32_t deviceObjectID() const { return m_deviceObjectID; }
    bool isOpen() const;
    void setClosedHandler(std::function<void()> handler);

    bool hasProperty(std::uint32_t object, std::uint32_t selector) const;
    std::optional<QByteArray> property(std::uint32_t object, std::uint32_t selector, int timeoutMs = propertyTimeoutMs);
    bool addListener(std::uint32_t object, std::uint32_t selector, PropertyHandler handler,
                     int timeoutMs = propertyTimeoutMs);
    void removeListener(std::uint32_t object, std::uint32_t selector, int timeoutMs = propertyTimeoutMs);

    // Makes a ring of `slotCount` frames, hands it to the device and starts
    // the sink stream; none when the device refuses or does not answer.
    // `status` gets 0, the device's refusal status, or -1 when it was not
    // asked or did not answer.
    std::shared_ptr<SinkQueue> startSink(std::uint32_t stream, std::uint32_t slotCount, QString *error = nullptr,
                                         int timeoutMs = requestTimeoutMs, std::int32_t *status = nullptr);
    bool startSource(std::uint32_t stream, FrameHandler handler, int timeoutMs = requestTimeoutMs);
    bool stopStream(std::uint32_t stream, int timeoutMs = requestTimeoutMs);
    void releaseFrame(std::uint64_t frameID);

    bool send(const void *data, std::size_t length, int passFd = -1);

private:
    Connection() = default;
    std::optional<ReplyBody> request(MessageHeader &header, void *message, std::size_t length, int timeoutMs,
                                     int passFd = -1);
    void ioLoop();
    void dispatch(const char *data, std::size_t length, int fd);
    void markClosed();

    std::weak_ptr<Connection> m_self;
    DeviceEntry m_device;
    std::uint32_t m_deviceObjectID = 0;
    int m_fd = -1;
    int m_wakeFd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};

    mutable std::mutex m_mutex;
    std::condition_variable m_replied;
    bool m_closed = false;
    std::uint32_t m_nextRequest = 1;
    std::map<std::uint32_t, std::optional<ReplyBody>> m_pending;
    std::map<std::pair<std::uint32_t, std::uint32_t>, PropertyHandler> m_listeners;
    struct MappedRing {
        std::shared_ptr<FrameRing> ring;
        std::uint64_t lastUse = 0;
    };
    std::map<std::uint32_t, MappedRing> m_rings;
    std::uint64_t m_ringUse = 0;
    FrameHandler m_frameHandler;
    std::weak_ptr<SinkQueue> m_sink;
    std::function<void()> m_closedHandler;
    std::mutex m_sendMutex;
};

} // namespace quorvel::vcam
