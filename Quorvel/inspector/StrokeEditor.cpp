/*
 * Edits one Stroke through a lens, with a switch row above a colour row and a width row. Each
 * control writes a single member, and refresh() reads the stroke back, sets the switch, decides
 * through StyleEditorRules whether the other two rows show, and updates their values. An editor
 * that embeds this one has to call refresh() when the stroke may have changed, as nothing here
 * watches the model.
 */
#include "Quorvel/inspector/StrokeEditor.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/ColourWell.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorRows.h"
#include "Quorvel/inspector/InspectorToggle.h"
#include "Quorvel/inspector/StyleEditorRules.h"

#include <QBoxLayout>

namespace quorvel {

// The title names the switch alone; the colour and width rows keep their fixed labels wherever the
// editor is used.
StrokeEditor::StrokeEditor(const QString &title, FieldLens<Stroke> stroke, QWidget *parent)
    : InspectorPart(parent),
      m_stroke(std::move(stroke)),
      m_rows(new InspectorRows(this)),
      m_toggle(new InspectorToggle(title, QStringLiteral("Draw an outline around the edge"))),
      m_colour(new ColourWell(true)),
      m_width(new SliderRow({QStringLiteral("Outline width"), 0.5, 30, 0.5, QString(), 1,
                             QStringLiteral("Thickness of the outline in pixels")}))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rows);
    m_rows->setCard(false);

    InspectorKit::clickFocus(m_toggle);
    m_colour->setAccessibleName(QStringLiteral("Outline colour"));
    InspectorKit::clickFocus(m_colour);
    m_colourRow
        = InspectorKit::labelled(QStringLiteral("Outline colour"), m_colour, QStringLiteral("Colour of the outline"));
    InspectorKit::clickFocus(m_width);
    m_rows->addRow(m_toggle);
    m_rows->addRow(m_colourRow);
    m_rows->addRow(m_width);

    const FieldLens<Stroke> lens = m_stroke;
    connect(m_toggle, &InspectorToggle::clicked, this,
            [lens](bool on) { lens.edit([on](Stroke &value) { value.enabled = on; }); });
    // The colour is captured by reference for the length of the edit() call, so the edit must not
    // be kept for later.
    connect(m_colour, &ColourWell::colorPicked, this, [lens](const QColor &colour) {
        lens.edit([&colour](Stroke &value) { value.color = RGBA::fromColor(colour); });
    });
    connect(m_width, &SliderRow::valueEdited, this,
            [lens](double width) { lens.edit([width](Stroke &value) { value.width = width; }); });
    // Needs m_colourRow, which is assigned in the body and not in the initialiser list.
    refresh();
}

void StrokeEditor::refresh()
{
    const std::optional<Stroke> stroke = m_stroke.read();
    if (!stroke)
        return;
    InspectorKit::showChecked(m_toggle, stroke->enabled);
    const bool details = StyleEditorRules::showsStrokeDetails(*stroke);
    m_colourRow->setVisible(details);
    m_width->setVisible(details);
    // Also done for hidden rows: a stroke that is off with width 4 still puts 4 in the slider, so
    // the row is right once shown.
    m_colour->setColor(stroke->color.qColor());
    InspectorKit::showValue(m_width, stroke->width);
}

} // namespace quorvel
