/*
 * Maps a Row to its texts and to the model's matching getter, setter and change signal, so that a
 * view can treat the rows alike. Nothing is stored here; values live in the HotkeyControl passed
 * in. setValue() does not consult conflict(), so that check is up to the caller.
 */
#include "Quorvel/menubar/settings/ShortcutSettings.h"

#include "Quorvel/app/HotkeyControl.h"
#include "Quorvel/menubar/settings/SettingsTexts.h"

namespace quorvel {

QList<ShortcutSettings::RowInfo> ShortcutSettings::rows()
{
    namespace T = SettingsTexts;
    return {{Row::clear, T::clearShortcut(), T::clearShortcutHelp()},
            {Row::next, T::nextShortcut(), T::nextShortcutHelp()},
            {Row::previous, T::previousShortcut(), T::previousShortcutHelp()}};
}

std::optional<Hotkey> ShortcutSettings::value(const HotkeyControl &model, Row row)
{
    switch (row) {
    case Row::clear:
        return model.clearHotkey();
    case Row::next:
        return model.nextHotkey();
    case Row::previous:
        return model.previousHotkey();
    }
    return std::nullopt;
}

void ShortcutSettings::setValue(HotkeyControl &model, Row row, const std::optional<Hotkey> &hotkey)
{
    switch (row) {
    case Row::clear:
        model.setClearHotkey(hotkey);
        break;
    case Row::next:
        model.setNextHotkey(hotkey);
        break;
    case Row::previous:
        model.setPreviousHotkey(hotkey);
        break;
    }
}

void (HotkeyControl::*ShortcutSettings::changedSignal(Row row))()
{
    switch (row) {
    case Row::clear:
        return &HotkeyControl::clearHotkeyChanged;
    case Row::next:
        return &HotkeyControl::nextHotkeyChanged;
    case Row::previous:
        return &HotkeyControl::previousHotkeyChanged;
    }
    // A value that no case matches still needs a signal to return; the clear row's stands in.
    return &HotkeyControl::clearHotkeyChanged;
}

std::optional<QString> ShortcutSettings::conflict(const HotkeyControl &model, Row row, const Hotkey &candidate)
{
    // Keys the row already has are no conflict. This is settled here because the model is asked by
    // keys alone and is not told which row they are for.
    const std::optional<Hotkey> own = value(model, row);
    if (own && own->sameKeys(candidate))
        return std::nullopt;
    return model.hotkeyConflict(candidate.keyCode, candidate.modifiers);
}

std::optional<QString> ShortcutSettings::failureWarning(HotkeyControl &model)
{
    // Keeps the model's order; with no failures the list stays empty and the result is nullopt.
    QStringList shown;
    for (const Hotkey &hotkey : model.failedHotkeys())
        shown << model.hotkeyCenter().displayText(hotkey);
    return SettingsTexts::failedHotkeysWarning(shown);
}

} // namespace quorvel
