/*
 * Paints a round badge of fixed size: a vertical gradient disc filling the widget, with a white
 * symbol centred on it.
 */
#include "Quorvel/menubar/AppSymbolBadge.h"

#include "Quorvel/controls/SymbolIcon.h"

#include <QLinearGradient>
#include <QPainter>

namespace quorvel {

namespace {
constexpr double symbolTextSize = 15;
}

AppSymbolBadge::AppSymbolBadge(QWidget *parent) : QWidget(parent)
{
    setFixedSize(edge, edge);
}

void AppSymbolBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The floating-point rectangle has its true centre at (16, 16) for an edge of 32; the integer
    // one would round it to (15, 15) and shift the symbol.
    const QRectF disc = QRectF(rect());
    QLinearGradient gradient(disc.topLeft(), disc.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgbF(0.42f, 0.36f, 0.95f));
    gradient.setColorAt(1, QColor::fromRgbF(0.22f, 0.18f, 0.62f));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(disc);
    const double symbol = SymbolIcon::pixelSizeForText(symbolTextSize);
    const QRectF box(disc.center().x() - symbol / 2, disc.center().y() - symbol / 2, symbol, symbol);
    SymbolIcon::paint(painter, box, QStringLiteral("video.fill"), Qt::white);
}

} // namespace quorvel
