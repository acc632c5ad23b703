#pragma once

#include "platform/SerialQueue.h"

#include <atomic>
#include <functional>
#include <memory>

namespace quorvel {

// A strict repeating timer whose handler runs on a SerialQueue. Ticks stay on
// the grid start + k × period; a tick that comes too late to keep up skips the
// missed grid points instead of firing a burst.
class DispatchTimer {
public:
    DispatchTimer(SerialQueue &queue, double periodSeconds, double leewaySeconds, std::function<void()> handler);
    ~DispatchTimer(); // cancels

    DispatchTimer(const DispatchTimer &) = delete;
    DispatchTimer &operator=(const DispatchTimer &) = delete;

    void start();
    // No handler starts after cancel() returns (a running one may finish).
    void cancel();
    bool isRunning() const;

    double period() const { return m_period; }
    double leeway() const { return m_leeway; }

private:
    struct State;
    static void arm(const std::shared_ptr<State> &state, SerialQueue::TimePoint when);

    SerialQueue &m_queue;
    double m_period;
    double m_leeway;
    std::shared_ptr<State> m_state;
};

} // namespace quorvel
