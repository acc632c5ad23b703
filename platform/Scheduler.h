#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <functional>

namespace quorvel {

// Runs a task once after a delay. Debounces, coalescing windows and polls are
// written against this so tests can drive them with VirtualScheduler.
class Scheduler : public Clock {
public:
    using TaskID = std::uint64_t;

    virtual TaskID schedule(double delaySeconds, std::function<void()> task) = 0;
    // Cancelling a task that already ran or was cancelled does nothing.
    virtual void cancel(TaskID task) = 0;
};

} // namespace quorvel
