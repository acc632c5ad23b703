/*
 * Edits a ShapeContent in three stacked sections. The type picker and the corner radius are
 * handled here, while the fill and the outline go to nested editors that hold lenses on members of
 * the same content. User input becomes a lens edit of one member, and refresh() reads the content
 * back, updates its own two controls and then has both nested editors refresh themselves. The
 * picker works by position, so its entries and the index lookups must share the order of
 * StyleEditorRules::shapeTypes().
 */
#include "Quorvel/inspector/ShapeInspector.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/FillEditor.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorMetrics.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/StrokeEditor.h"
#include "Quorvel/inspector/StyleEditorRules.h"

#include <QBoxLayout>
#include <QComboBox>

namespace quorvel {

// The parameter is moved from at once, so the nested editors take their member lenses from
// m_content. This relies on m_content being declared before m_fill and m_outline, as members are
// initialised in declaration order.
ShapeInspector::ShapeInspector(FieldLens<ShapeContent> content, QWidget *parent)
    : InspectorPart(parent),
      m_content(std::move(content)),
      m_shapeSection(new InspectorSection(QStringLiteral("Shape"))),
      m_fillSection(new InspectorSection(QStringLiteral("Fill"))),
      m_outlineSection(new InspectorSection(QStringLiteral("Outline"))),
      m_type(new QComboBox),
      m_cornerRadius(new SliderRow(
          {QStringLiteral("Corner radius"), 0, 300, 1, QString(), 0, QStringLiteral("How rounded the corners are")})),
      m_fill(new FillEditor(QStringLiteral("Fill"), m_content.member(&ShapeContent::fill), true)),
      m_outline(new StrokeEditor(QStringLiteral("Outline"), m_content.member(&ShapeContent::stroke)))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(InspectorMetrics::sectionSpacing);
    layout->addWidget(m_shapeSection);
    layout->addWidget(m_fillSection);
    layout->addWidget(m_outlineSection);

    for (ShapeType shape : StyleEditorRules::shapeTypes())
        m_type->addItem(shapeName(shape));
    m_type->setAccessibleName(QStringLiteral("Type"));
    InspectorKit::clickFocus(m_type);
    m_typeRow = InspectorKit::labelled(QStringLiteral("Type"), m_type,
                                       QStringLiteral("The shape drawn inside the layer's box"));
    m_shapeSection->addRow(m_typeRow);
    InspectorKit::clickFocus(m_cornerRadius);
    m_shapeSection->addRow(m_cornerRadius);
    m_shapeSection->setFooter(QStringLiteral("Shapes make bars, badges, frames and backgrounds for text."));

    m_fillSection->addRows(m_fill);
    m_fillSection->setFooter(QStringLiteral("Gradients with a transparent end make soft fades."));

    m_outlineSection->addRows(m_outline);

    const FieldLens<ShapeContent> lens = m_content;
    // QComboBox emits activated for a user's choice only, so the index set by refresh() is not
    // written back as an edit. Index 2, for example, stores ShapeType::capsule.
    connect(m_type, &QComboBox::activated, this, [lens](int index) {
        const QList<ShapeType> shapes = StyleEditorRules::shapeTypes();
        if (index < 0 || index >= shapes.size())
            return;
        const ShapeType shape = shapes[index];
        lens.edit([shape](ShapeContent &value) { value.shape = shape; });
    });
    connect(m_cornerRadius, &SliderRow::valueEdited, this,
            [lens](double radius) { lens.edit([radius](ShapeContent &value) { value.cornerRadius = radius; }); });
    refresh();
}

void ShapeInspector::refresh()
{
    const std::optional<ShapeContent> content = m_content.read();
    // An absent content also skips the nested editors, so all the sections keep their last state
    // together.
    if (!content)
        return;
    InspectorKit::showIndex(m_type, StyleEditorRules::shapeIndex(content->shape));
    // Only the row's visibility depends on the shape; the radius is passed on below in either
    // case, ready for a switch back.
    m_cornerRadius->setVisible(StyleEditorRules::showsShapeCornerRadius(content->shape));
    InspectorKit::showValue(m_cornerRadius, content->cornerRadius);
    m_fill->refresh();
    m_outline->refresh();
}

} // namespace quorvel
