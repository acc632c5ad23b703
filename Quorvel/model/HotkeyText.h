#pragma once

#include "Quorvel/model/Hotkey.h"

#include <QStringList>

namespace quorvel {

// A shortcut as Linux users read it: "Ctrl+Alt+Shift+Super+" followed by the
// key ("Ctrl+Shift+Return", "Super+Alt+1", "F5"). Stored texts keep the
// portable symbols; this is only for showing.
class HotkeyText {
public:
    // "Ctrl+", "Alt+", "Shift+", "Super+" for the mask's bits, in that order.
    static QString modifierNames(std::uint32_t mask);
    // The key's name: the Linux word for a named key (Return, Backspace,
    // Delete, Left, Page Up …), else `layoutName` (the current keyboard
    // layout's name for the key) upper-cased, else the key part of the stored
    // display, else "?".
    static QString keyName(const Hotkey &hotkey, const QString &layoutName = QString());
    static QString text(const Hotkey &hotkey, const QString &layoutName = QString());
    // The same names one by one, for keycaps: "Ctrl", "Alt", "1".
    static QStringList keys(const Hotkey &hotkey, const QString &layoutName = QString());
    // The stored display without its leading modifier symbols.
    static QString storedKeyPart(const QString &display);
};

} // namespace quorvel
