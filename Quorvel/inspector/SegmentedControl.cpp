/*
 * Draws a row of equally wide segments and reports a click on one that isn't current. Painting and
 * hit testing share one geometry: segmentWidth() gives the size, trackRect() centres the track,
 * and segmentRect() divides it. A left press is remembered in m_pressed and m_pressInside until
 * the release, which emits activated(). A click never changes m_current here; the chosen segment
 * moves only through setCurrentIndex().
 */
#include "Quorvel/inspector/SegmentedControl.h"

#include "Quorvel/controls/SymbolIcon.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
// Room around the track for the chosen segment's shadow.
constexpr int shadowRoom = 1;
constexpr double trackRadius = 6;
constexpr double thumbInset = 2;
constexpr double disabledOpacity = 0.45;
} // namespace

SegmentedControl::SegmentedControl(const QStringList &labels, QWidget *parent) : QWidget(parent), m_labels(labels)
{
    setFont(TextStyles::font(UiTextStyle::body));
    // A click gives the control focus; the Tab key passes it by.
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void SegmentedControl::setCurrentIndex(int index)
{
    // An index out of range becomes -1: no segment is chosen, no thumb is painted and every
    // divider shows.
    const int shown = index >= 0 && index < count() ? index : -1;
    if (shown == m_current)
        return;
    m_current = shown;
    update();
}

// Symbols change the width of a segment, hence updateGeometry(). Give one for each segment: any
// segment beyond the list paints its label, in a width measured for symbols.
void SegmentedControl::setSymbols(const QStringList &symbols)
{
    m_symbols = symbols;
    updateGeometry();
    update();
}

int SegmentedControl::segmentWidth() const
{
    // Needs a font sized in pixels; QFont::pixelSize() is -1 for one sized in points.
    if (!m_symbols.isEmpty())
        return int(std::ceil(SymbolIcon::pixelSizeForText(font().pixelSize()))) + 2 * segmentPaddingX + 4;
    const QFontMetrics metrics(font());
    int widest = 0;
    // The widest label sets the width of all segments: labels of 30, 42 and 36 make each one 42
    // plus the padding on both sides.
    for (const QString &label : m_labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    return widest + 2 * segmentPaddingX;
}

QSize SegmentedControl::sizeHint() const
{
    // Counting at least one segment keeps a size even without labels.
    return QSize(segmentWidth() * std::max(1, count()) + 2 * shadowRoom, height + 2 * shadowRoom);
}

QRect SegmentedControl::trackRect() const
{
    // The track keeps its natural size and stays centred when the widget is given more room.
    QRect track(QPoint(), QSize(segmentWidth() * std::max(1, count()), height));
    track.moveCenter(rect().center());
    return track;
}

QRect SegmentedControl::segmentRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const QRect track = trackRect();
    // Divides without remainder, since the track is segmentWidth() times the count. Three segments
    // of 50 make 150, and index 2 starts 100 from the left.
    const int width = track.width() / count();
    return QRect(track.left() + index * width, track.top(), width, track.height());
}

int SegmentedControl::segmentAt(const QPoint &point) const
{
    for (int i = 0; i < count(); ++i)
        if (segmentRect(i).contains(point))
            return i;
    return -1;
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    const UiPalette &palette = UiColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    const QRectF track(trackRect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(UiColors::withOpacity(palette.primaryLabel, palette.dark ? 0.16 : 0.08));
    painter.drawRoundedRect(track, trackRadius, trackRadius);

    // Dividers between two segments that are not chosen.
    const double hairline = 1.0 / std::max(1.0, devicePixelRatioF());
    // Divider i lies on the left edge of segment i, so it is left out when the segment on either
    // side of it is chosen. With four segments and index 1 chosen, only divider 3 is drawn.
    for (int i = 1; i < count(); ++i) {
        if (i == m_current || i - 1 == m_current)
            continue;
        const QRect segment = segmentRect(i);
        // At a device pixel ratio of 2 the hairline is 0.5 wide, one physical pixel.
        painter.fillRect(QRectF(segment.left() - hairline / 2, segment.top() + 5, hairline, segment.height() - 10),
                         palette.separator);
    }
    if (m_current >= 0) {
        const QRectF thumb = QRectF(segmentRect(m_current)).adjusted(thumbInset, thumbInset, -thumbInset, -thumbInset);
        // Reducing the radius by the inset, 6 - 2 = 4, keeps the thumb's corners concentric with
        // the track's.
        const double radius = trackRadius - thumbInset;
        painter.setBrush(UiColors::withOpacity(Qt::black, 0.14));
        // The shadow is half a unit larger on each side and half a unit lower; the thumb painted
        // over it leaves just the rim visible.
        painter.drawRoundedRect(thumb.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
        painter.setBrush(palette.dark ? QColor(110, 110, 114) : QColor(Qt::white));
        painter.drawRoundedRect(thumb, radius, radius);
    }
    // Drawn before the labels so that it doesn't tint them. It goes away while the pointer is
    // dragged off the pressed segment.
    if (m_pressed >= 0 && m_pressInside && m_pressed != m_current) {
        painter.setBrush(UiColors::withOpacity(palette.primaryLabel, 0.08));
        const QRectF pressed
            = QRectF(segmentRect(m_pressed)).adjusted(thumbInset, thumbInset, -thumbInset, -thumbInset);
        painter.drawRoundedRect(pressed, trackRadius - thumbInset, trackRadius - thumbInset);
    }
    painter.setFont(font());
    for (int i = 0; i < count(); ++i) {
        if (i < m_symbols.size()) {
            const double edge = SymbolIcon::pixelSizeForText(font().pixelSize());
            QRectF box(0, 0, edge, edge);
            box.moveCenter(QRectF(segmentRect(i)).center());
            SymbolIcon::paint(painter, box, m_symbols[i], palette.primaryLabel);
            continue;
        }
        painter.setPen(palette.primaryLabel);
        painter.drawText(segmentRect(i), Qt::AlignCenter | Qt::TextSingleLine, m_labels[i]);
    }
    if (hasFocus()) {
        painter.setPen(QPen(UiColors::withOpacity(palette.accent, 0.5), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), trackRadius + 0.5, trackRadius + 0.5);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press beside the track stores -1, which makes the move and release handlers ignore the
    // rest of the gesture.
    m_pressed = segmentAt(event->position().toPoint());
    m_pressInside = m_pressed >= 0;
    update();
}

void SegmentedControl::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed < 0)
        return;
    const bool inside = segmentRect(m_pressed).contains(event->position().toPoint());
    // Repaints only when the pointer crosses the segment's edge, not on every move.
    if (inside != m_pressInside) {
        m_pressInside = inside;
        update();
    }
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_pressed < 0)
        return;
    // The press is copied and cleared before the signal goes out, so a slot finds the control at
    // rest. Nothing touches the members after the emit.
    const int pressed = m_pressed;
    const bool inside = segmentRect(pressed).contains(event->position().toPoint());
    m_pressed = -1;
    m_pressInside = false;
    update();
    if (inside && pressed != m_current)
        emit activated(pressed);
}

void SegmentedControl::changeEvent(QEvent *event)
{
    // The size hint is measured from the font, so a new font needs a new layout as well as a
    // repaint.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace quorvel
