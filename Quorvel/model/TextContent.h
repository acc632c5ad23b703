/*
 * Text with its style and box; a new field joins the defaulted equality by itself but must be
 * added to hashInto by hand.
 */
#pragma once

#include "Quorvel/model/BoxStyle.h"
#include "Quorvel/model/TextStyle.h"

namespace quorvel {

struct TextContent {
    QString text = QStringLiteral("Your Name");
    TextStyle style;
    BoxStyle background;
    double padding = 0;

    bool operator==(const TextContent &) const = default;
    void hashInto(Hasher &h) const { h.addAll(text, style, background, padding); }
};

} // namespace quorvel
