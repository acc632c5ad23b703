/*
 * Decides what one key press means to a recorder and supplies the texts around it. The checks go
 * from special meanings to the general case: cancel, wait, clear, then whether the keys make a
 * shortcut and whether it is taken. Their order matters, since the first match ends the decision.
 */
#include "Quorvel/hotkeys/HotkeyRecording.h"

#include "Quorvel/hotkeys/HotkeyCenter.h"
#include "Quorvel/hotkeys/HotkeyKeyAdapter.h"
#include "Quorvel/model/HotkeyModifiers.h"
#include "Quorvel/model/HotkeyText.h"

#include <QKeyEvent>

namespace quorvel {

namespace {
// Portable key codes, compared with what HotkeyKeyAdapter::translate returns; they are not Qt key
// values.
constexpr std::uint32_t escapeKey = 53;
constexpr std::uint32_t deleteKey = 51; // Backspace
constexpr std::uint32_t forwardDeleteKey = 117; // Delete
} // namespace

HotkeyRecording::Step HotkeyRecording::step(const QKeyEvent &event, const ConflictCheck &conflict)
{
    // Esc also by what the layout makes of the key, so an Esc moved to
    // another key (Caps Lock, often) still cancels.
    if (event.key() == Qt::Key_Escape)
        return {Step::Kind::cancel, {}, {}};
    const HotkeyKeyAdapter::Translation translation = HotkeyKeyAdapter::translate(event);
    switch (translation.kind) {
    case HotkeyKeyAdapter::Kind::modifierKey:
        return {Step::Kind::keepWaiting, {}, {}};
    case HotkeyKeyAdapter::Kind::unmappedKey:
        return {Step::Kind::refuse, {}, {}};
    case HotkeyKeyAdapter::Kind::key:
        break;
    }
    const HotkeyKeyEvent &key = translation.event;
    // Catches the key at the Esc position even if the layout gives it another meaning. Modifiers
    // are not looked at, so Ctrl+Esc cancels too and cannot be recorded.
    if (key.keyCode == escapeKey)
        return {Step::Kind::cancel, {}, {}};
    // Backspace alone clears, while Ctrl+Backspace goes on to be tried as a shortcut.
    if ((key.keyCode == deleteKey || key.keyCode == forwardDeleteKey)
        && HotkeyCenter::carbonModifiers(key.modifierFlags) == 0)
        return {Step::Kind::clear, {}, {}};
    const std::optional<Hotkey> hotkey = Hotkey::fromEvent(key);
    if (!hotkey)
        return {Step::Kind::refuse, {}, {}};
    // Without a check function each shortcut counts as free. Only the presence of a name is
    // tested, so an empty name still means a conflict.
    if (conflict) {
        if (const std::optional<QString> name = conflict(*hotkey))
            return {Step::Kind::conflict, hotkey, *name};
    }
    return {Step::Kind::accept, hotkey, {}};
}

QString HotkeyRecording::refusalMessage()
{
    return QStringLiteral("Use Ctrl, Super or Alt with a key, or an F-key");
}

QString HotkeyRecording::conflictMessage(const QString &shown, const QString &name)
{
    // "Ctrl+K" and "Greeting" give: Ctrl+K is already used by “Greeting”.
    return shown + QStringLiteral(" is already used by \u201C") + name + QStringLiteral("\u201D");
}

QString HotkeyRecording::recordingTitle()
{
    return QStringLiteral("Type a shortcut\u2026");
}

QString HotkeyRecording::emptyTitle()
{
    return QStringLiteral("Record Shortcut");
}

QString HotkeyRecording::recordingHelp()
{
    return QStringLiteral("Press the keys you want to use, or Esc to cancel");
}

QString HotkeyRecording::idleHelp()
{
    // The example is shown the way a recorded shortcut is.
    const Hotkey example{18, HotkeyModifiers::control | HotkeyModifiers::option, QStringLiteral("\u2303\u23251")};
    return QStringLiteral("Click, then press a key combination (e.g. ") + HotkeyText::text(example)
        + QStringLiteral("). Works even while your call app is in front.");
}

QString HotkeyRecording::clearHelp()
{
    return QStringLiteral("Remove shortcut");
}

} // namespace quorvel
