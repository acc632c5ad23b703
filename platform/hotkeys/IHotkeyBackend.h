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
//
// Some desktops decide about a registration after registerHotkey has
// returned (the desktop portal binds by name, may refuse a key or bind
// another one): such a backend answers optimistically and reports later.
class IHotkeyBackend {
public:
    using Registration = std::uint64_t;
    using PressHandler = std::function<void(std::uint32_t id)>;

    // The stored modifier mask's bits.
    static constexpr std::uint32_t commandBit = 0x100;
    static constexpr std::uint32_t shiftBit = 0x200;
    static constexpr std::uint32_t optionBit = 0x800;
    static constexpr std::uint32_t controlBit = 0x1000;

    struct Request {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        // Given to the press handler.
        std::uint32_t id = 0;
        // What the press does, for desktops that bind by name and list the
        // shortcuts to the user: a name that stays the same for the same
        // action across registrations and runs, and a short description.
        QString name{};
        QString description{};
        // The stored display text: it holds the character the keyboard
        // layout gave the key when it was recorded.
        QString display{};
    };

    virtual ~IHotkeyBackend() = default;

    // Why this session cannot grab keys system-wide; empty when it can.
    virtual QString unavailableReason() const = 0;
    // Installs the one process-wide press callback, called on the main thread
    // with the id given at registration. False when it could not be installed.
    virtual bool installHandler(PressHandler onPress) = 0;
    // Grabs the combination; none when the system refuses it (another
    // application holds it, or grabs are unavailable).
    virtual std::optional<Registration> registerHotkey(const Request &request) = 0;
    virtual void unregisterHotkey(Registration registration) = 0;
    // The current keyboard layout's name for the key at that code; empty when
    // it has none.
    virtual QString keyName(std::uint32_t keyCode) const = 0;
    // Called on the main thread after the keyboard layout changed.
    virtual void setOnKeymapChanged(std::function<void()> callback) = 0;

    // The desktop refused the registration after accepting it, or bound it
    // to no key.
    virtual bool isRefused(Registration) const { return false; }
    // The keys the desktop says trigger the registration, in its words; empty
    // where the stored keys are what is pressed.
    virtual QString triggerText(Registration) const { return QString(); }
    // Called on the main thread after the desktop answered or changed what
    // registrations are bound to, or after unavailableReason changed.
    virtual void setOnBindingsChanged(std::function<void()>) { }
};

} // namespace quorvel
