/*
 * Works out what a row shows and where, as static functions of their arguments that touch no
 * widget. The delegate paints and hit-tests with the rectangles from layout(), while the view
 * writes a layer's id into a drag with payload() and reads it back with parsePayload().
 */
#include "Quorvel/inspector/LayerRowRules.h"

#include "Quorvel/model/TemplateJSON.h"

#include <array>

namespace quorvel {

QString LayerRowRules::kindSymbol(std::size_t contentCase)
{
    // The order must follow the alternatives of LayerContent, since the variant's index picks the
    // entry. The assertion below catches a changed count but not a changed order.
    static const std::array<QString, 7> symbols{QStringLiteral("square.on.circle"),
                                                QStringLiteral("textformat"),
                                                QStringLiteral("photo"),
                                                QStringLiteral("text.line.first.and.arrowtriangle.forward"),
                                                QStringLiteral("clock"),
                                                QStringLiteral("film"),
                                                QStringLiteral("web.camera")};
    static_assert(symbols.size() == std::variant_size_v<LayerContent>);
    return contentCase < symbols.size() ? symbols[contentCase] : QString();
}

QString LayerRowRules::fadeBadgeHelp(double fadeIn)
{
    // The C formatting, as the text is never localised.
    return QStringLiteral("Fades in over ") + QString::asprintf("%.1f", fadeIn) + QStringLiteral(" s");
}

QString LayerRowRules::eyeSymbol(bool hidden)
{
    return hidden ? QStringLiteral("eye.slash") : QStringLiteral("eye");
}

QString LayerRowRules::eyeHelp(bool hidden)
{
    return hidden ? QStringLiteral("Show this layer") : QStringLiteral("Hide this layer");
}

QString LayerRowRules::payload(const QUuid &layerID)
{
    return TemplateJSON::uuidText(layerID);
}

std::optional<QUuid> LayerRowRules::parsePayload(const QString &text)
{
    return TemplateJSON::parseUUID(text);
}

std::optional<LayerRowRules::DropEdge> LayerRowRules::dropEdge(const QList<Layer> &layers,
                                                               const std::optional<QUuid> &dragged, const QUuid &target)
{
    // -1 stands for not found. An absent or unknown dragged layer keeps it, so it can't exceed the
    // target's index and the result is the top edge.
    qsizetype from = -1;
    qsizetype to = -1;
    for (qsizetype i = 0; i < layers.size(); ++i) {
        if (dragged && from < 0 && layers[i].id == *dragged)
            from = i;
        if (to < 0 && layers[i].id == target)
            to = i;
    }
    if (to < 0 || (dragged && *dragged == target))
        return std::nullopt;
    // Rows run front to back, so a layer in front of the target comes from a
    // row above it and lands below it.
    if (from > to)
        return DropEdge::bottom;
    // With layers A, B, C at 0, 1, 2 the rows read C, B, A. C dropped on A gives 2 > 0, the bottom
    // edge; A dropped on C gives 0 < 2, the top edge.
    return DropEdge::top;
}

// Places parts from both ends and gives the name the rest. A 300 wide row at x = 0 with handle 12
// and badge 16 has the symbol at 26, the eye at 266, the badge at 242 and the name from 52, 182
// wide; without the badge the name is 206 wide.
LayerRowRules::Geometry LayerRowRules::layout(const QRect &row, int handleWidth, int badgeWidth, bool badge)
{
    Geometry g;
    const QRect inner = row.adjusted(paddingX, paddingY, -paddingX, -paddingY);
    int left = inner.left();
    g.handle = QRect(left, inner.top(), handleWidth, inner.height());
    left += handleWidth + spacing;
    g.symbol = QRect(left, inner.top(), symbolFrame, inner.height());
    left += symbolFrame + spacing;
    // QRect::right() is the last pixel inside, so 1 is added to get the edge that widths are
    // subtracted from.
    int right = inner.right() + 1;
    g.eye = QRect(right - eyeEdge, inner.top() + (inner.height() - eyeEdge) / 2, eyeEdge, eyeEdge);
    right = g.eye.left() - spacing;
    if (badge) {
        g.badge = QRect(right - badgeWidth, inner.top(), badgeWidth, inner.height());
        right = g.badge.left() - spacing;
    }
    // In a row too narrow for its fixed parts the name gets width 0 instead of a negative one.
    g.name = QRect(left, inner.top(), std::max(0, right - left), inner.height());
    return g;
}

} // namespace quorvel
