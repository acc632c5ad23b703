#pragma once

#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"

namespace quorvel {

class AdaptiveRow;
class ColourWell;
class InspectorRows;
class InspectorToggle;
class SliderRow;

// Edits an outline: its switch, titled as the place wants ("Outline",
// "Text outline", "Border"), and while it is on its colour and width. The
// colour and width stay stored while it is off. Its rows join the section
// that adds it (InspectorSection::addRows).
class StrokeEditor : public InspectorPart {
    Q_OBJECT
public:
    StrokeEditor(const QString &title, FieldLens<Stroke> stroke, QWidget *parent = nullptr);

    void refresh() override;

    InspectorRows *rows() const { return m_rows; }
    InspectorToggle *toggle() const { return m_toggle; }
    AdaptiveRow *colourRow() const { return m_colourRow; }
    ColourWell *colourWell() const { return m_colour; }
    SliderRow *widthRow() const { return m_width; }

private:
    FieldLens<Stroke> m_stroke;
    InspectorRows *m_rows;
    InspectorToggle *m_toggle;
    ColourWell *m_colour;
    AdaptiveRow *m_colourRow;
    SliderRow *m_width;
};

} // namespace quorvel
