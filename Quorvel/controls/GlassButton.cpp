/*
 * Draws a push button by hand and eases it between its looks. Enter, leave and the down state set
 * targets on two animations running between 0 and 1; their value changes schedule a repaint, and
 * paintEvent() blends the looks from resolveGlassLook() by those values. Geometry starts in
 * sizeHint(), which adds the shadow room around the capsule, and capsuleRect() takes it off again
 * for painting and hit testing. Setters that can alter the label's size also call
 * updateGeometry(), since the fixed size policy ties the button to its hint.
 */
#include "Quorvel/controls/GlassButton.h"

#include "Quorvel/controls/CapsuleLabel.h"
#include "Quorvel/controls/ControlAnimation.h"
#include "Quorvel/controls/GlassPainter.h"
#include "Quorvel/controls/GlassStyle.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"

#include <QEnterEvent>
#include <QEvent>
#include <QPainter>

namespace quorvel {

namespace {
constexpr int hoverMs = 150;
constexpr int pressMs = 100;

double mix(double a, double b, double t)
{
    return a + (b - a) * t;
}
} // namespace

GlassButton::GlassButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent), m_hover(new ControlAnimation(0, this)), m_press(new ControlAnimation(0, this))
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    connect(m_hover, &ControlAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_press, &ControlAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::pressed, this, &GlassButton::followDown);
    connect(this, &QAbstractButton::released, this, &GlassButton::followDown);
}

void GlassButton::setProminent(bool prominent)
{
    if (m_prominent == prominent)
        return;
    m_prominent = prominent;
    update();
}

void GlassButton::setTint(std::optional<QColor> tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    update();
}

void GlassButton::setCompact(std::optional<bool> compact)
{
    // An unset value and an explicit false differ here even when both resolve to the normal size.
    if (m_compact == compact)
        return;
    m_compact = compact;
    updateGeometry();
    update();
}

bool GlassButton::isCompact() const
{
    return GlassStyle::resolveCompact(this, m_compact);
}

void GlassButton::setSymbol(const QString &symbolName)
{
    if (m_symbol == symbolName)
        return;
    m_symbol = symbolName;
    updateGeometry();
    update();
}

void GlassButton::setMonospaced(bool monospaced)
{
    if (m_monospaced == monospaced)
        return;
    m_monospaced = monospaced;
    updateGeometry();
    update();
}

QFont GlassButton::labelFont(const GlassMetrics &metrics) const
{
    if (!m_monospaced)
        return TextStyles::system(metrics.fontPixelSize, QFont::Medium);
    QFont font = TextStyles::monospaced(UiTextStyle::body);
    font.setPixelSize(metrics.fontPixelSize);
    return font;
}

GlassButtonState GlassButton::lookState() const
{
    GlassButtonState state;
    state.prominent = m_prominent;
    state.tint = m_tint;
    state.compact = isCompact();
    // Passed on raw: a button disabled under the pointer can still be hovering here, and
    // resolveGlassLook() ignores both flags then.
    state.pressed = isDown();
    state.hovered = m_hovering;
    state.enabled = isEnabled();
    return state;
}

QSize GlassButton::sizeHint() const
{
    const GlassMetrics metrics = GlassMetrics::forSize(isCompact());
    const QFont font = labelFont(metrics);
    const QSizeF content = CapsuleLabel::size(text(), m_symbol, font);
    // The minimum height wins for small text: at normal size a label 16 high gives 16 + 2 * 8 =
    // 32, raised to 34.
    const int height = std::max<int>(metrics.minHeight, int(std::ceil(content.height())) + 2 * metrics.paddingV);
    // Never narrower than high, so a very short label gives a circle: 4 wide is 4 + 28 = 32,
    // raised to 34, and the shadow room makes the widget 40 by 42.
    const int width = std::max<int>(height, int(std::ceil(content.width())) + 2 * metrics.paddingH);
    const QMargins shadow = GlassMetrics::shadowMargins();
    return QSize(width + shadow.left() + shadow.right(), height + shadow.top() + shadow.bottom());
}

QSize GlassButton::minimumSizeHint() const
{
    return sizeHint();
}

QRect GlassButton::capsuleRect() const
{
    return rect().marginsRemoved(GlassMetrics::shadowMargins());
}

bool GlassButton::hitButton(const QPoint &pos) const
{
    return GlassPainter::capsule(capsuleRect()).contains(pos);
}

void GlassButton::paintEvent(QPaintEvent *)
{
    // setDown() from code sends no signal; catch up before drawing.
    followDown();
    const UiPalette &palette = UiColors::of(this);
    GlassButtonState state = lookState();
    const GlassLook look = resolveGlassLook(state, palette);
    // Eased between the resting, hovered and pressed looks.
    state.pressed = false;
    state.hovered = false;
    const GlassLook resting = resolveGlassLook(state, palette);
    state.hovered = true;
    const GlassLook hovered = resolveGlassLook(state, palette);
    state.pressed = true;
    state.hovered = m_hovering;
    const GlassLook pressed = resolveGlassLook(state, palette);
    // Hover is blended first and the press laid over it: with the hover at 1 and the press half
    // way, 0.13 has moved to 0.185 on its way to 0.24. Tint, label colour and opacity come from
    // the actual state in look and change at once.
    const double highlight = mix(mix(resting.highlight, hovered.highlight, m_hover->value()), pressed.highlight,
                                 isEnabled() ? m_press->value() : 0.0);
    const double scale = mix(1.0, pressed.scale, isEnabled() ? m_press->value() : 0.0);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity);
    const QRectF capsule = QRectF(capsuleRect());
    if (scale != 1.0) {
        // Scaling works about the origin, so the centre is moved there and back; without this the
        // capsule would drift towards the top left corner.
        painter.translate(capsule.center());
        painter.scale(scale, scale);
        painter.translate(-capsule.center());
    }
    GlassBackground glass;
    glass.shape = GlassPainter::capsule(capsule);
    glass.tint = look.tint;
    glass.highlight = highlight;
    GlassPainter::paintBehind(painter, glass, palette);
    const QFont font = labelFont(look.metrics);
    CapsuleLabel::paint(painter, capsule, text(), m_symbol, font, look.label);
    GlassPainter::paintEdge(painter, glass);
    if (hasFocus()) {
        painter.setPen(QPen(UiColors::withOpacity(palette.accent, 0.6), 2.0));
        painter.setBrush(Qt::NoBrush);
        // The ring reaches 1.5 plus half its 2 wide pen, so 2.5 beyond the capsule, which fits the
        // shadow room of 3 at the sides and 4 above and below.
        painter.drawPath(GlassPainter::capsule(capsule.adjusted(-1.5, -1.5, 1.5, 1.5)));
    }
}

void GlassButton::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    m_hover->animateTo(hovering ? 1.0 : 0.0, hoverMs);
    update();
}

void GlassButton::enterEvent(QEnterEvent *event)
{
    // Only an enabled button takes the hover state.
    setHovering(isEnabled());
    QPushButton::enterEvent(event);
}

void GlassButton::leaveEvent(QEvent *event)
{
    setHovering(false);
    QPushButton::leaveEvent(event);
}

// Runs from the two signals and from each paint, so the remembered state is what keeps a repaint
// during the animation from starting it over.
void GlassButton::followDown()
{
    if (m_wasDown == isDown())
        return;
    m_wasDown = isDown();
    m_press->animateTo(m_wasDown ? 1.0 : 0.0, pressMs);
}

void GlassButton::changeEvent(QEvent *event)
{
    // A new parent can bring another inherited compact size, and with it another hint.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ParentChange)
        updateGeometry();
    QPushButton::changeEvent(event);
}

} // namespace quorvel
