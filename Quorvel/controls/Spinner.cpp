/*
 * Draws a ring of spokes and turns it by moving the dark spoke on with a timer. Each tick advances
 * the phase by one spoke and asks for a repaint; painting derives every spoke's opacity from that
 * phase. The timer runs from show to hide, so a hidden spinner causes no wakeups. The phase is
 * kept across hiding, and the turn resumes where it stopped.
 */
#include "Quorvel/controls/Spinner.h"

#include "Quorvel/controls/ControlAnimation.h"
#include "Quorvel/controls/UiColors.h"

#include <QPainter>
#include <QTimer>

namespace quorvel {

Spinner::Spinner(int edge, QWidget *parent) : QWidget(parent), m_edge(edge), m_timer(new QTimer(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Busy"));
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % spokes;
        update();
    });
}

QSize Spinner::sizeHint() const
{
    return QSize(m_edge, m_edge);
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = UiColors::of(this).primaryLabel;
    const QRectF box = QRectF(rect());
    const double edge = std::min(box.width(), box.height());
    painter.translate(box.center());
    const double inner = edge * 0.22;
    const double outer = edge * 0.46;
    const double width = std::max(1.5, edge * 0.1);
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the phase is darkest; those behind it fade.
        const int age = (m_phase - i + spokes) % spokes;
        // Runs from 0.75 at age 0 down to 0.15 at the oldest spoke.
        const double opacity = 0.75 - 0.6 * age / double(spokes - 1);
        QPen pen(UiColors::withOpacity(base, opacity / base.alphaF()), width, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Restoring after each spoke makes every rotation start from upright instead of adding to
        // the last.
        painter.save();
        painter.rotate(360.0 * i / spokes);
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        painter.restore();
    }
}

void Spinner::showEvent(QShowEvent *event)
{
    // Where control animations are off (the screenshots), it stands still.
    if (ControlAnimation::enabled())
        m_timer->start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

} // namespace quorvel
