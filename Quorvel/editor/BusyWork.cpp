/*
 * Keeps the running tasks in a list and gives the model the text of the newest. Changes to the
 * list go through publish(), and a Task handle pairs begin() with end(). If A and then B begin,
 * the model shows B, and A again once B has ended.
 */
#include "Quorvel/editor/BusyWork.h"

#include "Quorvel/app/TemplateEdits.h"

#include <algorithm>

namespace quorvel {

BusyWork::BusyWork(TemplateEdits &model) : QObject(&model), m_model(model)
{
    setObjectName(QStringLiteral("BusyWork"));
}

BusyWork &BusyWork::of(TemplateEdits &model)
{
    // The constructor makes the object a child of the model, which is how later calls find it and
    // why it is deleted with the model.
    if (auto *work = model.findChild<BusyWork *>(QString(), Qt::FindDirectChildrenOnly))
        return *work;
    return *new BusyWork(model);
}

BusyWork::TaskID BusyWork::begin(const QString &text)
{
    // Ids count up from 1 and are not reused, so a late update cannot reach another task.
    const TaskID id = m_next++;
    m_tasks.append({id, text});
    publish();
    return id;
}

void BusyWork::update(TaskID id, const QString &text)
{
    for (Entry &entry : m_tasks) {
        if (entry.id == id) {
            entry.text = text;
            publish();
            return;
        }
    }
}

void BusyWork::end(TaskID id)
{
    if (m_tasks.removeIf([id](const Entry &entry) { return entry.id == id; }) > 0)
        publish();
}

bool BusyWork::isRunning(TaskID id) const
{
    return std::any_of(m_tasks.cbegin(), m_tasks.cend(), [id](const Entry &entry) { return entry.id == id; });
}

void BusyWork::publish()
{
    // The newest task speaks; older ones keep working quietly until it ends.
    const std::optional<QString> text = m_tasks.isEmpty() ? std::nullopt : std::optional<QString>(m_tasks.last().text);
    if (m_model.busyMessage() != text)
        m_model.setBusyMessage(text);
}

BusyWork::Task::Task(BusyWork &work, const QString &text) : m_work(&work), m_id(work.begin(text))
{ }

BusyWork::Task::Task(Task &&other) noexcept : m_work(std::move(other.m_work)), m_id(other.m_id)
{
    other.m_work = nullptr;
    other.m_id = 0;
}

BusyWork::Task &BusyWork::Task::operator=(Task &&other) noexcept
{
    if (this != &other) {
        // Ends the task held so far; otherwise its entry would stay in the list with no handle to
        // remove it.
        end();
        m_work = std::move(other.m_work);
        m_id = other.m_id;
        other.m_work = nullptr;
        other.m_id = 0;
    }
    return *this;
}

BusyWork::Task::~Task()
{
    end();
}

void BusyWork::Task::setText(const QString &text)
{
    if (m_work)
        m_work->update(m_id, text);
}

void BusyWork::Task::end()
{
    if (m_work)
        m_work->end(m_id);
    // Makes a second end(), such as the destructor's, do nothing.
    m_work = nullptr;
}

bool BusyWork::Task::isRunning() const
{
    return m_work && m_work->isRunning(m_id);
}

} // namespace quorvel
