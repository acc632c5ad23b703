#pragma once

#include "platform/Scheduler.h"

#include <QHash>
#include <QObject>

class QTimer;

namespace quorvel {

// The production scheduler: single-shot Qt timers on the thread that owns it
// (the main thread in the application), timed by the media clock.
class MainThreadScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit MainThreadScheduler(QObject *parent = nullptr);
    ~MainThreadScheduler() override;

    double now() const override;
    TaskID schedule(double delaySeconds, std::function<void()> task) override;
    void cancel(TaskID task) override;

private:
    TaskID m_nextID = 1;
    QHash<TaskID, QTimer *> m_timers;
};

} // namespace quorvel
