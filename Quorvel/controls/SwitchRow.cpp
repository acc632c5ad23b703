/*
 * Paints a labelled on/off switch on top of QAbstractButton, which supplies the checked and
 * pressed states and the click handling. The size hint, the track's rectangle and the title's
 * rectangle are built from the same metrics and must change together. Painting places the track
 * first and gives the title what remains to its left. The knob's place follows the checked state
 * directly, without an animation.
 */
#include "Quorvel/controls/SwitchRow.h"

#include "Quorvel/controls/IndicatorLook.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {
// Around the track, for the focus ring.
constexpr int ringRoom = 3;
constexpr int knobInset = 2;
constexpr double disabledOpacity = 0.45;
} // namespace

SwitchRow::SwitchRow(const QString &title, const QString &help, Metrics metrics, QWidget *parent)
    : QAbstractButton(parent), m_metrics(metrics)
{
    setText(title);
    // Without this a click would not change the checked state and the switch would stay off.
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setFont(TextStyles::font(UiTextStyle::body));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
    if (!help.isEmpty())
        setToolTip(PlainText::toolTip(help));
}

// The width adds up the same parts that painting takes away. With the regular metrics that is 16 +
// 38 + 3 = 57 beside the title, so at this width the title is not cut. The height keeps ring room
// above and below the track, 28 for a track of 22.
QSize SwitchRow::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int height = std::max(metrics.height(), m_metrics.track.height() + 2 * ringRoom);
    return QSize(metrics.horizontalAdvance(text()) + m_metrics.labelGap + m_metrics.track.width() + ringRoom, height);
}

// The title is left out, so a layout may squeeze the row and the title is elided.
QSize SwitchRow::minimumSizeHint() const
{
    return QSize(m_metrics.track.width() + 2 * ringRoom, sizeHint().height());
}

QRect SwitchRow::trackRect() const
{
    const QRect inner = rect().adjusted(0, ringRoom, -ringRoom, -ringRoom);
    QRect track(QPoint(), m_metrics.track);
    // Centring sets both axes and the next call then moves only the horizontal one; in the other
    // order the right alignment would be lost.
    track.moveCenter(inner.center());
    track.moveRight(inner.right());
    return track;
}

void SwitchRow::paintEvent(QPaintEvent *)
{
    const UiPalette &palette = UiColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);

    const QRect track = trackRect();
    const QRect textRect = rect().adjusted(0, 0, -(width() - track.left() + m_metrics.labelGap), 0);
    painter.setPen(palette.primaryLabel);
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));

    const QRectF trackF(track);
    const double radius = trackF.height() / 2;
    if (hasFocus()) {
        painter.setPen(QPen(UiColors::withOpacity(palette.accent, 0.5), 2.5));
        painter.setBrush(Qt::NoBrush);
        // A 2.5 pen centred 1.5 outside the track reaches 2.75 out, just within ringRoom. A wider
        // ring needs more room there, or the widget's edge cuts it.
        painter.drawRoundedRect(trackF.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    }
    const bool on = isChecked();
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? palette.accentFill : IndicatorLook::offColor(palette));
    painter.drawRoundedRect(trackF, radius, radius);
    if (isDown()) {
        painter.setBrush(UiColors::withOpacity(Qt::black, 0.08));
        painter.drawRoundedRect(trackF, radius, radius);
    }

    // In a track 38 by 22 the knob is 18 wide and starts 2 from the left when off and 18 from the
    // left when on.
    const double knob = trackF.height() - 2 * knobInset;
    const double x = on ? trackF.right() - knobInset - knob : trackF.left() + knobInset;
    const QRectF knobRect(x, trackF.top() + knobInset, knob, knob);
    painter.setBrush(UiColors::withOpacity(Qt::black, 0.18));
    painter.drawEllipse(knobRect.translated(0, 0.75).adjusted(-0.25, -0.25, 0.25, 0.25));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
}

} // namespace quorvel
