/*
 * Paints a picture, scaled and centred, in a rounded frame of fixed size over a checkerboard,
 * which stays visible where the picture is transparent or doesn't reach. setPicture() stores the
 * image and asks for the repaint.
 */
#include "Quorvel/inspector/PictureThumbnail.h"

#include "Quorvel/controls/Checkerboard.h"
#include "Quorvel/controls/SymbolIcon.h"
#include "Quorvel/controls/UiColors.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {
constexpr double cornerRadius = 5;
constexpr double checkerSquare = 6;
constexpr double symbolEdge = 22;
} // namespace

PictureThumbnail::PictureThumbnail(QSize size, Mode mode, QWidget *parent) : QWidget(parent), m_size(size), m_mode(mode)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PictureThumbnail::setPicture(const QImage &picture)
{
    // The cache key identifies the image's data without comparing pixels. A copy of the same image
    // is skipped, while equal pixels loaded twice have different keys and repaint.
    if (picture.cacheKey() == m_picture.cacheKey() && picture.isNull() == m_picture.isNull())
        return;
    m_picture = picture;
    update();
}

void PictureThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(QPointF(0, 0), QSizeF(m_size));
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius, cornerRadius);
    // Set before anything is drawn, as it rounds the corners and also cuts off what overhangs the
    // frame in fill mode.
    painter.setClipPath(shape);
    Checkerboard::paint(painter, frame, checkerSquare);
    if (m_picture.isNull() || m_picture.width() <= 0 || m_picture.height() <= 0) {
        QRectF box(0, 0, symbolEdge, symbolEdge);
        box.moveCenter(frame.center());
        SymbolIcon::paint(painter, box, QStringLiteral("photo"), UiColors::of(this).secondaryLabel);
        return;
    }
    // A 200 × 200 picture in a 112 × 63 frame becomes 112 × 112 with fill, starting at y = -24.5,
    // and 63 × 63 with fit, starting at x = 24.5.
    const QSizeF scaled
        = QSizeF(m_picture.size())
              .scaled(frame.size(), m_mode == Mode::fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), scaled);
    target.moveCenter(frame.center());
    painter.drawImage(target, m_picture);
}

} // namespace quorvel
