#pragma once

#include <QString>

#include <cstdint>

namespace quorvel {

// A key-down as shortcuts see it: the portable code of the key's position,
// the portable event flags (HotkeyModifiers) and the characters the key types
// with Shift but no other modifier.
struct HotkeyKeyEvent {
    std::uint32_t keyCode = 0;
    std::uint64_t modifierFlags = 0;
    QString characters;

    bool operator==(const HotkeyKeyEvent &) const = default;
};

} // namespace quorvel
