/*
 * Two views onto the application model that hold ids and no copy of the data. Each read asks the
 * model again, and each accepted write ends in recordEdit with a whole template. Both pass the
 * model's draft and template signals on as valueChanged.
 */
#include "Quorvel/controls/TemplateLens.h"

#include "Quorvel/app/AppModel.h"

namespace quorvel {

TemplateLens::TemplateLens(AppModel &model, const QUuid &templateID, QObject *parent)
    : TemplateBinding(parent), m_model(model), m_templateID(templateID)
{
    // Passed on without checking the id, so a listener must read the value again to learn whether
    // it differs.
    connect(&m_model, &AppModel::draftsChanged, this, &TemplateBinding::valueChanged);
    connect(&m_model, &AppModel::templatesChanged, this, &TemplateBinding::valueChanged);
}

Template TemplateLens::emptyTemplate()
{
    Template empty;
    empty.transitionDuration = 0.4;
    return empty;
}

Template TemplateLens::value() const
{
    return m_model.editableTemplate(m_templateID).value_or(emptyTemplate());
}

void TemplateLens::setValue(const Template &tpl)
{
    // Only this lens's template, and only while it still exists.
    if (tpl.id != m_templateID || !m_model.editableTemplate(m_templateID))
        return;
    m_model.recordEdit(tpl);
}

LayerLens::LayerLens(AppModel &model, const QUuid &templateID, const QUuid &layerID, QObject *parent)
    : QObject(parent), m_model(model), m_templateID(templateID), m_layerID(layerID)
{
    connect(&m_model, &AppModel::draftsChanged, this, &LayerLens::valueChanged);
    connect(&m_model, &AppModel::templatesChanged, this, &LayerLens::valueChanged);
}

std::optional<Layer> LayerLens::value() const
{
    const std::optional<Template> tpl = m_model.editableTemplate(m_templateID);
    if (!tpl)
        return std::nullopt;
    for (const Layer &layer : tpl->layers) {
        if (layer.id == m_layerID)
            return layer;
    }
    return std::nullopt;
}

void LayerLens::setValue(const Layer &layer)
{
    std::optional<Template> tpl = m_model.editableTemplate(m_templateID);
    if (!tpl || layer.id != m_layerID)
        return;
    // The layer is replaced in a template just fetched from the model, so changes made to other
    // layers since the caller read its own are kept.
    for (Layer &existing : tpl->layers) {
        if (existing.id == m_layerID) {
            existing = layer;
            m_model.recordEdit(*tpl);
            return;
        }
    }
}

} // namespace quorvel
