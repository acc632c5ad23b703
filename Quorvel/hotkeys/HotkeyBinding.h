#pragma once

#include "Quorvel/model/Hotkey.h"

#include <functional>

namespace quorvel {

// A shortcut and what its press does (run later on the main loop). Desktops
// that bind shortcuts by name list them to the user: `name` stays the same
// for the same action (a template's id, "clear", "next", "previous") and
// `description` says what it does.
struct HotkeyBinding {
    Hotkey hotkey;
    std::function<void()> action;
    QString name{};
    QString description{};
};

} // namespace quorvel
