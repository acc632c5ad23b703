#pragma once

#include "Quorvel/model/BoxStyle.h"
#include "Quorvel/model/TextStyle.h"

namespace quorvel {

// The current time or date as text. `format` is a Unicode date pattern.
struct ClockContent {
    struct Preset {
        QString label;
        QString format;
        bool operator==(const Preset &) const = default;
    };

    QString format = QStringLiteral("HH:mm");
    std::optional<QString> timeZoneID; // absent = the system's own zone
    TextStyle style = defaultStyle();
    BoxStyle background = defaultBackground();
    double padding = 12;

    bool operator==(const ClockContent &) const = default;
    void hashInto(Hasher &h) const { h.addAll(format, timeZoneID, style, background, padding); }

    // The ready-made formats the clock inspector offers, in order.
    static const QList<Preset> &presets();

    static TextStyle defaultStyle();
    static BoxStyle defaultBackground();
};

} // namespace quorvel
