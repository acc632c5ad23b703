#pragma once

#include "Quorvel/model/Hashing.h"

namespace quorvel {

// A global shortcut. Codes and masks keep the portable form of template
// files (hardware key code, modifier mask); equality includes `display`.
struct Hotkey {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    QString display;

    bool operator==(const Hotkey &) const = default;
    void hashInto(Hasher &h) const { h.addAll(keyCode, modifiers, display); }

    // Registration and conflicts look at the keys only.
    bool sameKeys(const Hotkey &other) const { return keyCode == other.keyCode && modifiers == other.modifiers; }
};

} // namespace quorvel
