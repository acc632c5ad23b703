/*
 * Presents one template of the model as a binding: reads and writes go through the lens, and
 * changes in the model come back as valueChanged.
 */
#include "Quorvel/editor/ModelTemplateBinding.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"

namespace quorvel {

ModelTemplateBinding::ModelTemplateBinding(TemplateEdits &model, const QUuid &templateID, QObject *parent)
    : TemplateBinding(parent), m_lens(model, templateID)
{
    // Neither signal is filtered by template here, so valueChanged can also fire when another
    // template changed; listeners read value() again.
    connect(&model, &TemplateEdits::draftsChanged, this, &TemplateBinding::valueChanged);
    connect(&model.list(), &TemplateList::templatesChanged, this, &TemplateBinding::valueChanged);
}

Template ModelTemplateBinding::emptyTemplate()
{
    Template empty;
    empty.transitionDuration = 0.4;
    return empty;
}

Template ModelTemplateBinding::value() const
{
    return m_lens.read().value_or(emptyTemplate());
}

void ModelTemplateBinding::setValue(const Template &tpl)
{
    // Only this binding's template.
    if (tpl.id != m_lens.templateID())
        return;
    m_lens.edit([&tpl](Template &edited) { edited = tpl; });
}

} // namespace quorvel
