#pragma once

#include "Quorvel/model/BoxStyle.h"
#include "Quorvel/model/TextStyle.h"

namespace quorvel {

// A bar of headlines scrolling from right to left.
struct TickerContent {
    QString text = QStringLiteral("Welcome to the call\nQuorvel is live\nAdd your own headlines in the editor");
    QString separator = QStringLiteral("   \u2022   ");
    double speed = 140;
    TextStyle style = defaultStyle();
    BoxStyle background = defaultBackground();
    double padding = 24;
    double edgeFade = 60;

    bool operator==(const TickerContent &) const = default;
    void hashInto(Hasher &h) const { h.addAll(text, separator, speed, style, background, padding, edgeFade); }

    // One pass of the strip: every headline followed by the separator, or a
    // single space when there is no headline.
    QString displayText() const;

    static TextStyle defaultStyle();
    static BoxStyle defaultBackground();
};

} // namespace quorvel
