/*
 * Translates between portable key codes, evdev codes and X11 keycodes through one constant table
 * of position pairs. Both directions scan the same rows from the top and take the first match, so
 * a code must stand in only one row for the two lookups to undo each other. The X11 functions go
 * through the evdev ones and only add or take off the offset. A code without a row gives no value,
 * which callers must keep apart from 0, the portable code of the A key.
 */
#include "platform/hotkeys/KeyPositions.h"

#include <linux/input-event-codes.h>

#include <array>

namespace quorvel {

namespace {

// Portable code, evdev key at the same position. The ISO key beside the left
// Shift and the key left of 1 follow the US-keyboard convention (section key
// = KEY_102ND, grave = KEY_GRAVE).
// clang-format off
constexpr std::array<KeyPositions::Entry, 107> table{{
    // Letters
    {0x00, KEY_A}, {0x0B, KEY_B}, {0x08, KEY_C}, {0x02, KEY_D}, {0x0E, KEY_E}, {0x03, KEY_F}, {0x05, KEY_G},
    {0x04, KEY_H}, {0x22, KEY_I}, {0x26, KEY_J}, {0x28, KEY_K}, {0x25, KEY_L}, {0x2E, KEY_M}, {0x2D, KEY_N},
    {0x1F, KEY_O}, {0x23, KEY_P}, {0x0C, KEY_Q}, {0x0F, KEY_R}, {0x01, KEY_S}, {0x11, KEY_T}, {0x20, KEY_U},
    {0x09, KEY_V}, {0x0D, KEY_W}, {0x07, KEY_X}, {0x10, KEY_Y}, {0x06, KEY_Z},
    // Digits of the main block
    {0x1D, KEY_0}, {0x12, KEY_1}, {0x13, KEY_2}, {0x14, KEY_3}, {0x15, KEY_4}, {0x17, KEY_5}, {0x16, KEY_6},
    {0x1A, KEY_7}, {0x1C, KEY_8}, {0x19, KEY_9},
    // Punctuation
    {0x1B, KEY_MINUS}, {0x18, KEY_EQUAL}, {0x21, KEY_LEFTBRACE}, {0x1E, KEY_RIGHTBRACE}, {0x2A, KEY_BACKSLASH},
    {0x29, KEY_SEMICOLON}, {0x27, KEY_APOSTROPHE}, {0x32, KEY_GRAVE}, {0x2B, KEY_COMMA}, {0x2F, KEY_DOT},
    {0x2C, KEY_SLASH}, {0x0A, KEY_102ND},
    // Editing and whitespace: Delete is BackSpace, Forward Delete is Delete.
    {0x24, KEY_ENTER}, {0x30, KEY_TAB}, {0x31, KEY_SPACE}, {0x33, KEY_BACKSPACE}, {0x35, KEY_ESC},
    {0x75, KEY_DELETE}, {0x72, KEY_INSERT}, {0x6E, KEY_COMPOSE},
    // Navigation
    {0x73, KEY_HOME}, {0x77, KEY_END}, {0x74, KEY_PAGEUP}, {0x79, KEY_PAGEDOWN}, {0x7B, KEY_LEFT},
    {0x7C, KEY_RIGHT}, {0x7E, KEY_UP}, {0x7D, KEY_DOWN},
    // Function keys
    {0x7A, KEY_F1}, {0x78, KEY_F2}, {0x63, KEY_F3}, {0x76, KEY_F4}, {0x60, KEY_F5}, {0x61, KEY_F6},
    {0x62, KEY_F7}, {0x64, KEY_F8}, {0x65, KEY_F9}, {0x6D, KEY_F10}, {0x67, KEY_F11}, {0x6F, KEY_F12},
    {0x69, KEY_F13}, {0x6B, KEY_F14}, {0x71, KEY_F15}, {0x6A, KEY_F16}, {0x40, KEY_F17}, {0x4F, KEY_F18},
    {0x50, KEY_F19}, {0x5A, KEY_F20},
    // Keypad
    {0x52, KEY_KP0}, {0x53, KEY_KP1}, {0x54, KEY_KP2}, {0x55, KEY_KP3}, {0x56, KEY_KP4}, {0x57, KEY_KP5},
    {0x58, KEY_KP6}, {0x59, KEY_KP7}, {0x5B, KEY_KP8}, {0x5C, KEY_KP9}, {0x41, KEY_KPDOT},
    {0x43, KEY_KPASTERISK}, {0x45, KEY_KPPLUS}, {0x4B, KEY_KPSLASH}, {0x4E, KEY_KPMINUS}, {0x4C, KEY_KPENTER},
    {0x51, KEY_KPEQUAL},
    // Volume
    {0x48, KEY_VOLUMEUP}, {0x49, KEY_VOLUMEDOWN}, {0x4A, KEY_MUTE},
    // Japanese keyboards
    {0x5D, KEY_YEN}, {0x5E, KEY_RO}, {0x5F, KEY_KPJPCOMMA},
}};
// clang-format on

} // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const KeyPositions::Entry> KeyPositions::entries()
{
    return table;
}

std::optional<std::uint32_t> KeyPositions::evdevCode(std::uint32_t portableCode)
{
    for (const Entry &entry : table)
        if (entry.portableCode == portableCode)
            return entry.evdevCode;
    return std::nullopt;
}

std::optional<std::uint32_t> KeyPositions::portableCode(std::uint32_t evdevCode)
{
    for (const Entry &entry : table)
        if (entry.evdevCode == evdevCode)
            return entry.portableCode;
    return std::nullopt;
}

std::optional<std::uint32_t> KeyPositions::x11Keycode(std::uint32_t portableCode)
{
    // For example portable 0x00 finds KEY_A, which is 30, and gives X11 keycode 38. A code missing
    // from the table stays without a value and never becomes the bare offset.
    if (const auto evdev = evdevCode(portableCode))
        return *evdev + x11KeycodeOffset;
    return std::nullopt;
}

std::optional<std::uint32_t> KeyPositions::portableCodeOfX11Keycode(std::uint32_t keycode)
{
    // The subtraction below is unsigned: keycode 3 would wrap round to a huge number. Keycode 8
    // passes and becomes evdev 0, which has no row and so gives no value either.
    if (keycode < x11KeycodeOffset)
        return std::nullopt;
    return portableCode(keycode - x11KeycodeOffset);
}

// Takes an evdev code, so an X11 keycode must have its offset taken off first. The switch does not
// consult the table: a false result means only that the key is no modifier, not that it has a
// portable code.
bool KeyPositions::isModifierEvdevCode(std::uint32_t evdevCode)
{
    switch (evdevCode) {
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT:
    case KEY_LEFTCTRL:
    case KEY_RIGHTCTRL:
    case KEY_LEFTALT:
    case KEY_RIGHTALT:
    case KEY_LEFTMETA:
    case KEY_RIGHTMETA:
    case KEY_CAPSLOCK:
    case KEY_NUMLOCK:
    case KEY_SCROLLLOCK:
    case KEY_FN:
        return true;
    default:
        return false;
    }
}

} // namespace quorvel
