/*
 * Draws a tile button whose look follows two animations, one for hovering and one for pressing,
 * each running between 0 and 1. Both trigger a repaint as their value changes, and paintEvent
 * turns the two values into a highlight and a scale. Everything placed on the tile comes from
 * layoutFor, which is worked out afresh from the label and the current glass rectangle, so
 * painting and the queries about what is shown agree without a cached layout. Changes to the label
 * only store it and ask for a repaint, or also a new layout when its size may change.
 */
#include "Quorvel/menubar/TileButton.h"

#include "Quorvel/controls/ControlAnimation.h"
#include "Quorvel/controls/GlassPainter.h"
#include "Quorvel/controls/SymbolIcon.h"
#include "Quorvel/controls/TextElision.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/menubar/PanelMetrics.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quorvel {

namespace {

constexpr int hoverMs = 150;
constexpr int pressMs = 100;
constexpr double paddingH = 10;
constexpr double spacing = 7;
constexpr double dotEdge = 7;
constexpr double pressedHighlight = 0.22;
constexpr double hoverHighlight = 0.12;
constexpr double pressedScale = 0.98;
constexpr double nameSize = 13;
constexpr double lineGap = 2;

QFont nameFont()
{
    return TextStyles::system(nameSize, QFont::Medium);
}

// Linear blend without clamping: t = 0 gives a, t = 1 gives b, and a t outside that range runs
// past them.
double mix(double a, double b, double t)
{
    return a + (b - a) * t;
}

} // namespace

// The result of one layout pass, in widget coordinates before the pressed scale is applied.
struct TileButton::Geometry {
    QRectF marker; // the dot or the symbol
    QRectF name;
    QRectF shortcut; // empty while the shortcut gives way
    QString shownName;
};

TileButton::TileButton(const TileLabel &label, QColor activeTint, QWidget *parent)
    : QAbstractButton(parent),
      m_label(label),
      m_activeTint(activeTint),
      m_hover(new ControlAnimation(0, this)),
      m_press(new ControlAnimation(0, this))
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label.name);
    connect(m_hover, &ControlAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_press, &ControlAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::pressed, this, &TileButton::followDown);
    connect(this, &QAbstractButton::released, this, &TileButton::followDown);
}

void TileButton::setTileLabel(const TileLabel &label)
{
    if (m_label == label)
        return;
    m_label = label;
    setAccessibleName(label.name);
    updateGeometry();
    update();
}

// Unlike setTileLabel this asks for no new layout, because the active state changes colours only
// and no size.
void TileButton::setActive(bool active)
{
    if (m_label.isActive == active)
        return;
    m_label.isActive = active;
    update();
}

QRect TileButton::glassRect() const
{
    return rect().marginsRemoved(PanelMetrics::glassRoom());
}

// The shortcut is measured as a second line under the name, so the wider of the two lines sets the
// width instead of their sum. The room around the glass is added last, since layoutFor works on
// the glass alone.
QSize TileButton::sizeHint() const
{
    const QFontMetricsF name(nameFont());
    const QMargins room = PanelMetrics::glassRoom();
    double width = 2 * paddingH + dotEdge + spacing + name.horizontalAdvance(m_label.name);
    if (m_label.shortcut)
        width = std::max(width, 2 * paddingH + dotEdge + spacing + ShortcutKeycaps::width(m_label.shortcut->keys));
    const int height = std::max<int>(PanelMetrics::tileMinimumHeight, int(std::ceil(name.height())));
    return QSize(int(std::ceil(width)) + room.left() + room.right(), height + room.top() + room.bottom());
}

QSize TileButton::minimumSizeHint() const
{
    // Two columns must fit the panel whatever the names: the name gives way.
    const QMargins room = PanelMetrics::glassRoom();
    // Only the paddings and the dot are guaranteed, 2 * 10 + 7 = 27 plus the room; the height
    // stays that of sizeHint.
    return QSize(int(2 * paddingH + dotEdge) + room.left() + room.right(), sizeHint().height());
}

// Places the marker and then tries the shortcut under the name, beside it, or not at all. The name
// gets what is left and is cut last, because its width depends on where the shortcut went.
TileButton::Geometry TileButton::layoutFor(const QRectF &glass) const
{
    Geometry g;
    const QRectF content = glass.adjusted(paddingH, 0, -paddingH, 0);
    const double markerEdge = m_label.systemImage ? SymbolIcon::pixelSizeForText(nameSize) : dotEdge;
    g.marker = QRectF(content.left(), content.center().y() - markerEdge / 2, markerEdge, markerEdge);
    double right = content.right();
    const double nameLeft = g.marker.right() + spacing;
    QRectF nameBand = content;
    if (m_label.shortcut) {
        const double caps = ShortcutKeycaps::width(m_label.shortcut->keys);
        const QFontMetricsF metrics(nameFont());
        const double name = metrics.horizontalAdvance(m_label.name);
        const double stacked = metrics.height() + lineGap + ShortcutKeycaps::height();
        // Both directions must fit. With a glass 160 wide the content is 140 and a dot leaves 140
        // - 7 - 7 = 126 for the keycaps; a name line of 16 and keycaps of 18 need 16 + 2 + 18 = 36
        // in height.
        if (caps <= right - nameLeft && stacked <= content.height()) {
            // Under the name, which keeps the tile's whole width; every tile
            // with a shortcut alike.
            const double top = content.center().y() - stacked / 2;
            nameBand = QRectF(content.left(), top, content.width(), metrics.height());
            g.shortcut = QRectF(nameLeft, nameBand.bottom() + lineGap, caps, ShortcutKeycaps::height());
            // The marker was centred on the whole tile; with two lines it has to move up to stay
            // level with the name.
            g.marker.moveCenter(QPointF(g.marker.center().x(), nameBand.center().y()));
        } else if (ShortcutKeycaps::fitBeside(name, caps, right - nameLeft)) {
            g.shortcut = QRectF(right - caps, content.top(), caps, content.height());
            // Moving the right edge in keeps the name clear of the keycaps.
            right = g.shortcut.left() - ShortcutKeycaps::gapToName;
        }
    }
    // A tile narrower than its marker and paddings would give a negative width, so it stops at
    // zero.
    g.name = QRectF(nameLeft, nameBand.top(), std::max(0.0, right - nameLeft), nameBand.height());
    const QStringList lines = TextElision::fit(m_label.name, nameFont(), g.name.width(), 1, Qt::ElideRight);
    // value(0) yields an empty string instead of failing if no line came back.
    g.shownName = lines.value(0);
    return g;
}

QString TileButton::shownName() const
{
    return layoutFor(QRectF(glassRect())).shownName;
}

// A shortcut that gave way keeps its default rectangle, which counts as empty.
bool TileButton::showsShortcut() const
{
    return !layoutFor(QRectF(glassRect())).shortcut.isEmpty();
}

// Mouse presses count only inside the rounded glass, so the room around it and the cut-off corners
// do not react.
bool TileButton::hitButton(const QPoint &pos) const
{
    return GlassPainter::roundedRect(QRectF(glassRect()), PanelMetrics::tileCornerRadius).contains(QPointF(pos));
}

void TileButton::paintEvent(QPaintEvent *)
{
    // setDown changes the state without emitting pressed or released, so the state is compared
    // again at each paint.
    followDown();
    const UiPalette &palette = UiColors::of(this);
    const double pressed = isEnabled() ? m_press->value() : 0.0;
    // Pressing blends from the hover level towards its own instead of adding to it. Fully hovered
    // gives 0.12, half pressed from there 0.17, and fully pressed 0.22 with or without hovering.
    const double highlight = mix(mix(0.0, hoverHighlight, m_hover->value()), pressedHighlight, pressed);
    const double scale = mix(1.0, pressedScale, pressed);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF glassArea = QRectF(glassRect());
    // Moving the centre to the origin and back makes the tile shrink around its middle; scaling
    // alone would pull it towards the top left corner.
    if (scale != 1.0) {
        painter.translate(glassArea.center());
        painter.scale(scale, scale);
        painter.translate(-glassArea.center());
    }
    GlassBackground glass;
    glass.shape = GlassPainter::roundedRect(glassArea, PanelMetrics::tileCornerRadius);
    if (m_label.isActive)
        glass.tint = m_activeTint;
    glass.highlight = highlight;
    GlassPainter::paintBehind(painter, glass, palette);

    const QColor foreground = m_label.isActive ? QColor(Qt::white) : palette.primaryLabel;
    const Geometry g = layoutFor(glassArea);
    if (m_label.systemImage) {
        SymbolIcon::paint(painter, g.marker, *m_label.systemImage, foreground);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_label.isActive ? QColor(Qt::white) : UiColors::withOpacity(palette.secondaryLabel, 0.45));
        painter.drawEllipse(g.marker);
    }
    // The dot branch leaves the painter without a pen, so the text needs its own set here.
    painter.setPen(foreground);
    painter.setFont(nameFont());
    painter.drawText(g.name, Qt::AlignLeft | Qt::AlignVCenter, g.shownName);
    if (m_label.shortcut && !g.shortcut.isEmpty())
        ShortcutKeycaps::paint(painter, g.shortcut, m_label.shortcut->keys,
                               m_label.isActive ? QColor(Qt::white) : palette.secondaryLabel);
    GlassPainter::paintEdge(painter, glass);
    // The ring's path lies 1.5 outside the glass and its pen is 2 wide, so it covers 0.5 to 2.5
    // beyond the edge. The radius grows by the same 1.5 to keep the corners parallel.
    if (hasFocus()) {
        painter.setPen(QPen(UiColors::withOpacity(palette.accent, 0.6), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            GlassPainter::roundedRect(glassArea.adjusted(-1.5, -1.5, 1.5, 1.5), PanelMetrics::tileCornerRadius + 1.5));
    }
}

void TileButton::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    m_hover->animateTo(hovering ? 1.0 : 0.0, hoverMs);
    update();
}

void TileButton::enterEvent(QEnterEvent *event)
{
    // A disabled tile does not light up when the pointer comes in.
    setHovering(isEnabled());
    QAbstractButton::enterEvent(event);
}

void TileButton::leaveEvent(QEvent *event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

// Called from the signals and from every paint, so it acts only when the state differs from the
// last one seen. Without that check each repaint would start the animation again.
void TileButton::followDown()
{
    if (m_wasDown == isDown())
        return;
    m_wasDown = isDown();
    m_press->animateTo(m_wasDown ? 1.0 : 0.0, pressMs);
}

} // namespace quorvel
