#include "Quorvel/editor/sidebar/FloatingCard.h"

#include "Quorvel/controls/GlassPainter.h"
#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/controls/UiColors.h"

#include <QBoxLayout>
#include <QPainter>

namespace quorvel {

namespace {
constexpr double shadowRadius = 18;
constexpr double shadowOffset = 8;
} // namespace

FloatingCard::FloatingCard(QWidget *parent) : QWidget(parent)
{
    setContentsMargins(shadowMargins());
    setFixedWidth(cardWidth + shadowMargins().left() + shadowMargins().right());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(padding, padding, padding, padding);
    m_rows->setSpacing(rowSpacing);
    m_rows->setSizeConstraint(QLayout::SetMinimumSize);
}

QMargins FloatingCard::shadowMargins()
{
    const int side = int(shadowRadius);
    return QMargins(side, int(shadowRadius - shadowOffset), side, int(shadowRadius + shadowOffset));
}

QRect FloatingCard::cardRect() const
{
    return rect().marginsRemoved(shadowMargins());
}

void FloatingCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(cardRect());
    const QPainterPath shape = GlassPainter::roundedRect(card, cornerRadius);
    GlassPainter::paintShadow(painter, shape, QColor::fromRgbF(0, 0, 0, 0.3f), shadowRadius, QPointF(0, shadowOffset));
    const UiPalette &palette = UiColors::of(this);
    painter.fillPath(shape, MaterialSurface::opaqueColor(palette, UiMaterial::regular));
    // The hairline inside the edge.
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(GlassPainter::roundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
}

} // namespace quorvel
