/*
 * Moves a number to its target through one reused child animation, copying each step into the
 * value and announcing it. A process-wide atomic switch turns later animated changes into jumps,
 * but does not stop a run already under way.
 */
#include "Quorvel/controls/ControlAnimation.h"

#include <QVariantAnimation>

#include <atomic>

namespace quorvel {

namespace {
std::atomic<bool> animationsEnabled{true};
}

ControlAnimation::ControlAnimation(double initial, QObject *parent)
    : QObject(parent), m_value(initial), m_target(initial)
{ }

void ControlAnimation::animateTo(double target, int milliseconds)
{
    // A run under way falls through even for the same target, so a new duration or a jump can
    // still take effect.
    if (target == m_target && (!m_animation || m_animation->state() != QAbstractAnimation::Running))
        return;
    if (!enabled() || milliseconds <= 0) {
        jumpTo(target);
        return;
    }
    m_target = target;
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_value = v.toDouble();
            emit valueChanged();
        });
    }
    m_animation->stop();
    m_animation->setDuration(milliseconds);
    // Starting from the current value avoids a leap: interrupted at 0.4, the next run begins at
    // 0.4.
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->start();
}

void ControlAnimation::jumpTo(double target)
{
    if (m_animation)
        m_animation->stop();
    m_target = target;
    if (m_value == target)
        return;
    m_value = target;
    emit valueChanged();
}

void ControlAnimation::setEnabled(bool enabled)
{
    animationsEnabled = enabled;
}

bool ControlAnimation::enabled()
{
    return animationsEnabled;
}

} // namespace quorvel
