#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace quorvel {

class TemplateEdits;

// The long tasks (imports, conversions) that show in the model's busy text.
// Several may run at once: the text is the newest running task's, and it is
// cleared only when the last one ends, so the busy capsule never says idle
// while work goes on. One per model, a child of it. Main thread only.
class BusyWork final : public QObject {
    Q_OBJECT
public:
    using TaskID = quint64;

    // A running task; it ends when the handle goes (or end() is called).
    // Holds the busy work weakly: a handle that outlives the model does
    // nothing.
    class Task {
    public:
        Task() = default;
        Task(BusyWork &work, const QString &text);
        Task(Task &&other) noexcept;
        Task &operator=(Task &&other) noexcept;
        Task(const Task &) = delete;
        Task &operator=(const Task &) = delete;
        ~Task();

        // Nothing once the task has ended.
        void setText(const QString &text);
        void end();
        bool isRunning() const;
        TaskID id() const { return m_id; }

    private:
        QPointer<BusyWork> m_work;
        TaskID m_id = 0;
    };

    // The model's busy work, made on first use.
    static BusyWork &of(TemplateEdits &model);

    TaskID begin(const QString &text);
    // Nothing for a task that has ended (a late progress report).
    void update(TaskID id, const QString &text);
    void end(TaskID id);
    bool isRunning(TaskID id) const;
    int runningCount() const { return int(m_tasks.size()); }

private:
    explicit BusyWork(TemplateEdits &model);
    void publish();

    struct Entry {
        TaskID id;
        QString text;
    };
    TemplateEdits &m_model;
    QList<Entry> m_tasks; // in the order they began
    TaskID m_next = 1;
};

} // namespace quorvel
