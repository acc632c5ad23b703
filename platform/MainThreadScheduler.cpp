/*
 * Each task gets its own single-shot QTimer, listed under its ID until it fires or is cancelled.
 * The timers are children of the scheduler, so destroying it drops the tasks still waiting.
 */
#include "platform/MainThreadScheduler.h"

#include <QTimer>

#include <cmath>

namespace quorvel {

MainThreadScheduler::MainThreadScheduler(QObject *parent) : QObject(parent)
{ }

MainThreadScheduler::~MainThreadScheduler() = default;

double MainThreadScheduler::now() const
{
    return mediaTime();
}

Scheduler::TaskID MainThreadScheduler::schedule(double delaySeconds, std::function<void()> task)
{
    const TaskID id = m_nextID++;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // Rounded up so that a task isn't asked for early: 0.0101 s gives 11 ms. Negative, infinite
    // and NaN delays become 0, and the cap below keeps the value within int.
    const double ms = std::isfinite(delaySeconds) && delaySeconds > 0 ? std::ceil(delaySeconds * 1000.0) : 0.0;
    timer->setInterval(int(std::min(ms, 2.0e9)));
    connect(timer, &QTimer::timeout, this, [this, id, timer, task = std::move(task)]() {
        m_timers.remove(id);
        timer->deleteLater();
        task();
    });
    m_timers.insert(id, timer);
    timer->start();
    return id;
}

void MainThreadScheduler::cancel(TaskID task)
{
    if (QTimer *timer = m_timers.take(task)) {
        timer->stop();
        timer->deleteLater();
    }
}

} // namespace quorvel
