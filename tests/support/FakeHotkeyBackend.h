/*
 * Keeps hotkey registrations in a list and lets the test play the keyboard. installHandler stores
 * the callback, registerHotkey adds a grab, and press() looks the combination up and calls the
 * handler with the grab's id. Installing, registering and unregistering are also written to the
 * shared CallLog, which must outlive this object, so their order can be checked against other
 * logged calls.
 */
#pragma once

#include "platform/hotkeys/IHotkeyBackend.h"
#include "tests/support/CallLog.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace quorvel::testing {

// Key grabs without a keyboard: the test refuses combinations, makes the
// handler fail to install, presses keys and changes the layout.
class FakeHotkeyBackend final : public IHotkeyBackend {
public:
    struct Grab {
        Registration registration = 0;
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        std::uint32_t id = 0;
    };

    explicit FakeHotkeyBackend(CallLog &log) : m_log(log) { }

    QString reason;
    bool installSucceeds = true;
    int installCalls = 0;
    PressHandler handler;
    // Combinations (keyCode, modifiers) that some other program holds.
    QSet<QPair<std::uint32_t, std::uint32_t>> refused;
    QList<Grab> grabs;
    QList<Registration> released;
    QHash<std::uint32_t, QString> names;
    std::function<void()> onKeymapChanged;

    QString unavailableReason() const override { return reason; }
    bool installHandler(PressHandler onPress) override
    {
        m_log.add(QStringLiteral("hotkeys.installHandler"));
        ++installCalls;
        // A failed install is still logged and counted, and leaves any earlier handler in place.
        if (!installSucceeds)
            return false;
        handler = std::move(onPress);
        return true;
    }
    std::optional<Registration> registerHotkey(std::uint32_t keyCode, std::uint32_t modifiers,
                                               std::uint32_t id) override
    {
        m_log.add(QStringLiteral("hotkeys.register %1-%2 id %3").arg(keyCode).arg(modifiers).arg(id));
        // Only `refused` and a non-empty `reason` block a grab; registering the same combination
        // twice succeeds and gives two grabs.
        if (!reason.isEmpty() || refused.contains({keyCode, modifiers}))
            return std::nullopt;
        // Numbers start at 1 and are not reused after release, so 0 stays the mark of an unset
        // Grab.
        const Registration registration = m_next++;
        grabs << Grab{registration, keyCode, modifiers, id};
        return registration;
    }
    void unregisterHotkey(Registration registration) override
    {
        m_log.add(QStringLiteral("hotkeys.unregister"));
        // Recorded even when no grab has this registration.
        released << registration;
        grabs.removeIf([registration](const Grab &grab) { return grab.registration == registration; });
    }
    QString keyName(std::uint32_t keyCode) const override { return names.value(keyCode); }
    void setOnKeymapChanged(std::function<void()> callback) override { onKeymapChanged = std::move(callback); }

    // A press of a grabbed combination reaches the handler with its id;
    // false when nothing grabs it.
    bool press(std::uint32_t keyCode, std::uint32_t modifiers)
    {
        // The first match wins, and a grab counts as hit even without a handler. Returning right
        // after the call keeps the loop off a list the handler may have changed.
        for (const Grab &grab : grabs) {
            if (grab.keyCode == keyCode && grab.modifiers == modifiers) {
                if (handler)
                    handler(grab.id);
                return true;
            }
        }
        return false;
    }
    void changeKeymap()
    {
        if (onKeymapChanged)
            onKeymapChanged();
    }

private:
    CallLog &m_log;
    Registration m_next = 1;
};

} // namespace quorvel::testing
