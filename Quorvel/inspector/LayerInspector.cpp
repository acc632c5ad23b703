/*
 * Shows one layer's sections and carries the fade sliders' edits back to that layer. Edits go out
 * through a field lens, while refresh() reads the layer again and puts its values into the
 * controls. The variant index of the layer's content is remembered, so the content part is rebuilt
 * when the kind changes and merely refreshed otherwise. The constructor ends with refresh(), which
 * thereby also builds the first content part.
 */
#include "Quorvel/inspector/LayerInspector.h"

#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/ContentInspectors.h"
#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorMetrics.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/LayerSection.h"
#include "Quorvel/inspector/ShadowSection.h"

#include <QBoxLayout>

namespace quorvel {

LayerInspector::LayerInspector(TemplateEdits &model, const LayerLens &layer, QWidget *parent)
    : InspectorPart(parent),
      m_model(model),
      m_layer(layer),
      m_contentSlot(new QVBoxLayout),
      m_layerSection(new LayerSection(layer)),
      m_fadeSection(new InspectorSection(QStringLiteral("Fade In"))),
      m_fadeDuration(new SliderRow({QStringLiteral("Duration"), 0, 5, 0.1, QStringLiteral("s"), 1,
                                    QStringLiteral("How long the layer takes to fade in when the template goes live. "
                                                   "0 = appears instantly.")})),
      m_fadeDelay(new SliderRow({QStringLiteral("Delay"), 0, 10, 0.1, QStringLiteral("s"), 1,
                                 QStringLiteral("Wait this long before the fade starts \u2013 stagger layers so they "
                                                "build in one by one")})),
      m_shadowSection(new ShadowSection(layer))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(InspectorMetrics::sectionSpacing);
    column->addWidget(m_layerSection);
    column->addWidget(m_fadeSection);
    m_contentSlot->setContentsMargins(0, 0, 0, 0);
    // A slot of its own keeps a rebuilt content part above the shadow section; added to the column
    // directly, it would land below it.
    column->addLayout(m_contentSlot);
    column->addWidget(m_shadowSection);

    InspectorKit::clickFocus(m_fadeDuration);
    InspectorKit::clickFocus(m_fadeDelay);
    m_fadeSection->addRow(m_fadeDuration);
    m_fadeSection->addRow(m_fadeDelay);
    m_fadeSection->setFooter(QStringLiteral("Plays when the template goes live. Use Play Fades to preview."));
    // The handlers each keep a copy of this lens, so nothing they use ends with the constructor.
    const FieldLens<Layer> lens = layerField(m_layer);
    connect(m_fadeDuration, &SliderRow::valueEdited, this,
            [lens](double seconds) { lens.edit([seconds](Layer &l) { l.fadeIn = seconds; }); });
    connect(m_fadeDelay, &SliderRow::valueEdited, this,
            [lens](double seconds) { lens.edit([seconds](Layer &l) { l.fadeDelay = seconds; }); });
    refresh();
}

void LayerInspector::rebuildContent(std::size_t contentCase)
{
    // The old kind's inspector may be sending the very signal that changed
    // the kind.
    InspectorKit::retire(m_content);
    m_content = ContentInspectors::make(contentCase, ContentInspectorContext{m_model, m_layer}, this);
    // Recorded even when the kind has no inspector, otherwise each refresh would try to build one
    // again.
    m_contentCase = contentCase;
    if (m_content) {
        m_contentSlot->addWidget(m_content);
        // A rebuild can happen while the inspector is on screen, where a newly added child does
        // not show by itself at once.
        m_content->show();
    }
}

void LayerInspector::refresh()
{
    // Once the layer is gone the controls keep their last values; the owning view takes this
    // inspector away in its own refresh.
    const std::optional<Layer> layer = m_layer.read();
    if (!layer)
        return;
    // m_contentCase is empty at first and so differs from any index, which forces the first build.
    // Later, going from case 0 to case 3 rebuilds, while an edit within case 3 does not.
    if (m_contentCase != layer->content.index())
        rebuildContent(layer->content.index());
    m_layerSection->refresh();
    InspectorKit::showValue(m_fadeDuration, layer->fadeIn);
    InspectorKit::showValue(m_fadeDelay, layer->fadeDelay);
    if (m_content)
        m_content->refresh();
    m_shadowSection->refresh();
}

} // namespace quorvel
