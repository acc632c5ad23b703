#pragma once

#include "Quorvel/model/BoxStyle.h"
#include "Quorvel/model/ShapeContent.h"
#include "Quorvel/model/TextStyle.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// Which rows the fill, stroke, style, shape and text editors show for a
// value, and which entry of a picker shows it: the editors' rules without
// widgets. A value a picker does not offer (a clear fill where "None" is
// not offered, a font that is no longer installed) is shown as no entry
// (-1) and never rewritten.
class StyleEditorRules {
public:
    // The fill's kind picker, in order: "None" only where allowed.
    static QList<FillKind> fillKinds(bool allowNone);
    static QString fillKindTitle(FillKind kind);
    static int fillKindIndex(FillKind kind, bool allowNone);

    struct FillRows {
        bool colour = false;
        // Preview, stop rows and the button row.
        bool gradient = false;
        bool angle = false;
    };
    static FillRows fillRows(const Fill &fill);

    // The outline's colour and width rows follow its switch.
    static bool showsStrokeDetails(const Stroke &stroke);
    // The box is drawn at all: a fill of any kind but none (even a fully
    // transparent one), or a border.
    static bool showsBoxCornerRadius(const BoxStyle &box);
    static bool showsShapeCornerRadius(ShapeType shape);

    static QList<ShapeType> shapeTypes();
    static int shapeIndex(ShapeType shape);

    // The entry of the font list whose name is exactly the family; -1 for
    // a family the list does not hold.
    static int fontIndex(const QStringList &families, const QString &family);

    static QList<TextAlign> alignments();
    static QString alignmentSymbol(TextAlign alignment);
    // The segment's accessible name.
    static QString alignmentTitle(TextAlign alignment);
    static int alignmentIndex(TextAlign alignment);
};

} // namespace quorvel
