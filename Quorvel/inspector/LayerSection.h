#pragma once

#include "Quorvel/inspector/FieldLens.h"
#include "Quorvel/inspector/InspectorPart.h"
#include "Quorvel/inspector/LayerInspectorRules.h"

class QLineEdit;

namespace quorvel {

class AdaptiveRow;
class IconButton;
class InspectorSection;
class InspectorToggle;
class NumberField;
class SliderRow;

// The selected layer's own section, "Layer · <kind>": name, position and
// size in design-canvas units, rotation (not for a ticker), opacity in
// whole percent, hidden, and the seven alignment buttons.
class LayerSection : public InspectorPart {
    Q_OBJECT
public:
    LayerSection(const LayerLens &layer, QWidget *parent = nullptr);

    void refresh() override;

    InspectorSection *section() const { return m_section; }
    QLineEdit *nameField() const { return m_name; }
    NumberField *xField() const { return m_x; }
    NumberField *yField() const { return m_y; }
    NumberField *widthField() const { return m_width; }
    NumberField *heightField() const { return m_height; }
    SliderRow *rotation() const { return m_rotation; }
    SliderRow *opacity() const { return m_opacity; }
    InspectorToggle *hidden() const { return m_hidden; }
    IconButton *alignButton(LayerInspectorRules::Align align) const;

private:
    QWidget *makeAlignButtons();

    FieldLens<Layer> m_layer;
    InspectorSection *m_section;
    QLineEdit *m_name;
    NumberField *m_x;
    NumberField *m_y;
    NumberField *m_width;
    NumberField *m_height;
    SliderRow *m_rotation;
    SliderRow *m_opacity;
    InspectorToggle *m_hidden;
    QList<IconButton *> m_alignButtons;
};

} // namespace quorvel
