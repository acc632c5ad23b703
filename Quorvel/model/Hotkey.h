#pragma once

#include "Quorvel/model/Hashing.h"
#include "Quorvel/model/HotkeyKeyEvent.h"

#include <optional>

namespace quorvel {

// A global shortcut. Codes and masks keep the portable form of template
// files (hardware key code, modifier mask); equality includes `display`,
// which holds the portable symbols (⌃⌥⇧⌘, ↩, ⌫ …); views show the Linux
// names of HotkeyText.
struct Hotkey {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    QString display;

    bool operator==(const Hotkey &) const = default;
    void hashInto(Hasher &h) const { h.addAll(keyCode, modifiers, display); }

    // Registration and conflicts look at the keys only.
    bool sameKeys(const Hotkey &other) const { return keyCode == other.keyCode && modifiers == other.modifiers; }

    // "⌃", "⌥", "⇧", "⌘" for the mask's bits, always in that order.
    static QString modifierSymbols(std::uint32_t mask);
    // The key-name table's name for the event's key, else its characters
    // upper-cased, else "?".
    static QString keyName(const HotkeyKeyEvent &event);
    // The shortcut a key-down makes: none unless Command, Option or Control is
    // held or the key is one of F1 to F20.
    static std::optional<Hotkey> fromEvent(const HotkeyKeyEvent &event);
    // F1 to F20, in order.
    static bool isFunctionKey(std::uint32_t keyCode);
    // The key-name table's entry; empty for a key that is not in it.
    static QString tableKeyName(std::uint32_t keyCode);
};

} // namespace quorvel
