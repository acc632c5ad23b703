#pragma once

#include "platform/hotkeys/KeyPositions.h"

#include <QKeyEvent>

#include <memory>

namespace quorvel::testing {

// A key press as Qt delivers it on X11 or Wayland: the key at the position of
// a stored key code (its native scan code is the X keycode), the Qt key the
// layout gives it and the modifiers held. Codes without a position get scan
// code 0, as synthetic events have.
inline std::unique_ptr<QKeyEvent> keyPressAt(std::uint32_t portableCode, int qtKey,
                                             Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                                             const QString &text = QString())
{
    const quint32 scanCode = KeyPositions::x11Keycode(portableCode).value_or(0);
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, qtKey, modifiers, scanCode, 0, 0, text);
}

// A key press by evdev code, for keys that have no stored code.
inline std::unique_ptr<QKeyEvent> keyPressOfEvdev(std::uint32_t evdevCode, int qtKey,
                                                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, qtKey, modifiers, evdevCode + KeyPositions::x11KeycodeOffset,
                                       0, 0, QString());
}

} // namespace quorvel::testing
