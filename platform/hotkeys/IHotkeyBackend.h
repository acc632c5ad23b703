#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace quorvel {

// System-wide key grabs. Key codes and modifier masks are in the portable
// form that templates and settings store (the original platform's virtual
// key codes and Control 0x1000, Option 0x800, Shift 0x200, Command 0x100);
// the backend translates them. Used on the main thread.
class IHotkeyBackend {
public:
    using Registration = std::uint64_t;
    using PressHandler = std::function<void(std::uint32_t id)>;

    virtual ~IHotkeyBackend() = default;

    // Why this session cannot grab keys system-wide; empty when it can.
    virtual QString unavailableReason() const = 0;
    // Installs the one process-wide press callback, called on the main thread
    // with the id given at registration. False when it could not be installed.
    virtual bool installHandler(PressHandler onPress) = 0;
    // Grabs the combination; none when the system refuses it (another
    // application holds it, or grabs are unavailable).
    virtual std::optional<Registration> registerHotkey(std::uint32_t keyCode, std::uint32_t modifiers, std::uint32_t id)
        = 0;
    virtual void unregisterHotkey(Registration registration) = 0;
    // The current keyboard layout's name for the key at that code; empty when
    // it has none.
    virtual QString keyName(std::uint32_t keyCode) const = 0;
    // Called on the main thread after the keyboard layout changed.
    virtual void setOnKeymapChanged(std::function<void()> callback) = 0;
};

} // namespace quorvel
