#pragma once

#include "platform/vcam/FrameRing.h"
#include "platform/vcam/VcamProtocol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace quorvel::vcam {

class Connection;

// The producer's end of a sink stream: a pool of slots in shared memory and a
// queue of bounded depth. Nothing here waits: without a free slot or with the
// queue full the caller drops its frame.
class SinkQueue {
public:
    struct Slot {
        std::uint32_t index = 0;
        std::uint8_t *pixels = nullptr;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t stride = 0;
    };
    using ScheduledOutputHandler = std::function<void(std::uint64_t sequence, std::uint64_t hostNs)>;

    SinkQueue(std::weak_ptr<Connection> connection, std::uint32_t stream, std::shared_ptr<FrameRing> ring,
              int capacity);

    std::uint32_t stream() const { return m_stream; }
    int capacity() const { return m_capacity; }
    int count() const;
    bool isOpen() const;

    // A free slot to draw the next frame into, or none.
    std::optional<Slot> acquire();
    // Queues a drawn slot with its presentation time; false (and the slot is
    // free again) when the queue is full or the device is gone.
    bool enqueue(const Slot &slot, std::uint64_t ptsNs);
    // Gives back a slot that was not enqueued.
    void recycle(const Slot &slot);

    // Runs on the connection's thread for every frame the device took.
    void setScheduledOutputHandler(ScheduledOutputHandler handler);

    // From the connection:
    void consumed(std::uint64_t sequence, std::uint64_t hostNs);
    // A rejection because this client has no sink started closes the queue:
    // the device ended the stream, and the producer starts it again.
    void rejected(std::uint32_t slot, std::uint64_t sequence, RejectReason reason = RejectReason::dropped);
    void slotFree(std::uint32_t slot);
    void close();

private:
    std::weak_ptr<Connection> m_connection;
    const std::uint32_t m_stream;
    const std::shared_ptr<FrameRing> m_ring;
    const int m_capacity;

    mutable std::mutex m_mutex;
    std::set<std::uint32_t> m_free;
    std::set<std::uint64_t> m_inFlight;
    std::uint64_t m_nextSequence = 1;
    bool m_closed = false;
    ScheduledOutputHandler m_handler;
};

} // namespace quorvel::vcam
