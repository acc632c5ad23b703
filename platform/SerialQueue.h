#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace quorvel {

// A labelled worker thread that runs posted tasks one at a time, in order.
class SerialQueue {
public:
    using Task = std::function<void()>;
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit SerialQueue(const QString &label);
    // Runs the tasks already posted for now, drops delayed ones, then joins.
    ~SerialQueue();

    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    const QString &label() const { return m_label; }

    void async(Task task);
    void asyncAfter(double delaySeconds, Task task);
    void asyncAt(TimePoint when, Task task);
    // Runs the task on the queue and waits for it. Called from the queue's own
    // thread, or while the queue has nothing running or due, it runs on the
    // calling thread.
    void sync(const Task &task);

    bool isCurrent() const;
    // The queue whose thread is running, if any.
    static SerialQueue *current();

private:
    void run();
    bool claimIdle();
    void release();

    QString m_label;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::pair<TimePoint, std::uint64_t>, Task> m_tasks;
    std::uint64_t m_sequence = 0;
    bool m_stopping = false;
    bool m_busy = false; // a task runs, here or on a caller's thread
    std::thread m_thread;
};

} // namespace quorvel
