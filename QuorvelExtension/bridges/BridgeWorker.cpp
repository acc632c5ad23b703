/*
 * Hands pictures from the offering thread to one worker thread through a single slot guarded by
 * the mutex. offer() fills the slot and wakes the worker, which empties it, marks itself busy and
 * runs the handler unlocked; flush() waits for that mark to clear. Destruction drops the waiting
 * picture and joins once a running handler has returned.
 */
#include "QuorvelExtension/bridges/BridgeWorker.h"

namespace quorvel {

BridgeWorker::BridgeWorker(Handler handler) : m_handler(std::move(handler))
{
    m_thread = std::thread([this] { run(); });
}

BridgeWorker::~BridgeWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_pending.reset();
    }
    m_wake.notify_all();
    m_thread.join();
}

void BridgeWorker::offer(const BridgeFrame &frame)
{
    std::optional<BridgeFrame> replaced;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        if (m_pending)
            ++m_dropped;
        replaced = std::exchange(m_pending, frame);
    }
    m_wake.notify_one();
    // The replaced picture's lease ends here, outside the lock.
}

void BridgeWorker::flush()
{
    // Declared before the lock, so its lease ends after the unlock.
    std::optional<BridgeFrame> dropped;
    std::unique_lock lock(m_mutex);
    dropped = std::exchange(m_pending, std::nullopt);
    m_idle.wait(lock, [this] { return !m_busy; });
}

std::uint64_t BridgeWorker::dropped() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

void BridgeWorker::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_pending; });
        if (m_stopping)
            return;
        BridgeFrame frame = std::move(*m_pending);
        m_pending.reset();
        m_busy = true;
        lock.unlock();
        m_handler(frame);
        // Ends the lease before m_busy clears and flush() returns.
        frame = {};
        lock.lock();
        m_busy = false;
        m_idle.notify_all();
    }
}

} // namespace quorvel
