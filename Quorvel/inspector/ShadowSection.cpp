/*
 * Shows one layer's ShadowStyle as a column of controls and writes their changes back through a
 * lens. The constructor adds the rows in display order, connects each control to an edit of a
 * single member, and ends with refresh(). Data goes the other way in refresh(), which reads the
 * whole style once and hands it to the controls. No handler here touches another control, so row
 * visibility follows the style that refresh() reads and not the click itself.
 */
#include "Quorvel/inspector/ShadowSection.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/ColourWell.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/InspectorToggle.h"

#include <QBoxLayout>

namespace quorvel {

ShadowSection::ShadowSection(const LayerLens &layer, QWidget *parent)
    : InspectorPart(parent),
      m_shadow(layerField(layer).member(&Layer::shadow)),
      m_section(new InspectorSection(QStringLiteral("Shadow"), this)),
      m_toggle(new InspectorToggle(QStringLiteral("Drop shadow"),
                                   QStringLiteral("Adds a soft shadow behind the layer to help it stand out from the "
                                                  "video"))),
      m_colour(new ColourWell(true)),
      m_blur(new SliderRow({QStringLiteral("Blur"), 0, 60, 1, QString(), 0,
                            QStringLiteral("How soft the shadow is. 0 is a hard-edged shadow.")})),
      m_offsetX(new SliderRow({QStringLiteral("Offset X"), -40, 40, 1, QString(), 0,
                               QStringLiteral("Moves the shadow left (negative) or right (positive)")})),
      m_offsetY(new SliderRow({QStringLiteral("Offset Y"), -40, 40, 1, QString(), 0,
                               QStringLiteral("Moves the shadow up (negative) or down (positive)")}))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);

    m_colour->setAccessibleName(QStringLiteral("Colour"));
    m_colourRow = InspectorKit::labelled(QStringLiteral("Colour"), m_colour,
                                         QStringLiteral("Shadow colour and strength (use the opacity slider in the "
                                                        "colour picker)"));
    m_section->addRow(m_toggle);
    m_section->addRow(m_colourRow);
    for (SliderRow *row : {m_blur, m_offsetX, m_offsetY}) {
        InspectorKit::clickFocus(row);
        m_section->addRow(row);
    }
    m_section->setFooter(QStringLiteral("A shadow or glow makes text readable over busy backgrounds."));

    // The handlers capture a copy of the lens, so they reach the shadow without going through a
    // member of the section.
    const FieldLens<ShadowStyle> shadow = m_shadow;
    connect(m_toggle, &InspectorToggle::clicked, this,
            [shadow](bool on) { shadow.edit([on](ShadowStyle &s) { s.enabled = on; }); });
    // The inner lambda holds the colour by reference, so it counts on edit() running it before the
    // signal handler returns.
    connect(m_colour, &ColourWell::colorPicked, this, [shadow](const QColor &colour) {
        shadow.edit([&colour](ShadowStyle &s) { s.color = RGBA::fromColor(colour); });
    });
    connect(m_blur, &SliderRow::valueEdited, this,
            [shadow](double v) { shadow.edit([v](ShadowStyle &s) { s.radius = v; }); });
    connect(m_offsetX, &SliderRow::valueEdited, this,
            [shadow](double v) { shadow.edit([v](ShadowStyle &s) { s.offsetX = v; }); });
    connect(m_offsetY, &SliderRow::valueEdited, this,
            [shadow](double v) { shadow.edit([v](ShadowStyle &s) { s.offsetY = v; }); });
    // Has to come after m_colourRow is assigned above: refresh() calls setVisible on it, and the
    // initialiser list leaves it unset.
    refresh();
}

void ShadowSection::refresh()
{
    const std::optional<ShadowStyle> shadow = m_shadow.read();
    // With no shadow to read, the controls keep what they last showed.
    if (!shadow)
        return;
    InspectorKit::showChecked(m_toggle, shadow->enabled);
    // The casts give the braced list one element type; a mix of AdaptiveRow and SliderRow pointers
    // would not compile in a range-for.
    for (QWidget *row : {static_cast<QWidget *>(m_colourRow), static_cast<QWidget *>(m_blur),
                         static_cast<QWidget *>(m_offsetX), static_cast<QWidget *>(m_offsetY)})
        row->setVisible(shadow->enabled);
    // Values are set even while the rows are hidden: with enabled false and radius 12, the blur
    // row is hidden but still receives 12.
    m_colour->setColor(shadow->color.qColor());
    InspectorKit::showValue(m_blur, shadow->radius);
    InspectorKit::showValue(m_offsetX, shadow->offsetX);
    InspectorKit::showValue(m_offsetY, shadow->offsetY);
}

} // namespace quorvel
