/*
 * Stacks a fill editor, a radius slider and a stroke editor over one BoxStyle lens. The fill and
 * stroke editors each get a lens on their own member, while the slider's edits are written here.
 * refresh() passes the call on to both editors, and leaves the rows as they are when the box
 * cannot be read.
 */
#include "Quorvel/inspector/BoxStyleEditor.h"

#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/FillEditor.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorRows.h"
#include "Quorvel/inspector/StrokeEditor.h"
#include "Quorvel/inspector/StyleEditorRules.h"

#include <QBoxLayout>

namespace quorvel {

BoxStyleEditor::BoxStyleEditor(FieldLens<BoxStyle> box, QWidget *parent)
    : InspectorPart(parent),
      m_box(std::move(box)),
      m_rows(new InspectorRows(this)),
      m_fill(new FillEditor(QStringLiteral("Background"), m_box.member(&BoxStyle::fill), true)),
      m_cornerRadius(new SliderRow({QStringLiteral("Corner radius"), 0, 200, 1, QString(), 0,
                                    QStringLiteral("How rounded the background box's corners are")})),
      m_border(new StrokeEditor(QStringLiteral("Border"), m_box.member(&BoxStyle::stroke)))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rows);
    m_rows->setCard(false);

    InspectorKit::clickFocus(m_cornerRadius);
    m_rows->addRows(m_fill);
    m_rows->addRow(m_cornerRadius);
    m_rows->addRows(m_border);

    const FieldLens<BoxStyle> lens = m_box;
    // Changes only the radius inside the edit, leaving the fill and stroke as stored.
    connect(m_cornerRadius, &SliderRow::valueEdited, this,
            [lens](double radius) { lens.edit([radius](BoxStyle &value) { value.cornerRadius = radius; }); });
    refresh();
}

void BoxStyleEditor::refresh()
{
    const std::optional<BoxStyle> box = m_box.read();
    if (!box)
        return;
    m_fill->refresh();
    // Visibility follows the whole box, not the radius. The value is set even while the row is
    // hidden, so it reappears showing the stored radius.
    m_cornerRadius->setVisible(StyleEditorRules::showsBoxCornerRadius(*box));
    InspectorKit::showValue(m_cornerRadius, box->cornerRadius);
    m_border->refresh();
}

} // namespace quorvel
