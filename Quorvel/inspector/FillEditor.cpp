/*
 * Builds the rows that edit one fill and turns each user action into one edit through the fill's
 * lens. Values reach the controls through refresh(), which reads the lens once and fills them in;
 * changes go back through m_fill or a copy of it, without setting other controls directly. The
 * constructor adds the fixed rows in display order and ends with a first refresh(). The stop rows
 * are the exception: showStops() makes them to match the fill's stop ids and puts them before the
 * button row, which must therefore stay last.
 */
#include "Quorvel/inspector/FillEditor.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/FitContainer.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/GlassMenuButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/ColourWell.h"
#include "Quorvel/inspector/FillOps.h"
#include "Quorvel/inspector/FillStopRow.h"
#include "Quorvel/inspector/GradientPreview.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorRows.h"
#include "Quorvel/inspector/SegmentedControl.h"
#include "Quorvel/inspector/StyleEditorRules.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QMenu>

namespace quorvel {

namespace {

const QString kindHelp
    = QStringLiteral("None = transparent · Solid = one colour · Linear = a gradient in one direction "
                     "· Radial = a gradient out from the centre");

// Keeps stored order and duplicates, so comparing two of these lists notices a stop added,
// removed, moved or given a new id, but not a new colour or location.
QList<QUuid> idsOf(const Fill &fill)
{
    QList<QUuid> ids;
    for (const GradientStop &stop : fill.stops)
        ids.append(stop.id);
    return ids;
}

} // namespace

// The fixed rows are all built here whatever the fill's kind; refresh() only shows or hides them
// afterwards.
FillEditor::FillEditor(const QString &title, FieldLens<Fill> fill, bool allowNone, QWidget *parent)
    : InspectorPart(parent),
      m_title(title),
      m_fill(std::move(fill)),
      m_allowNone(allowNone),
      m_rows(new InspectorRows(this)),
      m_kindPicker(new FitContainer),
      m_colour(new ColourWell(true)),
      m_preview(new GradientPreview),
      m_angle(new SliderRow({QStringLiteral("Angle"), 0, 360, 1, QStringLiteral("°"), 0,
                             QStringLiteral("Direction of the gradient: 0° runs left → right, 90° top → bottom")}))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rows);
    m_rows->setCard(false);

    // The kind: segments where they fit beside the title, else a pop-up.
    QStringList kinds;
    // The place in this list is the index both pickers report. pickKind() maps it back through the
    // same list, so both must use the same allowNone.
    for (FillKind kind : StyleEditorRules::fillKinds(allowNone))
        kinds << StyleEditorRules::fillKindTitle(kind);
    m_kindSegments = new SegmentedControl(kinds);
    m_kindSegments->setAccessibleName(title);
    m_kindPopUp = new QComboBox;
    m_kindPopUp->addItems(kinds);
    m_kindPopUp->setAccessibleName(title);
    InspectorKit::clickFocus(m_kindPopUp);
    // Both forms are filled, connected and refreshed alike, since either may be the one on screen.
    m_kindPicker->addForm(InspectorKit::labelled(title, m_kindSegments));
    m_kindPicker->addForm(InspectorKit::labelled(title, m_kindPopUp));
    m_kindPicker->setToolTip(PlainText::toolTip(kindHelp));
    m_rows->addRow(m_kindPicker);

    m_colour->setAccessibleName(QStringLiteral("Colour"));
    InspectorKit::clickFocus(m_colour);
    m_colourRow = InspectorKit::labelled(
        QStringLiteral("Colour"), m_colour,
        QStringLiteral("Pick a colour. Lower its opacity in the colour picker to make it see-through."));
    m_rows->addRow(m_colourRow);

    m_rows->addRow(m_preview);
    InspectorKit::clickFocus(m_angle);
    m_rows->addRow(m_angle);
    makeButtonRow();
    // Nothing may be added after the button row: showStops() takes the last row as the place
    // before which the stops go.
    m_rows->addRow(m_buttons);

    connect(m_kindSegments, &SegmentedControl::activated, this, &FillEditor::pickKind);
    // QComboBox emits activated only for a choice by the user, so setting the index in refresh()
    // does not write the fill again.
    connect(m_kindPopUp, &QComboBox::activated, this, &FillEditor::pickKind);
    // Copied from the member because the constructor's parameter has been moved from by now. The
    // lambdas below keep their own copy of the lens.
    const FieldLens<Fill> lens = m_fill;
    connect(m_colour, &ColourWell::colorPicked, this, [lens](const QColor &colour) {
        lens.edit([&colour](Fill &value) { value.color = RGBA::fromColor(colour); });
    });
    connect(m_angle, &SliderRow::valueEdited, this,
            [lens](double angle) { lens.edit([angle](Fill &value) { value.angle = angle; }); });
    refresh();
}

// Called once for each form of the button row, as a widget can sit in only one parent. Both
// buttons run the same slot.
GlassButton *FillEditor::makeAddStop()
{
    auto *button = new GlassButton(QStringLiteral("Add Stop"));
    button->setCompact(true);
    button->setToolTip(PlainText::toolTip(QStringLiteral("Add another colour to the gradient")));
    InspectorKit::clickFocus(button);
    connect(button, &GlassButton::clicked, this, &FillEditor::addStop);
    return button;
}

GlassButton *FillEditor::makeReverse()
{
    auto *button = new GlassButton(QStringLiteral("Reverse"));
    button->setCompact(true);
    button->setToolTip(PlainText::toolTip(QStringLiteral("Flip the gradient so it runs the other way")));
    InspectorKit::clickFocus(button);
    connect(button, &GlassButton::clicked, this, &FillEditor::reverseStops);
    return button;
}

GlassMenuButton *FillEditor::makePresets()
{
    auto *button = new GlassMenuButton(QStringLiteral("Fade Presets"));
    button->setCompact(true);
    button->setToolTip(PlainText::toolTip(QStringLiteral("One-click fades from the current colour to transparent")));
    InspectorKit::clickFocus(button);
    const QList<FillOps::FadePreset> &presets = FillOps::fadePresets();
    // The menu action carries the preset's index, not its place in the menu, so separators don't
    // shift it.
    for (int i = 0; i < presets.size(); ++i) {
        if (presets[i].dividerBefore)
            button->menu()->addSeparator();
        QAction *action = button->menu()->addAction(PlainText::mnemonicSafe(presets[i].title));
        connect(action, &QAction::triggered, this, [this, i] { applyPreset(i); });
    }
    return button;
}

void FillEditor::makeButtonRow()
{
    m_buttons = new FitContainer;

    // Wide: Add Stop, Reverse, and the presets at the trailing end.
    auto *wide = new QWidget;
    auto *wideRow = new QHBoxLayout(wide);
    wideRow->setContentsMargins(0, 0, 0, 0);
    m_addStop = makeAddStop();
    m_reverse = makeReverse();
    m_presets = makePresets();
    wideRow->addWidget(m_addStop);
    wideRow->addWidget(m_reverse);
    wideRow->addStretch(1);
    wideRow->addWidget(m_presets);
    m_buttons->addForm(wide);

    // Narrow: the presets below the two buttons.
    auto *narrow = new QWidget;
    auto *column = new QVBoxLayout(narrow);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *pair = new QHBoxLayout;
    // Twins of the wide form's buttons. They aren't kept in members, so a later change to a
    // button's state through m_addStop, m_reverse or m_presets reaches the wide form only.
    pair->addWidget(makeAddStop());
    pair->addWidget(makeReverse());
    pair->addStretch(1);
    column->addLayout(pair);
    column->addWidget(makePresets(), 0, Qt::AlignLeft);
    m_buttons->addForm(narrow);
}

void FillEditor::pickKind(int index)
{
    const QList<FillKind> kinds = StyleEditorRules::fillKinds(m_allowNone);
    // An index outside the list, such as the -1 a combo box uses for no choice, changes nothing.
    if (index < 0 || index >= kinds.size())
        return;
    const FillKind kind = kinds[index];
    // The kind alone: colour, stops and angle stay for the next switch.
    m_fill.edit([kind](Fill &value) { value.kind = kind; });
}

void FillEditor::addStop()
{
    // The operation runs on the fill the lens hands over, so the widest gap is sought among the
    // stored stops and not among the values shown in the rows.
    m_fill.edit(&FillOps::addStop);
}

void FillEditor::removeStop(const QUuid &id)
{
    // The count is tested inside the edit, on the current fill. A click on a row drawn when there
    // were three stops does nothing if only two are left.
    m_fill.edit([&id](Fill &value) {
        if (FillOps::canRemoveStop(value))
            FillOps::removeStop(value, id);
    });
}

void FillEditor::reverseStops()
{
    // Gives every stop a new id, so the next showStops() replaces all the rows.
    m_fill.edit(&FillOps::reverseStops);
}

void FillEditor::applyPreset(int index)
{
    const QList<FillOps::FadePreset> &presets = FillOps::fadePresets();
    if (index < 0 || index >= presets.size())
        return;
    const FillOps::FadePreset preset = presets[index];
    m_fill.edit([&preset](Fill &value) { FillOps::apply(value, preset); });
}

// Changes at most one stop. If two stops share an id and the second row is edited, index 1 matches
// and the second stop changes; a search by id alone would have changed the first. If the stop has
// moved since the row was made, the search finds it at its new place, and if it is gone nothing
// changes.
void FillEditor::editStop(const QUuid &id, int index, const std::function<void(GradientStop &)> &change)
{
    // By id; the row's place tells apart stops that a foreign file gave one id.
    m_fill.edit([&](Fill &value) {
        // The bounds come first, because the current list may be shorter than it was when the row
        // was made.
        if (index >= 0 && index < value.stops.size() && value.stops[index].id == id) {
            change(value.stops[index]);
            return;
        }
        for (GradientStop &stop : value.stops) {
            if (stop.id == id) {
                change(stop);
                return;
            }
        }
    });
}

// Rows are kept while the ids stay the same, so a slider being dragged survives the refreshes that
// its own edits may cause. They are also kept up to date while hidden.
void FillEditor::showStops(const Fill &fill, bool shown)
{
    const QList<QUuid> ids = idsOf(fill);
    if (ids != m_stopIds) {
        // New ids (a reverse, a preset, an added or removed stop): new rows.
        for (FillStopRow *row : std::as_const(m_stopRows))
            m_rows->removeRow(row);
        m_stopRows.clear();
        // Counted after the old rows are gone. The constructor adds five rows, so first is 4;
        // three stops then go in at 4, 5 and 6, and the button row ends up at 7.
        const int first = m_rows->rowCount() - 1; // before the button row
        for (int i = 0; i < ids.size(); ++i) {
            auto *row = new FillStopRow(ids[i]);
            // The captured i stays right for the row's whole life, since any change in the order
            // of the ids makes new rows.
            connect(row, &FillStopRow::colourPicked, this, [this, i](const QUuid &id, const QColor &colour) {
                editStop(id, i, [&colour](GradientStop &stop) { stop.color = RGBA::fromColor(colour); });
            });
            connect(row, &FillStopRow::locationEdited, this, [this, i](const QUuid &id, double location) {
                editStop(id, i, [location](GradientStop &stop) { stop.location = location; });
            });
            connect(row, &FillStopRow::removeClicked, this, &FillEditor::removeStop);
            m_rows->insertRow(first + i, row);
            m_stopRows.append(row);
        }
        m_stopIds = ids;
    }
    const bool removable = FillOps::canRemoveStop(fill);
    // Rows and stops have equal length here: either the ids matched or the rows were just made
    // from them. That keeps fill.stops[i] in range.
    for (int i = 0; i < m_stopRows.size(); ++i) {
        m_stopRows[i]->showStop(fill.stops[i], removable);
        m_stopRows[i]->setVisible(shown);
    }
}

void FillEditor::refresh()
{
    const std::optional<Fill> fill = m_fill.read();
    // With the template or layer gone, the controls keep what they last showed.
    if (!fill)
        return;
    const int kind = StyleEditorRules::fillKindIndex(fill->kind, m_allowNone);
    m_kindSegments->setCurrentIndex(kind);
    InspectorKit::showIndex(m_kindPopUp, kind);

    // Visibility follows the kind, but the values below are set for hidden rows too, so a switch
    // of kind brings up rows that are already current.
    const StyleEditorRules::FillRows rows = StyleEditorRules::fillRows(*fill);
    m_colourRow->setVisible(rows.colour);
    m_colour->setColor(fill->color.qColor());
    m_preview->setVisible(rows.gradient);
    m_preview->setFill(*fill);
    m_angle->setVisible(rows.angle);
    InspectorKit::showValue(m_angle, fill->angle);
    showStops(*fill, rows.gradient);
    m_buttons->setVisible(rows.gradient);
}

} // namespace quorvel
