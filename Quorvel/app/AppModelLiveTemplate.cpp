// The template on the camera: set, toggled and stepped through.

#include "Quorvel/app/AppModel.h"

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/model/TemplateJSON.h"

namespace quorvel {

std::optional<Template> AppModel::editableTemplate(const QUuid &id) const
{
    const auto draft = m_drafts.constFind(id);
    if (draft != m_drafts.constEnd())
        return *draft;
    for (const Template &t : m_templates)
        if (t.id == id)
            return t;
    return std::nullopt;
}

void AppModel::setActiveTemplate(const std::optional<QUuid> &id)
{
    const std::optional<Template> t = id ? editableTemplate(*id) : std::nullopt;
    assign(m_activeTemplateID, t ? std::optional<QUuid>(t->id) : std::nullopt, &AppModel::activeTemplateIDChanged);
    if (t)
        m_services.settings.setString(AppSettingsKeys::activeTemplateID, TemplateJSON::uuidText(t->id));
    else
        m_services.settings.remove(AppSettingsKeys::activeTemplateID);
    m_services.pipeline.setTemplate(t);
}

void AppModel::toggleActiveTemplate(const QUuid &id)
{
    if (m_activeTemplateID == id)
        setActiveTemplate(std::nullopt);
    else
        setActiveTemplate(id);
}

void AppModel::cycleActiveTemplate(int step)
{
    const qsizetype n = m_templates.size();
    if (n == 0)
        return;
    qsizetype target = step < 0 ? n - 1 : 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (m_activeTemplateID == m_templates[i].id) {
            target = ((i + step) % n + n) % n;
            break;
        }
    }
    setActiveTemplate(m_templates[target].id);
}

} // namespace quorvel
