#pragma once

#include "Quorvel/model/Hotkey.h"

#include <Qt>

class QKeyEvent;

namespace quorvel {

// Turns Qt key presses into the key-downs shortcuts are made from. The key is
// named by its position (the event's native keycode through KeyPositions),
// so a recorded shortcut grabs the same physical key on every layout.
// Modifiers: Ctrl = Command, Alt = Option, Super = Control, Shift = Shift.
class HotkeyKeyAdapter {
public:
    enum class Kind {
        // Shift, Ctrl, Alt, Super, AltGr or a lock key on its own: not a
        // key-down of a shortcut; a recorder keeps waiting.
        modifierKey,
        // A key with no portable code: it cannot be a shortcut.
        unmappedKey,
        key,
    };
    struct Translation {
        Kind kind = Kind::unmappedKey;
        HotkeyKeyEvent event; // set for `key`
    };

    static Translation translate(const QKeyEvent &event);
    // The shortcut the press makes; none for modifier keys, unmapped keys
    // and presses that need a modifier they do not have.
    static std::optional<Hotkey> hotkey(const QKeyEvent &event);

    static std::uint64_t eventFlags(Qt::KeyboardModifiers modifiers);
    // The characters of a Qt key code (Qt names printable keys by their
    // upper-case character, with Shift applied); empty for special keys.
    static QString characters(int qtKey);
};

} // namespace quorvel
