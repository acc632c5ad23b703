/*
 * Paints a tool button by hand: a rounded fill, then the symbol with the text, or the icon where
 * no symbol is set. Enter and leave events set m_hovering and send m_hover towards 1 or 0, and its
 * changing value repaints the button and scales the fill. sizeHint() and paintEvent() build the
 * same font and both go through CapsuleLabel, so a change to one needs the same change in the
 * other.
 */
#include "Quorvel/controls/IconButton.h"

#include "Quorvel/controls/CapsuleLabel.h"
#include "Quorvel/controls/ControlAnimation.h"
#include "Quorvel/controls/GlassLook.h"
#include "Quorvel/controls/GlassPainter.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SymbolIcon.h"
#include "Quorvel/controls/TextStyles.h"

#include <QPainter>

namespace quorvel {

namespace {
constexpr int minimumEdge = 28;
constexpr double cornerRadius = 8;
constexpr int hoverMs = 120;
constexpr int textPadding = 6;
} // namespace

IconButton::IconButton(const QString &symbol, const QString &help, QWidget *parent)
    : QToolButton(parent), m_symbol(symbol), m_hover(new ControlAnimation(0, this))
{
    // Tab reaches the button, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    // With a fixed policy layouts keep to sizeHint(), so setters that change the content must call
    // updateGeometry().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setHelp(help);
    connect(m_hover, &ControlAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void IconButton::setSymbol(const QString &symbolName)
{
    if (m_symbol == symbolName)
        return;
    m_symbol = symbolName;
    updateGeometry();
    update();
}

void IconButton::setSymbolRole(UiColorRole role)
{
    m_role = role;
    update();
}

QColor IconButton::symbolColor() const
{
    return UiColors::of(this).color(m_role);
}

void IconButton::setSymbolTextSize(double pixelSize)
{
    m_textSize = pixelSize;
    updateGeometry();
    update();
}

void IconButton::setHelp(const QString &help)
{
    setToolTip(PlainText::toolTip(help));
    setAccessibleName(help);
}

QSize IconButton::sizeHint() const
{
    const QFont font = TextStyles::system(m_textSize, QFont::Medium);
    const QSizeF content = CapsuleLabel::size(text(), m_symbol, font);
    const int padding = text().isEmpty() ? 0 : 2 * textPadding;
    // Rounded up so that a fraction of a pixel isn't cut off. Without text, a content 17.2 wide
    // gives max(28, 18 + 0) = 28; with text, one 40.3 wide gives 41 + 12 = 53.
    return QSize(std::max<int>(minimumEdge, int(std::ceil(content.width())) + padding),
                 std::max<int>(minimumEdge, int(std::ceil(content.height()))));
}

QSize IconButton::minimumSizeHint() const
{
    return sizeHint();
}

void IconButton::paintEvent(QPaintEvent *)
{
    const UiPalette &palette = UiColors::of(this);
    const bool pressed = isDown();
    // The hover fill below is always resolved as hovering and then scaled by m_hover, so it can
    // still fade out after m_hovering has turned false.
    const IconButtonLook look = resolveIconButtonLook(pressed, m_hovering, isEnabled());
    // Hover eases; the pressed fill shows at once.
    const double fill = pressed && isEnabled()
        ? look.fillOpacity
        : resolveIconButtonLook(false, true, isEnabled()).fillOpacity * m_hover->value();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity);
    if (fill > 0)
        painter.fillPath(GlassPainter::roundedRect(QRectF(rect()), cornerRadius),
                         UiColors::withOpacity(palette.primaryLabel, fill / palette.primaryLabel.alphaF()));
    const QFont font = TextStyles::system(m_textSize, QFont::Medium);
    // The icon gets the symbol's edge length, so both kinds of button look the same size.
    if (m_symbol.isEmpty() && !icon().isNull()) {
        const int edge = int(CapsuleLabel::symbolEdge(font));
        const QRect box(rect().center().x() - edge / 2, rect().center().y() - edge / 2, edge, edge);
        icon().paint(&painter, box, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        return;
    }
    CapsuleLabel::paint(painter, QRectF(rect()), text(), m_symbol, font, symbolColor());
    if (hasFocus()) {
        painter.setPen(QPen(UiColors::withOpacity(palette.accent, 0.6), 2.0));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so an inset of 1 keeps the ring inside the
        // widget. The radius shrinks by the same 1 to stay parallel to the fill.
        painter.drawPath(GlassPainter::roundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius - 1));
    }
}

void IconButton::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    m_hover->animateTo(hovering ? 1.0 : 0.0, hoverMs);
    update();
}

void IconButton::enterEvent(QEnterEvent *event)
{
    // A button that is disabled when the pointer enters doesn't count as hovered.
    setHovering(isEnabled());
    QToolButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent *event)
{
    setHovering(false);
    QToolButton::leaveEvent(event);
}

} // namespace quorvel
