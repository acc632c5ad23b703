/*
 * Paints a frame store's current image over the whole widget, with an optional background, rounded
 * clip and border. The store's signal updates the placeholder's visibility and schedules a
 * repaint, and painting asks the store for the image again, so none is kept here.
 */
#include "Quorvel/menubar/LiveFrameView.h"

#include "Quorvel/pipeline/FrameStore.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

LiveFrameView::LiveFrameView(FrameStore &store, QWidget *parent) : QWidget(parent), m_store(&store)
{
    connect(&store, &FrameStore::imageChanged, this, &LiveFrameView::imageChanged);
}

void LiveFrameView::setPlaceholder(QWidget *placeholder)
{
    // Passing the current placeholder again must stop here, or the delete below would destroy the
    // widget that is about to be used.
    if (m_placeholder == placeholder)
        return;
    delete m_placeholder;
    m_placeholder = placeholder;
    if (m_placeholder) {
        m_placeholder->setParent(this);
        m_placeholder->setGeometry(rect());
        // Behind anything else placed on the view (a badge).
        m_placeholder->lower();
        // Reparenting hides a widget, so its visibility has to be set after setParent().
        m_placeholder->setVisible(showsPlaceholder());
    }
}

bool LiveFrameView::showsPlaceholder() const
{
    // The QPointer turns null when the store is destroyed, which counts as having no image.
    return !m_store || !m_store->hasImage();
}

void LiveFrameView::setBackground(std::optional<QColor> color)
{
    m_background = color;
    update();
}

void LiveFrameView::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

void LiveFrameView::setBorder(std::optional<QColor> color, double width)
{
    m_border = color;
    m_borderWidth = width;
    update();
}

void LiveFrameView::imageChanged()
{
    if (m_placeholder)
        m_placeholder->setVisible(showsPlaceholder());
    update();
}

void LiveFrameView::resizeEvent(QResizeEvent *event)
{
    if (m_placeholder)
        m_placeholder->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void LiveFrameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(area, m_radius, m_radius);
    if (m_radius > 0)
        painter.setClipPath(shape);
    if (m_background)
        painter.fillRect(area, *m_background);
    if (m_store && m_store->hasImage()) {
        // Stretched to the view, as the output preview has the view's shape.
        painter.drawImage(area, m_store->image());
        // Counts paints, so a repaint that Qt asks for counts the same picture again.
        ++m_framesDrawn;
    }
    // With a radius of 0 no clip was set above, so it is set here: a width of 1 gives a pen of 2,
    // and the clip cuts off its outer half.
    if (m_border) {
        // Inside the edge: the clip keeps the inner half of a doubled line.
        painter.setClipPath(shape);
        painter.setPen(QPen(*m_border, 2 * m_borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
}

} // namespace quorvel
