/*
 * Keeps one fraction and paints it as a rounded fill over a faint track. setFraction brings the
 * value into range and asks for a repaint only when it has changed.
 */
#include "Quorvel/importer/sheet/LinearProgress.h"

#include "Quorvel/controls/UiColors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr int barHeight = 6;
} // namespace

LinearProgress::LinearProgress(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Progress"));
}

void LinearProgress::setFraction(double fraction)
{
    // Clamping would let NaN through, so NaN and the infinities become 0 first. Otherwise 1.7
    // gives 1 and -0.2 gives 0.
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    if (clamped == m_fraction)
        return;
    m_fraction = clamped;
    update();
}

QSize LinearProgress::sizeHint() const
{
    return QSize(200, barHeight);
}

QSize LinearProgress::minimumSizeHint() const
{
    return QSize(barHeight * 2, barHeight);
}

void LinearProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const UiPalette &palette = UiColors::of(this);
    // Centred when the widget is taller than the bar: at height 20 the track starts at 7.
    const QRectF track(0, (height() - barHeight) / 2.0, width(), barHeight);
    const double radius = barHeight / 2.0;
    painter.setBrush(UiColors::withOpacity(palette.primaryLabel, 0.1));
    painter.drawRoundedRect(track, radius, radius);
    // Without this return the minimum width below would draw a dot at 0. At width 200, a fraction
    // of 0.01 gives 2, widened to 6.
    if (m_fraction <= 0)
        return;
    // Never narrower than its own rounded ends.
    const double filled = std::max(track.height(), track.width() * m_fraction);
    painter.setBrush(palette.accentFill);
    painter.drawRoundedRect(QRectF(track.left(), track.top(), filled, track.height()), radius, radius);
}

} // namespace quorvel
