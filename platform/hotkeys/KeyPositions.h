#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace quorvel {

// Stored shortcuts name keys by the portable virtual key codes of template
// files, which, like Linux evdev codes, name a physical key position: the key
// a US layout calls "Y" has one code whatever the layout prints on it. One
// fixed table pairs each portable code with the evdev key at the same place;
// it is used both ways. Modifier and lock keys are not in it: they never make
// a shortcut's key.
class KeyPositions {
public:
    struct Entry {
        std::uint32_t portableCode;
        std::uint32_t evdevCode;
    };

    // X11 keycodes are evdev codes moved up by 8.
    static constexpr std::uint32_t x11KeycodeOffset = 8;

    static std::span<const Entry> entries();
    static std::optional<std::uint32_t> evdevCode(std::uint32_t portableCode);
    static std::optional<std::uint32_t> portableCode(std::uint32_t evdevCode);
    static std::optional<std::uint32_t> x11Keycode(std::uint32_t portableCode);
    static std::optional<std::uint32_t> portableCodeOfX11Keycode(std::uint32_t keycode);
    // Shift, Control, Alt, Super, AltGr and the lock keys: pressed alone they
    // are not the key of a shortcut.
    static bool isModifierEvdevCode(std::uint32_t evdevCode);
};

} // namespace quorvel
