/*
 * Shows an optional message on a capsule that fades in when a text arrives and out when it goes.
 * setMessage() starts a fade only when the message appears or disappears; a changed text just
 * resizes the capsule. The widget stays visible during the fade-out, so the stored message, not
 * visibility, tells whether it counts as showing.
 */
#include "Quorvel/editor/BusyCapsule.h"

#include "Quorvel/controls/ControlAnimation.h"
#include "Quorvel/controls/Spinner.h"
#include "Quorvel/controls/TextStyles.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

namespace quorvel {

namespace {
constexpr int fadeMilliseconds = 200;
}

BusyCapsule::BusyCapsule(QWidget *parent)
    : GlassFrame(Shape::capsule, 0, parent),
      m_label(new QLabel(this)),
      m_opacity(new QGraphicsOpacityEffect(this)),
      m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    row->addWidget(new Spinner(14, this), 0, Qt::AlignVCenter);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(TextStyles::font(UiTextStyle::callout));
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(fadeMilliseconds);
    // Fade-ins finish here too, so the capsule hides only if there is no message by then.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (!m_message)
            hide();
    });
    hide();
}

QString BusyCapsule::shownText() const
{
    return m_label->text();
}

void BusyCapsule::setMessage(const std::optional<QString> &message)
{
    const bool wasShowing = m_message.has_value();
    m_message = message;
    if (message) {
        m_label->setText(*message);
        adjustSize();
        if (!wasShowing) {
            show();
            raise();
            fadeTo(1);
        }
    } else if (wasShowing) {
        fadeTo(0);
    }
}

void BusyCapsule::fadeTo(double opacity)
{
    m_fade->stop();
    if (!ControlAnimation::enabled()) {
        m_opacity->setOpacity(opacity);
        if (opacity == 0)
            hide();
        return;
    }
    // Starting from the current opacity avoids a jump: a message that arrives when a fade-out has
    // reached 0.4 fades from 0.4 to 1.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(opacity);
    m_fade->start();
}

} // namespace quorvel
