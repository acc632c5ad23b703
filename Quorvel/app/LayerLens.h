#pragma once

#include "Quorvel/app/TemplateLens.h"

namespace quorvel {

// A view's handle on one layer of a template, by the layer's id, never its
// place: a layer moved up or down between reading and writing is still the
// one written. A write whose layer or template is gone does nothing.
// Copyable, holding ids and a weak model, like TemplateLens.
class LayerLens {
public:
    LayerLens(TemplateEdits &model, const QUuid &templateID, const QUuid &layerID);
    LayerLens(const TemplateLens &templateLens, const QUuid &layerID);

    const QUuid &templateID() const { return m_template.templateID(); }
    const QUuid &layerID() const { return m_layerID; }
    const TemplateLens &templateLens() const { return m_template; }

    // The layer in the editable template; none when it is gone.
    std::optional<Layer> read() const;
    bool exists() const { return read().has_value(); }

    // Changes the layer as it is now and records the template. False (and
    // nothing changes) when the layer or its template is gone.
    bool edit(const std::function<void(Layer &)> &change) const;
    // Puts `layer` in its place (keeping this lens's id).
    bool write(const Layer &layer) const;

private:
    TemplateLens m_template;
    QUuid m_layerID;
};

} // namespace quorvel
