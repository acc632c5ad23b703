/*
 * Sorts a Qt key event into modifier, unmapped key or usable key, and gives only the last a key
 * code, flags and characters. Modifiers are ruled out first, so they are not reported as unmapped.
 * The hotkey method builds on this and leaves it to Hotkey::fromEvent whether the key makes a
 * shortcut. Nothing is kept between presses.
 */
#include "Quorvel/hotkeys/HotkeyKeyAdapter.h"

#include "Quorvel/model/HotkeyModifiers.h"
#include "platform/hotkeys/KeyPositions.h"

#include <QKeyEvent>

namespace quorvel {

namespace {

bool isModifierQtKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace

HotkeyKeyAdapter::Translation HotkeyKeyAdapter::translate(const QKeyEvent &event)
{
    const quint32 scanCode = event.nativeScanCode();
    // Guards the unsigned subtraction below: a scan code under the offset, such as 0, would wrap
    // to a huge number.
    const bool hasEvdev = scanCode >= KeyPositions::x11KeycodeOffset;
    if (isModifierQtKey(event.key())
        || (hasEvdev && KeyPositions::isModifierEvdevCode(scanCode - KeyPositions::x11KeycodeOffset)))
        return {Kind::modifierKey, {}};
    const auto keyCode = KeyPositions::portableCodeOfX11Keycode(scanCode);
    if (!keyCode)
        return {Kind::unmappedKey, {}};
    return {Kind::key, HotkeyKeyEvent{*keyCode, eventFlags(event.modifiers()), characters(event.key())}};
}

std::optional<Hotkey> HotkeyKeyAdapter::hotkey(const QKeyEvent &event)
{
    const Translation translation = translate(event);
    if (translation.kind != Kind::key)
        return std::nullopt;
    return Hotkey::fromEvent(translation.event);
}

std::uint64_t HotkeyKeyAdapter::eventFlags(Qt::KeyboardModifiers modifiers)
{
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= HotkeyModifiers::shiftFlag;
    if (modifiers & Qt::ControlModifier)
        flags |= HotkeyModifiers::commandFlag;
    if (modifiers & Qt::AltModifier)
        flags |= HotkeyModifiers::optionFlag;
    if (modifiers & Qt::MetaModifier)
        flags |= HotkeyModifiers::controlFlag;
    if (modifiers & Qt::KeypadModifier)
        flags |= HotkeyModifiers::numericPadFlag;
    return flags;
}

// Space, control codes and lone surrogates also give an empty string. Qt::Key_A is 0x41 and gives
// "A"; Qt::Key_Escape is 0x01000000, above the last code point, and gives nothing.
QString HotkeyKeyAdapter::characters(int qtKey)
{
    // Special keys live above the Unicode range.
    if (qtKey <= 0x20 || qtKey > 0x10FFFF || (qtKey >= 0xD800 && qtKey <= 0xDFFF))
        return QString();
    const char32_t code = char32_t(qtKey);
    // Going through UCS-4 lets a code above 0xFFFF become the surrogate pair that QString needs.
    return QString::fromUcs4(&code, 1);
}

} // namespace quorvel
