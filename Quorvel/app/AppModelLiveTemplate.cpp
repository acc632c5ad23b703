// The template on the camera: set, toggled and stepped through.

#include "Quorvel/app/AppModel.h"

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/model/TemplateJSON.h"

namespace quorvel {

void AppModel::setActiveTemplate(const std::optional<QUuid> &id)
{
    // The editable copy: the camera shows unsaved edits too.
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
