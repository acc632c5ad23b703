/*
 * Keeps one number in step between a text field and an integer slider. The number lives in
 * m_value; the field and the slider are views of it. Moving the slider converts its position to a
 * value, snaps it, updates the field and emits valueEdited. Typing stores the number as it stands,
 * moves the slider to the nearest place it can show and emits the same signal. Slider updates made
 * by the code run with its signals blocked, which keeps the two paths from feeding each other.
 */
#include "Quorvel/controls/SliderRow.h"

#include "Quorvel/controls/DecimalField.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/NumberFormat.h"
#include "Quorvel/controls/PlainText.h"

#include <QBoxLayout>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr int fieldWidth = 56;
}

SliderRow::SliderRow(const Options &options, QWidget *parent)
    : QWidget(parent),
      m_options(options),
      m_title(new ElidedLabel(options.title, this)),
      m_field(new DecimalField(options.decimals, this)),
      m_slider(new QSlider(Qt::Horizontal, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addSpacerItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_field->setFixedWidth(fieldWidth);
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field->setAccessibleName(options.title);
    row->addWidget(m_field, 0, Qt::AlignVCenter);
    if (!options.unit.isEmpty()) {
        m_unit = new ElidedLabel(options.unit, this);
        m_unit->setTextStyle(UiTextStyle::caption);
        m_unit->setRole(UiColorRole::secondaryLabel);
        m_unit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(m_unit, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    m_slider->setRange(0, sliderResolution);
    m_slider->setAccessibleName(options.title);
    m_slider->setFocusPolicy(Qt::TabFocus);
    // An empty or reversed range leaves nothing to slide over, so the slider is off while the
    // field still takes numbers.
    m_slider->setEnabled(options.upper > options.lower);
    // Arrow keys move by the step (or a hundredth of the range), Page keys by a tenth.
    const double range = options.upper - options.lower;
    const int stepPositions
        = range > 0 && options.step > 0 ? int(std::lround(options.step / range * sliderResolution)) : 100;
    // A step of 5 in a range of 50 is 1000 positions. A step too fine for the resolution rounds to
    // 0, and the lower bound of 1 keeps the arrow keys working.
    m_slider->setSingleStep(std::clamp(stepPositions, 1, sliderResolution));
    m_slider->setPageStep(sliderResolution / 10);
    column->addWidget(m_slider);
    setToolTip(PlainText::toolTip(options.help));

    connect(m_field, &DecimalField::valueEdited, this, &SliderRow::edited);
    // Position 2500 in a range from 20 to 70 becomes 20 + 50 * 0.25 = 32.5 before snapping.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        const double range = m_options.upper - m_options.lower;
        writeFromSlider(m_options.lower + range * double(position) / sliderResolution);
    });
    // During a drag the handle may stand between steps; on release it moves to the value that was
    // stored.
    connect(m_slider, &QSlider::sliderReleased, this, &SliderRow::showValueOnSlider);
    showValueOnSlider();
}

void SliderRow::setValue(double value)
{
    m_value = value;
    m_field->setValue(value);
    if (!m_slider->isSliderDown())
        showValueOnSlider();
}

void SliderRow::writeFromSlider(double position)
{
    const double snapped = NumberFormat::snap(position, m_options.lower, m_options.upper, m_options.step);
    // Many neighbouring positions snap to the same value, so a drag emits only when the value
    // really changes.
    if (snapped == m_value)
        return;
    m_value = snapped;
    m_field->setValue(snapped);
    // While the user drags, the handle stays under the pointer; otherwise it
    // shows the snapped value.
    if (!m_slider->isSliderDown())
        showValueOnSlider();
    emit valueEdited(snapped);
}

void SliderRow::edited(double value)
{
    // Typed values are kept as they are; the slider shows them held in range.
    m_value = value;
    showValueOnSlider();
    emit valueEdited(value);
}

void SliderRow::showValueOnSlider()
{
    const double range = m_options.upper - m_options.lower;
    int position = 0;
    // An endless or undefined value and an empty range both show as position 0; this also keeps
    // the division and the rounding defined.
    if (range > 0 && std::isfinite(m_value)) {
        const double t = std::clamp((m_value - m_options.lower) / range, 0.0, 1.0);
        position = int(std::lround(t * sliderResolution));
    }
    // Without the blocker, valueChanged would run writeFromSlider and replace a typed value by its
    // snapped and limited form: 150 typed in a range up to 100 would become 100.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(position);
}

} // namespace quorvel
