#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPainterPath>
#include <QString>

#include <optional>

class QPainter;
class QRawFont;

namespace quorvel {

// How a symbol is made from its icon-font glyph.
enum class SymbolStyle {
    filled, // the glyph as it is
    outline, // the glyph's inner edge only, for the hollow form of a filled glyph
    circleFill, // a filled disc with the glyph cut out of it
};

struct SymbolGlyph {
    char32_t codepoint = 0;
    SymbolStyle style = SymbolStyle::filled;
    const char *materialName = ""; // the glyph's name in the icon font
};

// The application's symbols, drawn from the Material Icons font under the
// symbol names the views use ("gearshape", "video.fill"). Symbols take their
// colour from the caller. A missing font, or a name without a glyph, draws
// nothing and is logged once.
class SymbolIcon {
public:
    static const QHash<QString, SymbolGlyph> &table();
    static std::optional<SymbolGlyph> glyph(const QString &name);

    // The icon font at a pixel size; an invalid font when it is not installed.
    static QRawFont iconFont(double pixelSize);
    static bool fontAvailable();

    // The symbol's edge in pixels for text of a given pixel size, so that a
    // symbol beside a label looks as large as the label.
    static double pixelSizeForText(double textPixelSize);

    // The symbol's outline in a square of the given edge at the origin; empty
    // when the symbol cannot be drawn.
    static QPainterPath path(const QString &name, double edge);

    // Draws the symbol centred in a box, as large as the box's shorter side.
    static void paint(QPainter &painter, const QRectF &box, const QString &name, const QColor &color);

    // A QIcon that draws the symbol sharply at every size and pixel ratio;
    // the disabled mode draws it at reduced opacity.
    static QIcon icon(const QString &name, const QColor &color);
};

} // namespace quorvel
