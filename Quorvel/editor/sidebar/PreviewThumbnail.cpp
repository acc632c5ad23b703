/*
 * Paints a template's picture over a checkerboard and lets it be dragged out as a copy. A left
 * press stores its position, a move far enough from it starts the drag, and a release forgets it.
 * The stored position is thus the sign that a drag may still begin.
 */
#include "Quorvel/editor/sidebar/PreviewThumbnail.h"

#include "Quorvel/controls/Checkerboard.h"
#include "Quorvel/controls/GlassPainter.h"
#include "Quorvel/editor/sidebar/TemplateDragPayload.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

PreviewThumbnail::PreviewThumbnail(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::OpenHandCursor);
}

void PreviewThumbnail::setPicture(const std::optional<QImage> &picture)
{
    m_picture = picture;
    update();
}

int PreviewThumbnail::heightForWidth(int width) const
{
    // A width of 312 gives 175.5, rounded to 176.
    return qRound(width * 9.0 / 16.0);
}

QSize PreviewThumbnail::sizeHint() const
{
    // The same 312 that FloatingCard leaves for a row: 340 less 14 on each side.
    return {312, heightForWidth(312)};
}

void PreviewThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(rect());
    const QPainterPath shape = GlassPainter::roundedRect(frame, cornerRadius);
    painter.save();
    // Keeps the squares and the picture out of the rounded corners. The clip is dropped again
    // before the hairline is drawn.
    painter.setClipPath(shape);
    Checkerboard::paint(painter, frame, squareSize);
    if (m_picture && !m_picture->isNull())
        painter.drawImage(frame, *m_picture);
    painter.restore();
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.15f), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(GlassPainter::roundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
}

void PreviewThumbnail::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->position().toPoint();
    event->accept();
}

void PreviewThumbnail::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedAt || !m_templateID || !(event->buttons() & Qt::LeftButton))
        return;
    // Adds the horizontal and vertical distances: with a start distance of 10, a move of 6 across
    // and 4 down is enough.
    if ((event->position().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before exec(), which runs its own event loop and may swallow the release; a leftover
    // position could start another drag.
    m_pressedAt.reset();
    auto *drag = new QDrag(this);
    drag->setMimeData(TemplateDragPayload::mimeData(*m_templateID));
    if (m_picture && !m_picture->isNull()) {
        const QImage small = m_picture->scaledToWidth(160, Qt::SmoothTransformation);
        drag->setPixmap(QPixmap::fromImage(small));
        // Holds the small picture by its centre.
        drag->setHotSpot(QPoint(small.width() / 2, small.height() / 2));
    }
    // Copy is the one action offered, so a drop target isn't asked to move the template. Qt
    // deletes the drag object itself.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void PreviewThumbnail::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedAt.reset();
    event->accept();
}

} // namespace quorvel
