#pragma once

#include "Quorvel/controls/GlassFrame.h"

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

namespace quorvel {

// The model's busy text on a glass capsule with a small spinner, shown over
// the bottom of the canvas while there is a text; it fades in and out.
class BusyCapsule : public GlassFrame {
    Q_OBJECT
public:
    explicit BusyCapsule(QWidget *parent = nullptr);

    // None: fades out.
    void setMessage(const std::optional<QString> &message);
    std::optional<QString> message() const { return m_message; }
    // Whether the capsule is on screen or fading in (not while fading out).
    bool isShowing() const { return m_message.has_value(); }
    QString shownText() const;

private:
    void fadeTo(double opacity);

    std::optional<QString> m_message;
    QLabel *m_label;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
};

} // namespace quorvel
