#pragma once

#include "platform/Scheduler.h"

#include <map>
#include <mutex>
#include <utility>

namespace quorvel {

// Virtual time for tests: nothing runs until advance() moves the clock.
class VirtualScheduler final : public Scheduler {
public:
    explicit VirtualScheduler(double start = 1000.0) : m_now(start) { }

    double now() const override;
    TaskID schedule(double delaySeconds, std::function<void()> task) override;
    void cancel(TaskID task) override;

    // Moves time forward, running every task that falls due, in time order
    // (ties in the order they were scheduled). Tasks may schedule more tasks.
    void advance(double seconds);
    int pendingCount() const;

private:
    mutable std::mutex m_mutex;
    double m_now;
    TaskID m_nextID = 1;
    // (due time, id) keeps time order with scheduling order for ties.
    std::map<std::pair<double, TaskID>, std::function<void()>> m_tasks;
};

} // namespace quorvel
