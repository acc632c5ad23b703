/*
 * One worker thread takes tasks ordered by due time and runs them one at a time with the mutex
 * released. m_busy marks the queue as taken, either by the worker or by a caller of sync() that
 * claimed it while idle, which keeps two tasks from overlapping. A thread-local pointer records
 * which queue the current thread is working for, and sync() relies on it to recognise nested
 * calls.
 */
#include "platform/SerialQueue.h"

#include <pthread.h>

namespace quorvel {

namespace {
thread_local SerialQueue *t_currentQueue = nullptr;
}

SerialQueue::SerialQueue(const QString &label) : m_label(label)
{
    m_thread = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        if (std::this_thread::get_id() == m_thread.get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

void SerialQueue::async(Task task)
{
    asyncAt(std::chrono::steady_clock::now(), std::move(task));
}

void SerialQueue::asyncAfter(double delaySeconds, Task task)
{
    const auto delay = std::chrono::duration<double>(delaySeconds > 0 ? delaySeconds : 0.0);
    asyncAt(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(delay),
            std::move(task));
}

void SerialQueue::asyncAt(TimePoint when, Task task)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        // The sequence number makes each key unique and keeps tasks with the same due time in the
        // order they were queued.
        m_tasks.emplace(std::make_pair(when, m_sequence++), std::move(task));
    }
    m_wake.notify_one();
}

void SerialQueue::sync(const Task &task)
{
    // A task that waited here for its own queue would deadlock, so a nested call runs at once.
    if (isCurrent()) {
        task();
        return;
    }
    if (claimIdle()) {
        // Nothing runs or is due: the task runs here, as the queue's only
        // task, which spares two thread switches.
        struct Release {
            SerialQueue *queue;
            // The caller may itself be running a task of another queue; its pointer is put back
            // afterwards, also when the task throws.
            SerialQueue *outer = t_currentQueue;
            ~Release()
            {
                t_currentQueue = outer;
                queue->release();
            }
        } release{this};
        t_currentQueue = this;
        task();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    async([&] {
        task();
        // Signalled with the mutex held, so the waiter can't return and destroy these locals
        // before notify_one() is done.
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

bool SerialQueue::claimIdle()
{
    std::lock_guard lock(m_mutex);
    if (m_busy || m_stopping)
        return false;
    if (!m_tasks.empty() && m_tasks.begin()->first.first <= std::chrono::steady_clock::now())
        return false;
    m_busy = true;
    return true;
}

void SerialQueue::release()
{
    bool waiting = false;
    {
        std::lock_guard lock(m_mutex);
        m_busy = false;
        waiting = !m_tasks.empty();
    }
    // The worker waits without a time limit while m_busy is set, so it must be woken for any
    // queued task, even a delayed one.
    if (waiting)
        m_wake.notify_one();
}

bool SerialQueue::isCurrent() const
{
    return t_currentQueue == this;
}

SerialQueue *SerialQueue::current()
{
    return t_currentQueue;
}

void SerialQueue::run()
{
    t_currentQueue = this;
    const QByteArray name = m_label.toUtf8().left(15); // the kernel keeps 15 bytes
    pthread_setname_np(pthread_self(), name.constData());

    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_tasks.empty()) {
            if (m_stopping)
                break;
            m_wake.wait(lock);
            continue;
        }
        if (m_busy) {
            // A caller runs a task of ours on its own thread.
            m_wake.wait(lock);
            continue;
        }
        auto first = m_tasks.begin();
        const auto now = std::chrono::steady_clock::now();
        if (first->first.first > now) {
            // Ordered by time, so nothing else is due either; delayed work is
            // dropped at shutdown.
            if (m_stopping)
                break;
            // A notification for an earlier task or for shutdown ends this wait too, so the loop
            // looks at the first entry afresh.
            m_wake.wait_until(lock, first->first.first);
            continue;
        }
        Task task = std::move(first->second);
        m_tasks.erase(first);
        m_busy = true;
        // Unlocked so that the task can queue more work here without deadlocking.
        lock.unlock();
        task();
        lock.lock();
        m_busy = false;
    }
    t_currentQueue = nullptr;
}

} // namespace quorvel
