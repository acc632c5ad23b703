/*
 * Draws a tool button as a capsule holding a label and a chevron, and leaves opening the menu to
 * QToolButton. contentSize() measures label, gap and chevron together; sizeHint() wraps padding
 * and shadow room around that, and paintEvent() centres the same width in the capsule, so a change
 * to the content has to go through it. The pointer drives one animation between 0 and 1, whose
 * value changes trigger repaints and scale the highlight.
 */
#include "Quorvel/controls/GlassMenuButton.h"

#include "Quorvel/controls/CapsuleLabel.h"
#include "Quorvel/controls/ControlAnimation.h"
#include "Quorvel/controls/GlassLook.h"
#include "Quorvel/controls/GlassPainter.h"
#include "Quorvel/controls/GlassStyle.h"
#include "Quorvel/controls/TextStyles.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>

namespace quorvel {

namespace {
constexpr int hoverMs = 150;
constexpr double chevronSpacing = 5;

double chevronEdge()
{
    return GlassPainter::chevronEdge();
}
} // namespace

GlassMenuButton::GlassMenuButton(const QString &text, const QString &symbol, QWidget *parent)
    : QToolButton(parent), m_symbol(symbol), m_hover(new ControlAnimation(0, this))
{
    setText(text);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setPopupMode(QToolButton::InstantPopup);
    // Made up front, so menu() can be filled right after construction. The parent argument is what
    // gives the button ownership; setMenu() does not take it.
    setMenu(new QMenu(this));
    connect(m_hover, &ControlAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QMenu *GlassMenuButton::menu() const
{
    return QToolButton::menu();
}

void GlassMenuButton::setCompact(std::optional<bool> compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    updateGeometry();
    update();
}

bool GlassMenuButton::isCompact() const
{
    return GlassStyle::resolveCompact(this, m_compact);
}

void GlassMenuButton::setSymbol(const QString &symbolName)
{
    if (m_symbol == symbolName)
        return;
    m_symbol = symbolName;
    updateGeometry();
    update();
}

QSizeF GlassMenuButton::contentSize() const
{
    const GlassMetrics metrics = GlassMetrics::forSize(isCompact());
    const QFont font = TextStyles::system(metrics.fontPixelSize, QFont::Medium);
    const QSizeF label = CapsuleLabel::size(text(), m_symbol, font);
    // Without title and symbol the gap goes too, leaving the chevron alone; a label 60 wide gives
    // 60 + 5 plus the chevron.
    const bool hasLabel = label.width() > 0;
    return QSizeF(label.width() + (hasLabel ? chevronSpacing : 0) + chevronEdge(),
                  std::max(label.height(), chevronEdge()));
}

QSize GlassMenuButton::sizeHint() const
{
    const GlassMetrics metrics = GlassMetrics::forSize(isCompact());
    const QSizeF content = contentSize();
    const int height = std::max<int>(metrics.minHeight, int(std::ceil(content.height())) + 2 * metrics.paddingV);
    // Content 85 wide becomes 85 + 2 * 14 = 113 at normal size and 85 + 2 * 10 = 105 when compact,
    // before the shadow room; very narrow content falls back to the height and gives a circle.
    const int width = std::max<int>(height, int(std::ceil(content.width())) + 2 * metrics.paddingH);
    const QMargins shadow = GlassMetrics::shadowMargins();
    return QSize(width + shadow.left() + shadow.right(), height + shadow.top() + shadow.bottom());
}

QSize GlassMenuButton::minimumSizeHint() const
{
    return sizeHint();
}

QRect GlassMenuButton::capsuleRect() const
{
    return rect().marginsRemoved(GlassMetrics::shadowMargins());
}

bool GlassMenuButton::hitButton(const QPoint &pos) const
{
    // The rounded ends count: a press in a corner of the widget outside the capsule does not open
    // the menu.
    return GlassPainter::capsule(capsuleRect()).contains(pos);
}

void GlassMenuButton::paintEvent(QPaintEvent *)
{
    const UiPalette &palette = UiColors::of(this);
    const GlassMetrics metrics = GlassMetrics::forSize(isCompact());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A disabled menu fades like a disabled glass button.
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    const QRectF capsule = QRectF(capsuleRect());
    GlassBackground glass;
    glass.shape = GlassPainter::capsule(capsule);
    glass.highlight = menuLabelHighlight(true) * m_hover->value();
    GlassPainter::paintBehind(painter, glass, palette);

    const QFont font = TextStyles::system(metrics.fontPixelSize, QFont::Medium);
    const QSizeF content = contentSize();
    const QSizeF label = CapsuleLabel::size(text(), m_symbol, font);
    // Centred rather than set at the padding, because the capsule is wider than content plus
    // padding when the height sets its width.
    const double left = capsule.center().x() - content.width() / 2;
    CapsuleLabel::paint(painter, QRectF(left, capsule.top(), label.width(), capsule.height()), text(), m_symbol, font,
                        palette.primaryLabel);
    const double edge = chevronEdge();
    // The chevron's box ends where the content ends, so the gap after the label falls out of
    // contentSize() and is not added here.
    GlassPainter::paintChevron(painter, QRectF(left + content.width() - edge, capsule.top(), edge, capsule.height()),
                               palette.secondaryLabel);
    GlassPainter::paintEdge(painter, glass);
    if (hasFocus()) {
        painter.setPen(QPen(UiColors::withOpacity(palette.accent, 0.6), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(GlassPainter::capsule(capsule.adjusted(-1.5, -1.5, 1.5, 1.5)));
    }
}

void GlassMenuButton::enterEvent(QEnterEvent *event)
{
    // Follows the pointer whether or not the menu is enabled.
    m_hovering = true;
    m_hover->animateTo(1.0, hoverMs);
    QToolButton::enterEvent(event);
}

void GlassMenuButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    m_hover->animateTo(0.0, hoverMs);
    QToolButton::leaveEvent(event);
}

void GlassMenuButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ParentChange)
        updateGeometry();
    QToolButton::changeEvent(event);
}

} // namespace quorvel
