/*
 * Each tick is a one-shot task on the queue that runs the handler and then arms the next tick. The
 * tasks hold the shared state only weakly and never refer to the timer object, so one still
 * pending after the timer is destroyed finds nothing to run.
 */
#include "platform/DispatchTimer.h"

#include <cmath>
#include <mutex>

namespace quorvel {

struct DispatchTimer::State {
    SerialQueue *queue = nullptr;
    SerialQueue::TimePoint::duration period{};
    std::function<void()> handler;
    std::mutex mutex; // held while the handler runs, so cancel() can wait it out
    std::atomic<bool> running{false};
    std::atomic<std::uint64_t> generation{0};
};

DispatchTimer::DispatchTimer(SerialQueue &queue, double periodSeconds, double leewaySeconds,
                             std::function<void()> handler)
    : m_queue(queue),
      m_period(periodSeconds > 0 ? periodSeconds : 0.001),
      m_leeway(leewaySeconds),
      m_state(std::make_shared<State>())
{
    m_state->queue = &queue;
    m_state->period
        = std::chrono::duration_cast<SerialQueue::TimePoint::duration>(std::chrono::duration<double>(m_period));
    m_state->handler = std::move(handler);
}

DispatchTimer::~DispatchTimer()
{
    cancel();
}

void DispatchTimer::start()
{
    if (m_state->running.exchange(true))
        return;
    arm(m_state, std::chrono::steady_clock::now() + m_state->period);
}

void DispatchTimer::cancel()
{
    m_state->running = false;
    // A pending task can't be taken back from the queue; the new generation makes it return unrun,
    // even if start() sets running again before it comes due.
    ++m_state->generation;
    // A handler may cancel its own timer: the mutex is already held on that thread, so locking it
    // again would deadlock.
    if (!m_queue.isCurrent()) {
        // Wait out a handler that is running right now.
        std::lock_guard lock(m_state->mutex);
    }
}

bool DispatchTimer::isRunning() const
{
    return m_state->running;
}

void DispatchTimer::arm(const std::shared_ptr<State> &state, SerialQueue::TimePoint when)
{
    const std::uint64_t generation = state->generation;
    std::weak_ptr<State> weak = state;
    state->queue->asyncAt(when, [weak, when, generation] {
        auto state = weak.lock();
        if (!state || !state->running || state->generation != generation)
            return;
        {
            // Checked again under the mutex, as cancel() may have come between the first check and
            // the lock.
            std::lock_guard lock(state->mutex);
            if (!state->running || state->generation != generation)
                return;
            state->handler();
        }
        if (!state->running || state->generation != generation)
            return;
        auto next = when + state->period;
        const auto now = std::chrono::steady_clock::now();
        if (next <= now) {
            // With a period of 10 ms, next at 100 and now at 125, behind is 25 / 10 + 1 = 3, so
            // next becomes 130.
            const auto behind = (now - next) / state->period + 1;
            next += state->period * behind;
        }
        arm(state, next);
    });
}

} // namespace quorvel
