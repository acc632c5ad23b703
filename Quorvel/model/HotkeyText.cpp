/*
 * Spells a stored shortcut in Linux key names, for showing only. The modifiers come from the mask
 * and the key from its code, so the stored display text is read only when neither a table nor the
 * layout names the key.
 */
#include "Quorvel/model/HotkeyText.h"

#include "Quorvel/model/HotkeyModifiers.h"

#include <array>

namespace quorvel {

namespace {

struct LinuxName {
    std::uint32_t keyCode;
    const char *name;
};

// The named keys whose portable names are symbols; the F-keys, Space and the
// keypad digits keep the table's names.
constexpr std::array<LinuxName, 14> linuxNames{{
    {36, "Return"},
    {48, "Tab"},
    {53, "Esc"},
    {51, "Backspace"},
    {117, "Delete"},
    {123, "Left"},
    {124, "Right"},
    {126, "Up"},
    {125, "Down"},
    {115, "Home"},
    {119, "End"},
    {116, "Page Up"},
    {121, "Page Down"},
    {49, "Space"},
}};

// Has to match the symbols Hotkey::modifierSymbols() writes, or storedKeyPart() would leave some
// in the key's name.
bool isModifierSymbol(QChar c)
{
    return c == QChar(0x2303) || c == QChar(0x2325) || c == QChar(0x21E7) || c == QChar(0x2318);
}

} // namespace

QString HotkeyText::modifierNames(std::uint32_t mask)
{
    QString names;
    if (mask & HotkeyModifiers::command)
        names += QStringLiteral("Ctrl+");
    if (mask & HotkeyModifiers::option)
        names += QStringLiteral("Alt+");
    if (mask & HotkeyModifiers::shift)
        names += QStringLiteral("Shift+");
    if (mask & HotkeyModifiers::control)
        names += QStringLiteral("Super+");
    return names;
}

QString HotkeyText::storedKeyPart(const QString &display)
{
    // Skips leading symbols only: "⇧⌘K" gives "K", and a text of nothing but modifiers gives an
    // empty string.
    qsizetype start = 0;
    while (start < display.size() && isModifierSymbol(display[start]))
        ++start;
    return display.mid(start);
}

QString HotkeyText::keyName(const Hotkey &hotkey, const QString &layoutName)
{
    for (const LinuxName &entry : linuxNames)
        if (entry.keyCode == hotkey.keyCode)
            return QString::fromLatin1(entry.name);
    const QString tableName = Hotkey::tableKeyName(hotkey.keyCode);
    if (!tableName.isEmpty())
        return tableName;
    // A name of blanks counts as none. Trimming serves this test only; the name is returned
    // untrimmed.
    if (!layoutName.trimmed().isEmpty())
        return layoutName.toUpper();
    const QString stored = storedKeyPart(hotkey.display);
    return stored.isEmpty() ? QStringLiteral("?") : stored;
}

QString HotkeyText::text(const Hotkey &hotkey, const QString &layoutName)
{
    return modifierNames(hotkey.modifiers) + keyName(hotkey, layoutName);
}

QStringList HotkeyText::keys(const Hotkey &hotkey, const QString &layoutName)
{
    // Each modifier name ends in a plus, so the split leaves an empty last part to skip. The key
    // is added afterwards, which keeps a key named "+" whole.
    QStringList names = modifierNames(hotkey.modifiers).split(u'+', Qt::SkipEmptyParts);
    names << keyName(hotkey, layoutName);
    return names;
}

} // namespace quorvel
