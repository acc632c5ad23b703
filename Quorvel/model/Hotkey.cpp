/*
 * Makes shortcuts from key-downs and spells them in portable symbols. fromEvent() reduces the
 * event's flags to the stored mask, turns away keys that may not stand alone, and joins the
 * modifier symbols to the key's name to form the display text.
 */
#include "Quorvel/model/Hotkey.h"

#include "Quorvel/model/HotkeyModifiers.h"

#include <array>

namespace quorvel {

namespace {

struct NamedKey {
    std::uint32_t keyCode;
    const char16_t *name;
};

// The codes follow no numeric order, so a range test cannot replace this list.
constexpr std::array<std::uint32_t, 20> functionKeyCodes{122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                                         103, 111, 105, 107, 113, 106, 64, 79,  80,  90};

constexpr std::array<NamedKey, 44> keyNames{{
    {122, u"F1"},     {120, u"F2"},     {99, u"F3"},      {118, u"F4"},     {96, u"F5"},      {97, u"F6"},
    {98, u"F7"},      {100, u"F8"},     {101, u"F9"},     {109, u"F10"},    {103, u"F11"},    {111, u"F12"},
    {105, u"F13"},    {107, u"F14"},    {113, u"F15"},    {106, u"F16"},    {64, u"F17"},     {79, u"F18"},
    {80, u"F19"},     {90, u"F20"},     {49, u"Space"},   {36, u"\u21A9"},  {48, u"\u21E5"},  {53, u"\u238B"},
    {51, u"\u232B"},  {117, u"\u2326"}, {123, u"\u2190"}, {124, u"\u2192"}, {126, u"\u2191"}, {125, u"\u2193"},
    {115, u"\u2196"}, {119, u"\u2198"}, {116, u"\u21DE"}, {121, u"\u21DF"}, {82, u"Num0"},    {83, u"Num1"},
    {84, u"Num2"},    {85, u"Num3"},    {86, u"Num4"},    {87, u"Num5"},    {88, u"Num6"},    {89, u"Num7"},
    {91, u"Num8"},    {92, u"Num9"},
}};

} // namespace

// The order is fixed because the display text takes part in equality: the same mask must give the
// same text.
QString Hotkey::modifierSymbols(std::uint32_t mask)
{
    QString symbols;
    if (mask & HotkeyModifiers::control)
        symbols += QChar(0x2303);
    if (mask & HotkeyModifiers::option)
        symbols += QChar(0x2325);
    if (mask & HotkeyModifiers::shift)
        symbols += QChar(0x21E7);
    if (mask & HotkeyModifiers::command)
        symbols += QChar(0x2318);
    return symbols;
}

QString Hotkey::tableKeyName(std::uint32_t keyCode)
{
    // Keys missing from the table give an empty string, which keyName() takes as the sign to use
    // the typed characters.
    for (const NamedKey &key : keyNames)
        if (key.keyCode == keyCode)
            return QString::fromUtf16(key.name);
    return QString();
}

QString Hotkey::keyName(const HotkeyKeyEvent &event)
{
    const QString name = tableKeyName(event.keyCode);
    if (!name.isEmpty())
        return name;
    if (!event.characters.isEmpty())
        return event.characters.toUpper();
    return QStringLiteral("?");
}

bool Hotkey::isFunctionKey(std::uint32_t keyCode)
{
    for (std::uint32_t code : functionKeyCodes)
        if (code == keyCode)
            return true;
    return false;
}

std::optional<Hotkey> Hotkey::fromEvent(const HotkeyKeyEvent &event)
{
    const std::uint32_t mask = HotkeyModifiers::fromEventFlags(event.modifierFlags);
    // Shift alone is not enough: Shift with a letter gives no shortcut, while Shift with F5 (code
    // 96) passes as a function key.
    if ((mask & HotkeyModifiers::needed) == 0 && !isFunctionKey(event.keyCode))
        return std::nullopt;
    // Command and Shift with Return (code 36) give the mask 0x300 and the display "⇧⌘↩".
    return Hotkey{event.keyCode, mask, modifierSymbols(mask) + keyName(event)};
}

} // namespace quorvel
