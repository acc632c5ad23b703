#pragma once

#include "Quorvel/model/Layer.h"

#include <QRect>

#include <optional>

namespace quorvel {

// What one row of the layer list shows and where, apart from any widget.
class LayerRowRules {
public:
    // The symbol of a content kind (rows and the drag preview).
    static QString kindSymbol(std::size_t contentCase);
    static bool showsFadeBadge(double fadeIn) { return fadeIn > 0; }
    // "Fades in over 0.5 s": one decimal, never localised.
    static QString fadeBadgeHelp(double fadeIn);
    static QString eyeSymbol(bool hidden);
    static QString eyeHelp(bool hidden);

    // The drag payload: the layer's id as 36 upper-case characters.
    static QString payload(const QUuid &layerID);
    // The id in a dropped text; none unless it is exactly a UUID's 36
    // characters (no braces, no spaces).
    static std::optional<QUuid> parsePayload(const QString &text);

    // Where the dragged layer lands on a drop onto the target row: below the
    // target row when it comes from above (it lies in front of the target),
    // else above it. Top for an unknown dragged layer, none for a drop onto
    // itself or onto a row the template does not have.
    enum class DropEdge { top, bottom };
    static std::optional<DropEdge> dropEdge(const QList<Layer> &layers, const std::optional<QUuid> &dragged,
                                            const QUuid &target);

    // Measures of a row, padded 3 at top and bottom and 6 at the sides.
    static constexpr int paddingX = 6;
    static constexpr int paddingY = 3;
    static constexpr int spacing = 8;
    static constexpr int symbolFrame = 18;
    static constexpr int eyeEdge = 28;
    static constexpr int rowHeight = eyeEdge + 2 * paddingY;
    static constexpr double highlightRadius = 7;
    static constexpr double dropIndicatorHeight = 3;

    struct Geometry {
        QRect handle;
        QRect symbol;
        QRect name;
        QRect badge; // empty without a badge
        QRect eye;
    };
    // The row's parts, from the leading edge: handle, kind symbol, name
    // (taking what is left), then the badge and the eye at the trailing edge.
    static Geometry layout(const QRect &row, int handleWidth, int badgeWidth, bool badge);

    static inline const QString handleHelp = QStringLiteral("Drag to reorder");
    static inline const QString rowHelp = QStringLiteral("Click to select \u00B7 drag to reorder");
    static inline const QString emptyText = QStringLiteral("No layers yet. Use the Add buttons above the canvas.");
};

} // namespace quorvel
