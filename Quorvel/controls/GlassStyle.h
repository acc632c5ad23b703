#pragma once

#include <optional>

class QWidget;

namespace quorvel {

// The glass buttons' size set once on a whole window or panel: a button or
// menu without a size of its own takes the one of its nearest ancestor that
// has one, and the normal size when none has.
class GlassStyle {
public:
    // Sets the default for a subtree (or clears it with nullopt) and asks the
    // glass controls inside to measure themselves again.
    static void setCompactDefault(QWidget *root, std::optional<bool> compact);
    static std::optional<bool> compactDefault(const QWidget *widget);
    // The size a control takes: its own, else the nearest ancestor's.
    static bool resolveCompact(const QWidget *control, std::optional<bool> own);
};

} // namespace quorvel
