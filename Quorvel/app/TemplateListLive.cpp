// The template on the camera: set, toggled and stepped through.

#include "Quorvel/app/TemplateList.h"

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/app/PublishedField.h"
#include "Quorvel/model/TemplateJSON.h"

namespace quorvel {

void TemplateList::setActiveTemplate(const std::optional<QUuid> &id)
{
    // The editable copy: the camera shows unsaved edits too.
    const std::optional<Template> t = id ? editableTemplate(*id) : std::nullopt;
    PublishedField::assign(*this, m_activeTemplateID, t ? std::optional<QUuid>(t->id) : std::nullopt,
                           &TemplateList::activeTemplateIDChanged);
    if (t)
        m_services.settings.setString(AppSettingsKeys::activeTemplateID, TemplateJSON::uuidText(t->id));
    else
        m_services.settings.remove(AppSettingsKeys::activeTemplateID);
    m_services.pipeline.setTemplate(t);
}

void TemplateList::restoreActiveTemplate()
{
    const std::optional<QString> stored = m_services.settings.string(AppSettingsKeys::activeTemplateID);
    if (!stored)
        return;
    const std::optional<QUuid> id = TemplateJSON::parseUUID(*stored);
    if (!id)
        return;
    for (const Template &t : std::as_const(m_templates)) {
        if (t.id == *id) {
            PublishedField::assign(*this, m_activeTemplateID, std::optional<QUuid>(t.id),
                                   &TemplateList::activeTemplateIDChanged);
            m_services.pipeline.setTemplate(t);
            return;
        }
    }
    // A template that is gone: nothing goes live, and the key stays.
}

std::optional<Template> TemplateList::activeTemplate() const
{
    if (!m_activeTemplateID)
        return std::nullopt;
    for (const Template &t : m_templates)
        if (t.id == *m_activeTemplateID)
            return t;
    return std::nullopt;
}

void TemplateList::toggleActiveTemplate(const QUuid &id)
{
    if (m_activeTemplateID == id)
        setActiveTemplate(std::nullopt);
    else
        setActiveTemplate(id);
}

void TemplateList::cycleActiveTemplate(int step)
{
    const qsizetype n = m_templates.size();
    if (n == 0)
        return;
    // With nothing live (or a live id gone from the list): the first going
    // forward, the last going back.
    qsizetype target = step < 0 ? n - 1 : 0;
    if (m_activeTemplateID) {
        const qsizetype i = indexOfTemplate(*m_activeTemplateID);
        if (i >= 0)
            target = ((i + step) % n + n) % n;
    }
    setActiveTemplate(m_templates[target].id);
}

} // namespace quorvel
