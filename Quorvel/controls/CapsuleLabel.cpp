/*
 * Measures and draws an optional symbol followed by optional text as one horizontally centred
 * group. Painting calls the measuring function to find the left edge, so both must count the same
 * symbol edge and gap, or the group drifts off centre. No state is kept between calls.
 */
#include "Quorvel/controls/CapsuleLabel.h"

#include "Quorvel/controls/SymbolIcon.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quorvel {

double CapsuleLabel::symbolEdge(const QFont &font)
{
    // A font sized in points reports a pixel size of -1, so its height is used instead.
    return SymbolIcon::pixelSizeForText(font.pixelSize() > 0 ? font.pixelSize() : QFontMetricsF(font).height());
}

QSizeF CapsuleLabel::size(const QString &text, const QString &symbol, const QFont &font)
{
    const QFontMetricsF fm(font);
    double width = 0;
    double height = 0;
    if (!text.isEmpty()) {
        width += fm.size(Qt::TextHideMnemonic | Qt::TextSingleLine, text).width();
        height = fm.height();
    }
    if (!symbol.isEmpty()) {
        const double edge = symbolEdge(font);
        // The gap counts only when both parts exist: an edge of 14 and text 20 wide give 14 + 6 +
        // 20 = 40.
        width += edge + (text.isEmpty() ? 0 : spacing);
        height = std::max(height, edge);
    }
    return QSizeF(std::ceil(width), std::ceil(height));
}

void CapsuleLabel::paint(QPainter &painter, const QRectF &rect, const QString &text, const QString &symbol,
                         const QFont &font, const QColor &color)
{
    const QSizeF content = size(text, symbol, font);
    double x = rect.center().x() - content.width() / 2;
    if (!symbol.isEmpty()) {
        const double edge = symbolEdge(font);
        SymbolIcon::paint(painter, QRectF(x, rect.center().y() - edge / 2, edge, edge), symbol, color);
        x += edge + spacing;
    }
    if (!text.isEmpty()) {
        painter.save();
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextHideMnemonic | Qt::TextSingleLine, text);
        painter.restore();
    }
}

} // namespace quorvel
