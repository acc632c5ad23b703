#pragma once

#include "Quorvel/app/LayerLens.h"
#include "Quorvel/inspector/InspectorPart.h"

class QVBoxLayout;

namespace quorvel {

class TemplateEdits;
class InspectorSection;
class LayerSection;
class ShadowSection;
class SliderRow;

// The sections of the selected layer, bound to it by its id (never by its
// place in the list, so a write that comes late still reaches this layer,
// and does nothing once it is gone): the layer's own section, "Fade In",
// the sections of its content kind's inspector, and "Shadow". The panel
// makes a new one for every layer selected.
class LayerInspector : public InspectorPart {
    Q_OBJECT
public:
    LayerInspector(TemplateEdits &model, const LayerLens &layer, QWidget *parent = nullptr);

    const QUuid &layerID() const { return m_layer.layerID(); }
    void refresh() override;

    LayerSection *layerSection() const { return m_layerSection; }
    InspectorSection *fadeSection() const { return m_fadeSection; }
    SliderRow *fadeDuration() const { return m_fadeDuration; }
    SliderRow *fadeDelay() const { return m_fadeDelay; }
    // The content kind's inspector; none for a kind without one.
    InspectorPart *contentInspector() const { return m_content; }
    ShadowSection *shadowSection() const { return m_shadowSection; }

private:
    void rebuildContent(std::size_t contentCase);

    TemplateEdits &m_model;
    LayerLens m_layer;
    QVBoxLayout *m_contentSlot;
    LayerSection *m_layerSection;
    InspectorSection *m_fadeSection;
    SliderRow *m_fadeDuration;
    SliderRow *m_fadeDelay;
    InspectorPart *m_content = nullptr;
    std::optional<std::size_t> m_contentCase;
    ShadowSection *m_shadowSection;
};

} // namespace quorvel
