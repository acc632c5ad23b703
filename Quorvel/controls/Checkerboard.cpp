/*
 * Paints a dark grey ground with lighter squares in alternate cells, as a widget or through a
 * static function into any painter. The widget only passes on its rectangle and square size, so
 * both routes give the same pattern.
 */
#include "Quorvel/controls/Checkerboard.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel {

Checkerboard::Checkerboard(double squareSize, QWidget *parent) : QWidget(parent), m_size(squareSize)
{ }

QColor Checkerboard::baseColor()
{
    return QColor::fromRgbF(0.22f, 0.22f, 0.22f);
}

QColor Checkerboard::squareColor()
{
    return QColor::fromRgbF(0.30f, 0.30f, 0.30f);
}

void Checkerboard::paint(QPainter &painter, const QRectF &area, double squareSize)
{
    painter.save();
    // Intersecting keeps a clip the caller has already set.
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, baseColor());
    // Rounding up counts a partly visible column: a width of 30 with squares of 12 gives ceil(2.5)
    // = 3.
    const double columnsF = squareSize > 0 ? std::ceil(area.width() / squareSize) : 0;
    const double rowsF = squareSize > 0 ? std::ceil(area.height() / squareSize) : 0;
    // Squares too small to tell apart (or too many to draw) leave the base.
    if (std::isfinite(squareSize) && squareSize > 0 && columnsF * rowsF <= 1.0e6) {
        const qint64 columns = qint64(columnsF);
        const qint64 rows = qint64(rowsF);
        QPainterPath squares;
        for (qint64 r = 0; r < rows; ++r) {
            // Odd rows start one column in, which staggers the squares.
            for (qint64 c = r % 2; c < columns; c += 2)
                squares.addRect(
                    QRectF(area.left() + c * squareSize, area.top() + r * squareSize, squareSize, squareSize));
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(squares, squareColor());
    }
    painter.restore();
}

void Checkerboard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_size);
}

} // namespace quorvel
