#pragma once

#include <QString>

#include <cstdint>

namespace quorvel {

// A stored shortcut in the shortcut-string form of the desktop portals:
// modifiers CTRL, ALT, SHIFT, LOGO (and NUM for keypad keys) joined to an XKB
// keysym name by "+", as in "CTRL+ALT+Return" or "LOGO+a". Stored Command is
// Ctrl, Option Alt, Control Super (LOGO).
class PortalTrigger {
public:
    // Named keys by their keysym; a character key by the character the
    // layout gave it when it was recorded (the stored display), or where
    // that is missing or shifted, by the US layout's character at its
    // position. Empty for a key without a keysym name.
    static QString fromStoredKey(std::uint32_t keyCode, std::uint32_t modifiers, const QString &display);
};

} // namespace quorvel
