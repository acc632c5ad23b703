/*
 * Edits a template by a round trip through TemplateEdits: each call fetches the current version by
 * id, and a write hands back a changed copy.
 */
#include "Quorvel/app/TemplateLens.h"

#include "Quorvel/app/LayerLens.h"
#include "Quorvel/app/TemplateEdits.h"

namespace quorvel {

TemplateLens::TemplateLens(TemplateEdits &model, const QUuid &templateID) : m_model(&model), m_templateID(templateID)
{ }

std::optional<Template> TemplateLens::read() const
{
    // The QPointer turns null when the model is destroyed, which also makes edit() return false.
    if (!m_model)
        return std::nullopt;
    return m_model->editableTemplate(m_templateID);
}

bool TemplateLens::edit(const std::function<void(Template &)> &change) const
{
    std::optional<Template> edited = read();
    if (!edited)
        return false;
    change(*edited);
    // The change may not re-point the edit at another template.
    edited->id = m_templateID;
    m_model->recordEdit(*edited);
    // True means the template was found, even if the change altered nothing.
    return true;
}

LayerLens TemplateLens::layer(const QUuid &layerID) const
{
    return LayerLens(*this, layerID);
}

} // namespace quorvel
