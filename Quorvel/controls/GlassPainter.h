#pragma once

#include "Quorvel/controls/UiColors.h"

#include <QColor>
#include <QPainterPath>

#include <optional>

class QPainter;

namespace quorvel {

// A piece of glass behind content: the shape filled with the tint at 0.92
// (or the regular material), white at the highlight, and over the content a
// 0.75 white hairline inside the edge; a soft shadow below (black 0.12,
// radius 3, one down), drawn by hand outside the shape.
struct GlassBackground {
    QPainterPath shape;
    std::optional<QColor> tint;
    double highlight = 0;
    // Asks newer system glass to react to the pointer; this look has none.
    bool interactive = false;
};

class GlassPainter {
public:
    // The shadow, the fill and the highlight: everything behind the content.
    static void paintBehind(QPainter &painter, const GlassBackground &glass, const UiPalette &palette);
    // The hairline over the content.
    static void paintEdge(QPainter &painter, const GlassBackground &glass);
    // A soft shadow of a shape, outside it only.
    static void paintShadow(QPainter &painter, const QPainterPath &shape, QColor color, double radius, QPointF offset);

    // The small chevron of pull-down menus and pop-ups, a little bolder than
    // its glyph, centred in the box.
    static void paintChevron(QPainter &painter, const QRectF &box, const QColor &color);
    static double chevronEdge();

    // The keyboard focus: an accent ring just outside a control's outline.
    static void paintFocusRing(QPainter &painter, const QPainterPath &ring, const UiPalette &palette);

    static QPainterPath capsule(const QRectF &rect);
    static QPainterPath roundedRect(const QRectF &rect, double radius);
};

} // namespace quorvel
