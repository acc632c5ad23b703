/*
 * Tracks which shared memory slots a producer may draw into and which frames await an answer from
 * the device. A slot leaves m_free in acquire() and comes back through recycle(), a failed
 * enqueue(), rejected() or slotFree(). Separately, m_inFlight holds the sequence numbers that
 * count against the capacity. One mutex guards both sets, as producer calls and connection
 * callbacks may overlap.
 */
#include "platform/vcam/SinkQueue.h"

#include "platform/vcam/Connection.h"
#include "platform/vcam/VcamProtocol.h"

namespace quorvel::vcam {

SinkQueue::SinkQueue(std::weak_ptr<Connection> connection, std::uint32_t stream, std::shared_ptr<FrameRing> ring,
                     int capacity)
    : m_connection(std::move(connection)), m_stream(stream), m_ring(std::move(ring)), m_capacity(capacity)
{
    // Reads m_ring, since the parameter has been moved from; the ring must not be null.
    for (std::uint32_t i = 0; i < m_ring->slotCount(); ++i)
        m_free.insert(i);
}

int SinkQueue::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_inFlight.size());
}

bool SinkQueue::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return !m_closed;
}

std::optional<SinkQueue::Slot> SinkQueue::acquire()
{
    std::lock_guard lock(m_mutex);
    if (m_closed || m_free.empty())
        return std::nullopt;
    const std::uint32_t index = *m_free.begin();
    m_free.erase(m_free.begin());
    m_ring->beginWrite(index);
    return Slot{index, m_ring->pixels(index), m_ring->width(), m_ring->height(), m_ring->stride()};
}

void SinkQueue::recycle(const Slot &slot)
{
    std::lock_guard lock(m_mutex);
    if (slot.index < m_ring->slotCount())
        m_free.insert(slot.index);
}

bool SinkQueue::enqueue(const Slot &slot, std::uint64_t ptsNs)
{
    // Declared before the lock, so it is destroyed after the mutex is released, even if it holds
    // the last reference.
    auto connection = m_connection.lock();
    std::lock_guard lock(m_mutex);
    if (slot.index >= m_ring->slotCount())
        return false;
    // With capacity 2 and two frames in flight, a third is refused here and uses up no sequence
    // number.
    if (m_closed || !connection || int(m_inFlight.size()) >= m_capacity) {
        m_free.insert(slot.index);
        return false;
    }
    Message<SinkFrameBody> message(MessageType::SinkEnqueue);
    message.body.slot = slot.index;
    message.body.sequence = m_nextSequence++;
    message.body.ptsNs = ptsNs;
    // endWrite() needs the sequence assigned above, and its result tells the receiver which
    // contents of the slot are meant.
    message.body.generation = m_ring->endWrite(slot.index, ptsNs, message.body.sequence);
    message.body.durationValue = 1;
    message.body.durationScale = 30;
    // Counted before sending: the answer may arrive before send() returns.
    m_inFlight.insert(message.body.sequence);
    if (!connection->send(&message, sizeof(message))) {
        m_inFlight.erase(message.body.sequence);
        m_free.insert(slot.index);
        return false;
    }
    return true;
}

void SinkQueue::setScheduledOutputHandler(ScheduledOutputHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void SinkQueue::consumed(std::uint64_t sequence, std::uint64_t hostNs)
{
    ScheduledOutputHandler handler;
    {
        std::lock_guard lock(m_mutex);
        // Lowers the depth only; the slot stays taken until slotFree() reports it.
        m_inFlight.erase(sequence);
        handler = m_handler;
    }
    // Called outside the lock, so the handler may call back into this queue without deadlock.
    if (handler)
        handler(sequence, hostNs);
}

void SinkQueue::rejected(std::uint32_t slot, std::uint64_t sequence, RejectReason reason)
{
    std::lock_guard lock(m_mutex);
    // A sequence no longer in flight, as after close(), frees nothing here.
    if (m_inFlight.erase(sequence) && slot < m_ring->slotCount())
        m_free.insert(slot);
    if (reason == RejectReason::notStarted) {
        m_closed = true;
        m_inFlight.clear();
    }
}

void SinkQueue::slotFree(std::uint32_t slot)
{
    std::lock_guard lock(m_mutex);
    if (slot < m_ring->slotCount())
        m_free.insert(slot);
}

void SinkQueue::close()
{
    std::lock_guard lock(m_mutex);
    // Final for this object: nothing sets m_closed back to false.
    m_closed = true;
    m_inFlight.clear();
}

} // namespace quorvel::vcam
