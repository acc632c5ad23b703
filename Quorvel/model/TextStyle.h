#pragma once

#include "Quorvel/model/Fill.h"
#include "Quorvel/model/Stroke.h"

namespace quorvel {

// Font and paint of text. A default-made value is the default text style.
struct TextStyle {
    QString fontFamily = QStringLiteral("System"); // "System" (or empty) = the desktop's interface font
    double fontSize = 64;
    bool bold = true;
    bool italic = false;
    TextAlign alignment = TextAlign::left;
    Fill fill = Fill::solid(RGBA{1, 1, 1, 1});
    Stroke stroke;

    bool operator==(const TextStyle &) const = default;
    void hashInto(Hasher &h) const { h.addAll(fontFamily, fontSize, bold, italic, alignment, fill, stroke); }
};

} // namespace quorvel
