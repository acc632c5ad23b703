#pragma once

#include <cstdint>

namespace quorvel {

// The two modifier vocabularies of shortcuts. Stored shortcuts carry the
// portable modifier mask (four bits); key events are described with the
// portable event flags, from which the mask is made. On Linux the keys are
// Command = Ctrl, Option = Alt, Control = Super, Shift = Shift.
namespace HotkeyModifiers {

// Stored mask bits.
constexpr std::uint32_t command = 0x100;
constexpr std::uint32_t shift = 0x200;
constexpr std::uint32_t option = 0x800;
constexpr std::uint32_t control = 0x1000;
constexpr std::uint32_t all = command | shift | option | control;
// A shortcut needs one of these, unless its key is a function key.
constexpr std::uint32_t needed = command | option | control;

// Key-event flags.
constexpr std::uint64_t capsLockFlag = 0x10000;
constexpr std::uint64_t shiftFlag = 0x20000;
constexpr std::uint64_t controlFlag = 0x40000;
constexpr std::uint64_t optionFlag = 0x80000;
constexpr std::uint64_t commandFlag = 0x100000;
constexpr std::uint64_t numericPadFlag = 0x200000;
constexpr std::uint64_t helpFlag = 0x400000;
constexpr std::uint64_t functionFlag = 0x800000;

// The mask of a key event's flags; every other flag (Caps Lock, Function,
// numeric pad, help) is dropped.
constexpr std::uint32_t fromEventFlags(std::uint64_t flags)
{
    std::uint32_t mask = 0;
    if (flags & commandFlag)
        mask |= command;
    if (flags & optionFlag)
        mask |= option;
    if (flags & controlFlag)
        mask |= control;
    if (flags & shiftFlag)
        mask |= shift;
    return mask;
}

} // namespace HotkeyModifiers
} // namespace quorvel
