#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

class QPainter;
class QRectF;

namespace quorvel {

// A symbol and a title side by side, as glass buttons and menu labels show
// them; either may be empty. Mnemonic ampersands are hidden.
class CapsuleLabel {
public:
    static constexpr double spacing = 6;

    static QSizeF size(const QString &text, const QString &symbol, const QFont &font);
    static void paint(QPainter &painter, const QRectF &rect, const QString &text, const QString &symbol,
                      const QFont &font, const QColor &color);
    static double symbolEdge(const QFont &font);
};

} // namespace quorvel
