/*
 * Keeps tasks in a map ordered by due time and runs them on the thread that calls advance, which
 * steps the clock to the due times in turn. The mutex is released while a task runs, so a task can
 * itself call schedule or cancel.
 */
#include "platform/VirtualScheduler.h"

namespace quorvel {

double VirtualScheduler::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

Scheduler::TaskID VirtualScheduler::schedule(double delaySeconds, std::function<void()> task)
{
    std::lock_guard lock(m_mutex);
    const TaskID id = m_nextID++;
    const double delay = delaySeconds > 0 ? delaySeconds : 0;
    m_tasks.emplace(std::make_pair(m_now + delay, id), std::move(task));
    return id;
}

void VirtualScheduler::cancel(TaskID task)
{
    std::lock_guard lock(m_mutex);
    // The id is the second half of the key, so finding it takes a scan.
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        if (it->first.second == task) {
            m_tasks.erase(it);
            return;
        }
    }
}

void VirtualScheduler::advance(double seconds)
{
    double end;
    {
        std::lock_guard lock(m_mutex);
        end = m_now + (seconds > 0 ? seconds : 0);
    }
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_tasks.begin();
            // From 1000, advance(5) runs a task due at 1005 and leaves one due at 1005.5.
            if (it == m_tasks.end() || it->first.first > end)
                break;
            m_now = std::max(m_now, it->first.first);
            task = std::move(it->second);
            m_tasks.erase(it);
        }
        task();
    }
    std::lock_guard lock(m_mutex);
    m_now = end;
}

int VirtualScheduler::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_tasks.size());
}

} // namespace quorvel
