#pragma once

#include <QObject>

class QVariantAnimation;

namespace quorvel {

// A number that eases out towards its target, for hover and press feedback.
// Animations can be switched off for the whole process (screenshots, tests);
// then every change takes effect at once.
class ControlAnimation : public QObject {
    Q_OBJECT
public:
    explicit ControlAnimation(double initial = 0, QObject *parent = nullptr);

    double value() const { return m_value; }
    double target() const { return m_target; }
    void animateTo(double target, int milliseconds);
    void jumpTo(double target);

    static void setEnabled(bool enabled);
    static bool enabled();

signals:
    void valueChanged();

private:
    double m_value;
    double m_target;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace quorvel
