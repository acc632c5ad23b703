/*
 * Turns a stored key code, modifier mask and display text into one portal shortcut string. The key
 * part is settled first: the table of named keys is searched, and only on a miss does the
 * character path run, which prefers the recorded display and falls back to the US character for
 * that position. Modifier prefixes are then put in front in a fixed order. An empty key part ends
 * the work with an empty string. The result depends on the arguments and constant tables alone, so
 * no call order matters.
 */
#include "platform/hotkeys/PortalTrigger.h"

#include "platform/hotkeys/IHotkeyBackend.h"

#include <QList>

#include <xkbcommon/xkbcommon.h>

#include <array>

namespace quorvel {

namespace {

struct NamedKey {
    std::uint32_t keyCode;
    const char *keysym;
    bool keypad = false;
};

// Keys whose keysym does not follow from a character.
// clang-format off
constexpr std::array<NamedKey, 59> namedKeys{{
    {0x7A, "F1"}, {0x78, "F2"}, {0x63, "F3"}, {0x76, "F4"}, {0x60, "F5"}, {0x61, "F6"}, {0x62, "F7"},
    {0x64, "F8"}, {0x65, "F9"}, {0x6D, "F10"}, {0x67, "F11"}, {0x6F, "F12"}, {0x69, "F13"}, {0x6B, "F14"},
    {0x71, "F15"}, {0x6A, "F16"}, {0x40, "F17"}, {0x4F, "F18"}, {0x50, "F19"}, {0x5A, "F20"},
    {0x24, "Return"}, {0x30, "Tab"}, {0x31, "space"}, {0x33, "BackSpace"}, {0x35, "Escape"}, {0x75, "Delete"},
    {0x72, "Insert"}, {0x6E, "Menu"},
    {0x73, "Home"}, {0x77, "End"}, {0x74, "Prior"}, {0x79, "Next"}, {0x7B, "Left"}, {0x7C, "Right"},
    {0x7E, "Up"}, {0x7D, "Down"},
    {0x52, "KP_0", true}, {0x53, "KP_1", true}, {0x54, "KP_2", true}, {0x55, "KP_3", true}, {0x56, "KP_4", true},
    {0x57, "KP_5", true}, {0x58, "KP_6", true}, {0x59, "KP_7", true}, {0x5B, "KP_8", true}, {0x5C, "KP_9", true},
    {0x41, "KP_Decimal", true}, {0x43, "KP_Multiply", true}, {0x45, "KP_Add", true}, {0x4B, "KP_Divide", true},
    {0x4E, "KP_Subtract", true}, {0x4C, "KP_Enter", true}, {0x51, "KP_Equal", true},
    {0x48, "XF86AudioRaiseVolume"}, {0x49, "XF86AudioLowerVolume"}, {0x4A, "XF86AudioMute"},
    {0x5D, "yen"}, {0x5E, "backslash"}, {0x5F, "KP_Separator", true},
}};

struct CharacterKey {
    std::uint32_t keyCode;
    char character;
};

// The US layout's unshifted character at each character position.
constexpr std::array<CharacterKey, 48> usCharacters{{
    {0x00, 'a'}, {0x0B, 'b'}, {0x08, 'c'}, {0x02, 'd'}, {0x0E, 'e'}, {0x03, 'f'}, {0x05, 'g'}, {0x04, 'h'},
    {0x22, 'i'}, {0x26, 'j'}, {0x28, 'k'}, {0x25, 'l'}, {0x2E, 'm'}, {0x2D, 'n'}, {0x1F, 'o'}, {0x23, 'p'},
    {0x0C, 'q'}, {0x0F, 'r'}, {0x01, 's'}, {0x11, 't'}, {0x20, 'u'}, {0x09, 'v'}, {0x0D, 'w'}, {0x07, 'x'},
    {0x10, 'y'}, {0x06, 'z'},
    {0x1D, '0'}, {0x12, '1'}, {0x13, '2'}, {0x14, '3'}, {0x15, '4'}, {0x17, '5'}, {0x16, '6'}, {0x1A, '7'},
    {0x1C, '8'}, {0x19, '9'},
    {0x1B, '-'}, {0x18, '='}, {0x21, '['}, {0x1E, ']'}, {0x2A, '\\'}, {0x29, ';'}, {0x27, '\''}, {0x32, '`'},
    {0x2B, ','}, {0x2F, '.'}, {0x2C, '/'}, {0x0A, '<'},
}};
// clang-format on

bool isModifierSymbol(char32_t c)
{
    // A modifier symbol missing here would count as part of the key, and storedCharacter would
    // then find two characters and return 0.
    return c == 0x2303 || c == 0x2325 || c == 0x21E7 || c == 0x2318;
}

QString keysymName(char32_t character)
{
    // Characters without a keysym give an empty string, which lets characterKeysym go on to its
    // fallback table.
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(character);
    if (keysym == XKB_KEY_NoSymbol)
        return QString();
    char name[64] = {};
    if (xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
        return QString();
    return QString::fromLatin1(name);
}

// The one character after the stored modifier symbols; 0 when the key part
// is not a single character.
char32_t storedCharacter(const QString &display)
{
    // UCS-4 makes a character outside the basic plane count as one, where UTF-16 would count two
    // units.
    const QList<uint> codePoints = display.toUcs4();
    qsizetype start = 0;
    while (start < codePoints.size() && isModifierSymbol(codePoints[start]))
        ++start;
    // One modifier symbol and "K" leave 2 - 1 = 1 code point, so K is returned; the same symbol
    // and "F5" leave two and give 0, as does an empty display.
    return codePoints.size() - start == 1 ? char32_t(codePoints[start]) : 0;
}

const NamedKey *namedKey(std::uint32_t keyCode)
{
    for (const NamedKey &key : namedKeys)
        if (key.keyCode == keyCode)
            return &key;
    return nullptr;
}

QString characterKeysym(std::uint32_t keyCode, std::uint32_t modifiers, const QString &display)
{
    // A recorded key shows its layout's character, upper-cased; with Shift
    // held a digit or sign shows its shifted one, which is not the key's own.
    const char32_t stored = storedCharacter(display);
    if (stored) {
        const QString text = QString::fromUcs4(&stored, 1);
        const bool letter = text.at(0).isLetter();
        // Letters are accepted even with Shift, since lower-casing restores the unshifted one. A
        // "!" recorded with Shift is skipped, and key code 0x12 then yields '1' from the US table.
        if (letter || !(modifiers & IHotkeyBackend::shiftBit)) {
            // Lower-casing can produce several code points, which no single keysym names; such
            // text also goes on to the US table.
            const QList<uint> lower = text.toLower().toUcs4();
            if (lower.size() == 1) {
                const QString name = keysymName(char32_t(lower.first()));
                if (!name.isEmpty())
                    return name;
            }
        }
    }
    for (const CharacterKey &key : usCharacters)
        if (key.keyCode == keyCode)
            return keysymName(char32_t(key.character));
    return QString();
}

} // namespace

QString PortalTrigger::fromStoredKey(std::uint32_t keyCode, std::uint32_t modifiers, const QString &display)
{
    // The named table wins over the display, so the text recorded for these keys is not consulted.
    const NamedKey *named = namedKey(keyCode);
    const QString key = named ? QString::fromLatin1(named->keysym) : characterKeysym(keyCode, modifiers, display);
    // Leaving before the prefixes are added keeps a bare "CTRL+" from being returned for an
    // unknown key.
    if (key.isEmpty())
        return QString();
    // Command and Shift with key code 0x00 and a stored "A" give "CTRL+SHIFT+a"; key code 0x52
    // alone gives "NUM+KP_0".
    QString trigger;
    if (modifiers & IHotkeyBackend::commandBit)
        trigger += QStringLiteral("CTRL+");
    if (modifiers & IHotkeyBackend::optionBit)
        trigger += QStringLiteral("ALT+");
    if (modifiers & IHotkeyBackend::shiftBit)
        trigger += QStringLiteral("SHIFT+");
    if (modifiers & IHotkeyBackend::controlBit)
        trigger += QStringLiteral("LOGO+");
    // Keypad keys give their keypad keysyms with Num Lock on.
    if (named && named->keypad)
        trigger += QStringLiteral("NUM+");
    return trigger + key;
}

} // namespace quorvel
