/*
 * Builds the rows that edit one webcam layer's content and keeps them in step with it. A user's
 * change goes out through the content lens as an edit of one field, and refresh() reads the whole
 * content back and sets the controls from it. The constructor makes and wires every row before it
 * calls refresh(), which uses them all without null checks.
 */
#include "Quorvel/inspector/CameraInspector.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/CameraInspectorRules.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/MediaInspectorRules.h"
#include "Quorvel/inspector/StrokeEditor.h"

#include <QBoxLayout>
#include <QComboBox>

namespace quorvel {

// The parameter is moved from, so the border editor's lens is taken from m_content, which is
// declared first and therefore already set.
CameraInspector::CameraInspector(FieldLens<CameraContent> content, QWidget *parent)
    : InspectorPart(parent),
      m_content(std::move(content)),
      m_section(new InspectorSection(CameraInspectorRules::header, this)),
      m_shape(new QComboBox),
      m_cornerRadius(new SliderRow(
          {CameraInspectorRules::cornerRadiusTitle, 0, 300, 1, QString(), 0, CameraInspectorRules::cornerRadiusHelp})),
      m_fit(new QComboBox),
      m_border(new StrokeEditor(CameraInspectorRules::borderTitle, m_content.member(&CameraContent::border)))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);

    // Rows go in by the order of the rules' array, so a row number is also an index into it. The
    // handler below and shapeRow() both rely on that match.
    for (ShapeType shape : CameraInspectorRules::shapes)
        m_shape->addItem(shapeName(shape));
    m_shape->setAccessibleName(CameraInspectorRules::shapeLabel);
    InspectorKit::clickFocus(m_shape);
    m_shapeRow = InspectorKit::labelled(CameraInspectorRules::shapeLabel, m_shape, CameraInspectorRules::shapeHelp);
    m_section->addRow(m_shapeRow);

    InspectorKit::clickFocus(m_cornerRadius);
    m_section->addRow(m_cornerRadius);

    for (ImageFit fit : CameraInspectorRules::fits)
        m_fit->addItem(MediaInspectorRules::fitTitle(fit));
    m_fit->setAccessibleName(CameraInspectorRules::fitLabel);
    InspectorKit::clickFocus(m_fit);
    m_section->addRow(InspectorKit::labelled(CameraInspectorRules::fitLabel, m_fit, CameraInspectorRules::fitHelp));
    m_section->addRows(m_border);
    m_section->setFooter(CameraInspectorRules::footer);

    const FieldLens<CameraContent> lens = m_content;
    // The activated signal comes from a user's choice and not from setCurrentIndex(), so a value
    // set by code starts no edit. The range check guards the array index: with four shapes, rows 0
    // to 3 pass and -1 does not.
    connect(m_shape, &QComboBox::activated, this, [lens](int row) {
        if (row >= 0 && row < int(CameraInspectorRules::shapes.size()))
            lens.edit([shape = CameraInspectorRules::shapes[row]](CameraContent &c) { c.shape = shape; });
    });
    connect(m_cornerRadius, &SliderRow::valueEdited, this,
            [lens](double radius) { lens.edit([radius](CameraContent &c) { c.cornerRadius = radius; }); });
    connect(m_fit, &QComboBox::activated, this, [lens](int row) {
        if (row >= 0 && row < int(CameraInspectorRules::fits.size()))
            lens.edit([fit = CameraInspectorRules::fits[row]](CameraContent &c) { c.fit = fit; });
    });
    refresh();
}

void CameraInspector::refresh()
{
    // Without content to read, the controls keep what they last showed.
    const std::optional<CameraContent> content = m_content.read();
    if (!content)
        return;
    InspectorKit::showIndex(m_shape, CameraInspectorRules::shapeRow(content->shape));
    // Hiding the row leaves the stored radius alone, and a shape edit writes just the shape. A
    // radius of 40 is thus still there after a change to an ellipse and back.
    m_cornerRadius->setVisible(CameraInspectorRules::showsCornerRadius(content->shape));
    InspectorKit::showValue(m_cornerRadius, content->cornerRadius);
    InspectorKit::showIndex(m_fit, CameraInspectorRules::fitRow(content->fit));
    m_border->refresh();
}

} // namespace quorvel
