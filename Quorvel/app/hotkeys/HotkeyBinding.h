#pragma once

#include "Quorvel/model/Hotkey.h"

#include <functional>

namespace quorvel {

// A shortcut and what its press does (run later on the main loop).
struct HotkeyBinding {
    Hotkey hotkey;
    std::function<void()> action;
};

} // namespace quorvel
