/*
 * Reaches one layer by searching for its id afresh on each read and edit, so no stored index can
 * go stale. Reading hands out a copy; write() goes through edit(), which makes its change inside
 * the template lens's own edit.
 */
#include "Quorvel/app/LayerLens.h"

namespace quorvel {

namespace {

qsizetype indexOf(const Template &tpl, const QUuid &layerID)
{
    for (qsizetype i = 0; i < tpl.layers.size(); ++i)
        if (tpl.layers[i].id == layerID)
            return i;
    return -1;
}

} // namespace

LayerLens::LayerLens(TemplateEdits &model, const QUuid &templateID, const QUuid &layerID)
    : m_template(model, templateID), m_layerID(layerID)
{ }

LayerLens::LayerLens(const TemplateLens &templateLens, const QUuid &layerID)
    : m_template(templateLens), m_layerID(layerID)
{ }

std::optional<Layer> LayerLens::read() const
{
    const std::optional<Template> tpl = m_template.read();
    if (!tpl)
        return std::nullopt;
    const qsizetype index = indexOf(*tpl, m_layerID);
    if (index < 0)
        return std::nullopt;
    return tpl->layers[index];
}

bool LayerLens::edit(const std::function<void(Layer &)> &change) const
{
    // Stays false when the layer is missing, and also when the template lens never runs the
    // function.
    bool found = false;
    m_template.edit([&](Template &tpl) {
        // Looked up in the template as it is now, not where it was read.
        const qsizetype index = indexOf(tpl, m_layerID);
        if (index < 0)
            return;
        found = true;
        Layer &layer = tpl.layers[index];
        change(layer);
        // `change` may replace the whole layer, as write() does. Writing a layer with id B through
        // a lens for A takes B's content but keeps id A, so the lens still finds it.
        layer.id = m_layerID;
    });
    return found;
}

bool LayerLens::write(const Layer &layer) const
{
    return edit([&layer](Layer &current) { current = layer; });
}

} // namespace quorvel
