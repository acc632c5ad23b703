/*
 * Shows one layer's values in controls and writes the user's changes back through lenses. The
 * constructor lays out the rows, connects each control's edit signal to a write through a copied
 * lens, and finishes with refresh(), which carries values the other way: it reads the layer and
 * fills the controls. The edit slots write to the layer and don't call refresh() themselves. The
 * alignment buttons work on the same frame as the four number fields, but replace it as a whole.
 */
#include "Quorvel/inspector/LayerSection.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/controls/NumberField.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/InspectorToggle.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace quorvel {

namespace {

// Used both between the buttons of a row and between the two rows.
constexpr int alignSpacing = 2;
// The empty place that keeps the second row of alignment buttons as wide as
// the first.
constexpr int alignGap = 28;

// Adding the fields to a layout already installed on the holder makes the holder their parent, so
// they are deleted with it. The holder itself has no parent yet; the caller passes it on at once.
QWidget *pair(NumberField *first, NumberField *second)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(first, 0, Qt::AlignVCenter);
    layout->addWidget(second, 0, Qt::AlignVCenter);
    return holder;
}

} // namespace

// m_layer is set before the body runs because makeAlignButtons() and the connections copy their
// lenses from it. The section starts without a header, since that depends on the layer's content
// and is set by refresh().
LayerSection::LayerSection(const LayerLens &layer, QWidget *parent)
    : InspectorPart(parent),
      m_layer(layerField(layer)),
      m_section(new InspectorSection({}, this)),
      m_name(new QLineEdit),
      m_x(new NumberField(QStringLiteral("X"), QStringLiteral("Distance from the left edge, in pixels"))),
      m_y(new NumberField(QStringLiteral("Y"), QStringLiteral("Distance from the top edge, in pixels"))),
      m_width(new NumberField(QStringLiteral("W"), QStringLiteral("Width on the 1920 \u00D7 1080 design canvas"))),
      m_height(new NumberField(QStringLiteral("H"), QStringLiteral("Height on the 1920 \u00D7 1080 design canvas"))),
      m_rotation(new SliderRow({QStringLiteral("Rotation"), -180, 180, 1, QStringLiteral("\u00B0"), 0,
                                QStringLiteral("Turns the layer clockwise around its centre")})),
      m_opacity(new SliderRow({QStringLiteral("Opacity"), 0, 100, 1, QStringLiteral("%"), 0,
                               QStringLiteral("How see-through the whole layer is. 100% is fully solid.")})),
      m_hidden(new InspectorToggle(QStringLiteral("Hidden"), QStringLiteral("Hide the layer without deleting it")))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);

    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_name->setMinimumWidth(60);
    m_section->addRow(InspectorKit::labelled(QStringLiteral("Name"), m_name,
                                             QStringLiteral("Layer name \u2013 only used in this list")));
    m_section->addRow(InspectorKit::labelled(QStringLiteral("Position"), pair(m_x, m_y)));
    m_section->addRow(InspectorKit::labelled(QStringLiteral("Size"), pair(m_width, m_height)));
    InspectorKit::clickFocus(m_rotation);
    m_section->addRow(m_rotation);
    InspectorKit::clickFocus(m_opacity);
    m_section->addRow(m_opacity);
    m_section->addRow(m_hidden);
    m_section->addRow(InspectorKit::labelled(QStringLiteral("Align"), makeAlignButtons(),
                                             QStringLiteral("Line the layer up with the edges or centre of the camera "
                                                            "frame")));
    m_section->setFooter(
        QStringLiteral("Position and size are on a 1920 \u00D7 1080 design canvas, scaled to the camera's output."));

    const FieldLens<Layer> lens = m_layer;
    // textEdited, unlike textChanged, is not emitted by setText(), so only the user's typing is
    // written to the layer, on each change of the text.
    connect(m_name, &QLineEdit::textEdited, this,
            [lens](const QString &text) { lens.edit([&text](Layer &l) { l.name = text; }); });
    // Slots hold the lens, not the section: a field that commits while the
    // section goes still writes its own layer.
    const FieldLens<LayerFrame> frame = m_layer.member(&Layer::frame);
    // Each number field sets a single member inside the edit: entering 50 in X makes f.x 50 and
    // leaves y, width and height as the callback received them.
    connect(m_x, &NumberField::valueEdited, this, [frame](double v) { frame.edit([v](LayerFrame &f) { f.x = v; }); });
    connect(m_y, &NumberField::valueEdited, this, [frame](double v) { frame.edit([v](LayerFrame &f) { f.y = v; }); });
    connect(m_width, &NumberField::valueEdited, this,
            [frame](double v) { frame.edit([v](LayerFrame &f) { f.width = v; }); });
    connect(m_height, &NumberField::valueEdited, this,
            [frame](double v) { frame.edit([v](LayerFrame &f) { f.height = v; }); });
    connect(m_rotation, &SliderRow::valueEdited, this,
            [lens](double degrees) { lens.edit([degrees](Layer &l) { l.rotation = degrees; }); });
    // The slider works in percent, so the value is converted on its way in here and on its way out
    // in refresh(). The two conversions must stay each other's inverse, or the slider would show
    // another number than the one chosen.
    connect(m_opacity, &SliderRow::valueEdited, this, [lens](double percent) {
        lens.edit([percent](Layer &l) { l.opacity = LayerInspectorRules::opacityFromPercent(percent); });
    });
    connect(m_hidden, &InspectorToggle::clicked, this,
            [lens](bool hidden) { lens.edit([hidden](Layer &l) { l.isHidden = hidden; }); });
    // Comes last, as the controls have been given no values from the layer so far.
    refresh();
}

// The two lists in LayerInspectorRules decide which buttons exist and their order from left to
// right. Call this once only: every call appends to m_alignButtons, and after a second one
// alignButton() would still return the buttons of the first.
QWidget *LayerSection::makeAlignButtons()
{
    using Align = LayerInspectorRules::Align;
    auto *grid = new QWidget;
    auto *rows = new QVBoxLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(alignSpacing);
    const auto addButton = [this](QHBoxLayout *row, Align align) {
        auto *button = new IconButton(LayerInspectorRules::alignSymbol(align), LayerInspectorRules::alignHelp(align));
        InspectorKit::clickFocus(button);
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_alignButtons.append(button);
        // The slot keeps its own copies of the lens and of align, because addButton and its
        // arguments are gone when a click arrives. The new frame is worked out from the one handed
        // to the edit, so earlier moves and resizes count.
        connect(button, &IconButton::clicked, this, [frame = m_layer.member(&Layer::frame), align] {
            frame.edit([align](LayerFrame &f) { f = LayerInspectorRules::aligned(f, align); });
        });
    };
    auto *first = new QHBoxLayout;
    first->setSpacing(alignSpacing);
    for (Align align : LayerInspectorRules::firstAlignRow)
        addButton(first, align);
    auto *second = new QHBoxLayout;
    second->setSpacing(alignSpacing);
    for (Align align : LayerInspectorRules::secondAlignRow)
        addButton(second, align);
    // The gap follows the last button. As both rows are aligned right, it holds this row's buttons
    // away from the right edge.
    second->addSpacing(alignGap);
    rows->addLayout(first);
    rows->addLayout(second);
    // A layout's alignment can be set only once it has been added to its parent layout, so these
    // two calls must follow addLayout().
    rows->setAlignment(first, Qt::AlignRight);
    rows->setAlignment(second, Qt::AlignRight);
    return grid;
}

// The list doesn't record which alignment a button stands for, so the button is recognised by its
// symbol. This needs a different symbol for each alignment; with a shared one the first button
// would be returned. Null when no button matches.
IconButton *LayerSection::alignButton(LayerInspectorRules::Align align) const
{
    for (IconButton *button : m_alignButtons)
        if (button->symbol() == LayerInspectorRules::alignSymbol(align))
            return button;
    return nullptr;
}

void LayerSection::refresh()
{
    // One read serves all the controls, so they show the same state of the layer.
    const std::optional<Layer> layer = m_layer.read();
    // Without a layer the controls keep what they showed last.
    if (!layer)
        return;
    m_section->setHeader(LayerInspectorRules::layerHeader(layer->content));
    InspectorKit::showText(m_name, layer->name);
    InspectorKit::showValue(m_x, layer->frame.x);
    InspectorKit::showValue(m_y, layer->frame.y);
    InspectorKit::showValue(m_width, layer->frame.width);
    InspectorKit::showValue(m_height, layer->frame.height);
    // A hidden rotation row still gets its value below, so it is right when a change of content
    // shows it again.
    m_rotation->setVisible(LayerInspectorRules::showsRotation(layer->content));
    InspectorKit::showValue(m_rotation, layer->rotation);
    InspectorKit::showValue(m_opacity, LayerInspectorRules::opacityPercent(layer->opacity));
    InspectorKit::showChecked(m_hidden, layer->isHidden);
}

} // namespace quorvel
