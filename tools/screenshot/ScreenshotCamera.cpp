/*
 * Paints a synthetic 960 by 540 picture with QPainter: a diagonal gradient first, then a rounded
 * body and a head on top.
 */
#include "tools/screenshot/ScreenshotCamera.h"

#include <QLinearGradient>
#include <QPainter>

namespace quorvel {

QImage ScreenshotCamera::picture()
{
    QImage image(960, 540, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient wall(0, 0, 960, 540);
    wall.setColorAt(0, QColor(62, 84, 110));
    wall.setColorAt(1, QColor(150, 122, 96));
    p.fillRect(image.rect(), wall);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(48, 56, 70));
    // Reaches down to 330 + 260 = 590, past the 540 high image, so the bottom edge cuts it off.
    p.drawRoundedRect(QRectF(300, 330, 360, 260), 120, 120);
    p.setBrush(QColor(222, 186, 160));
    p.drawEllipse(QRectF(395, 120, 170, 210));
    return image;
}

} // namespace quorvel
