#pragma once

#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"

namespace quorvel {

class AdaptiveRow;
class ColourWell;
class InspectorSection;
class InspectorToggle;
class SliderRow;

// The "Shadow" section of the selected layer: the toggle, and while it is
// on the colour (with opacity), blur and offsets. Switching it off keeps
// the stored colour, blur and offsets for the next time.
class ShadowSection : public InspectorPart {
    Q_OBJECT
public:
    ShadowSection(const LayerLens &layer, QWidget *parent = nullptr);

    void refresh() override;

    InspectorSection *section() const { return m_section; }
    InspectorToggle *toggle() const { return m_toggle; }
    AdaptiveRow *colourRow() const { return m_colourRow; }
    ColourWell *colourWell() const { return m_colour; }
    SliderRow *blur() const { return m_blur; }
    SliderRow *offsetX() const { return m_offsetX; }
    SliderRow *offsetY() const { return m_offsetY; }

private:
    FieldLens<ShadowStyle> m_shadow;
    InspectorSection *m_section;
    InspectorToggle *m_toggle;
    ColourWell *m_colour;
    AdaptiveRow *m_colourRow;
    SliderRow *m_blur;
    SliderRow *m_offsetX;
    SliderRow *m_offsetY;
};

} // namespace quorvel
