/*
 * Shows one gradient stop and reports the user's actions as signals that carry the stop's id.
 * Values come in through showStop() and leave through the signals; the row never changes a stop
 * itself. The id is fixed at construction, so a stop with another id needs another row.
 */
#include "Quorvel/inspector/FillStopRow.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/inspector/ColourWell.h"
#include "Quorvel/inspector/FillOps.h"
#include "Quorvel/inspector/InspectorKit.h"

#include <QBoxLayout>
#include <QSignalBlocker>
#include <QSlider>

namespace quorvel {

FillStopRow::FillStopRow(const QUuid &id, QWidget *parent)
    : QWidget(parent),
      m_id(id),
      m_well(new ColourWell(true)),
      m_slider(new QSlider(Qt::Horizontal)),
      m_percent(new ElidedLabel),
      m_remove(new IconButton(QStringLiteral("minus.circle"),
                              QStringLiteral("Remove this colour stop (a gradient needs at least two)")))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    m_well->setAccessibleName(QStringLiteral("Stop"));
    m_well->setToolTip(
        PlainText::toolTip(QStringLiteral("Colour at this point of the gradient. Set its opacity to 0 to fade out.")));
    InspectorKit::clickFocus(m_well);

    m_slider->setRange(0, FillOps::locationResolution);
    // With 10000 steps, a single step is 100, or one percent, and a page step is 1000, or ten
    // percent.
    m_slider->setSingleStep(FillOps::locationResolution / 100);
    m_slider->setPageStep(FillOps::locationResolution / 10);
    m_slider->setAccessibleName(QStringLiteral("Location"));
    m_slider->setToolTip(
        PlainText::toolTip(QStringLiteral("Where this colour sits along the gradient (0% = start, 100% = end)")));
    InspectorKit::clickFocus(m_slider);

    // The desktop's sans fonts draw figures of one width, so the labels of
    // the stops line up.
    m_percent->setTextStyle(UiTextStyle::caption);
    m_percent->setRole(UiColorRole::secondaryLabel);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_percent->setElideMode(Qt::ElideNone);
    // A fixed width keeps the slider from changing length as the text goes from 9% to 100%.
    m_percent->setFixedWidth(percentWidth);

    InspectorKit::clickFocus(m_remove);

    row->addWidget(m_well, 0, Qt::AlignVCenter);
    row->addWidget(m_slider, 1, Qt::AlignVCenter);
    row->addWidget(m_percent, 0, Qt::AlignVCenter);
    row->addWidget(m_remove, 0, Qt::AlignVCenter);

    // The signals pass the row's own id, so the receiver needn't know which row sent them.
    connect(m_well, &ColourWell::colorPicked, this, [this](const QColor &colour) { emit colourPicked(m_id, colour); });
    // Programmatic moves are made with signals blocked, so this is the user.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int position) { emit locationEdited(m_id, FillOps::locationAt(position)); });
    connect(m_remove, &IconButton::clicked, this, [this] { emit removeClicked(m_id); });
}

void FillStopRow::showStop(const GradientStop &stop, bool removable)
{
    m_well->setColor(stop.color.qColor());
    // While the user holds the handle, setting a value read back from the fill could pull it away
    // from the pointer. The colour and percentage are still updated.
    if (!m_slider->isSliderDown()) {
        // Without the block, showing a stop would count as an edit and store the rounded position:
        // 0.123456 sits at step 1235, which would be written back as 0.1235.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(FillOps::sliderPosition(stop.location));
    }
    // Taken from the stored location, not from the slider, so a stop at 1.2 reads 120% while its
    // handle rests at the end.
    m_percent->setText(FillOps::stopLabel(stop.location));
    m_remove->setEnabled(removable);
}

} // namespace quorvel
