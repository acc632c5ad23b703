#pragma once

#include "platform/hotkeys/IHotkeyBackend.h"
#include "tools/fakes/CallLog.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace quorvel::testing {

// Key grabs without a keyboard: the test refuses combinations, makes the
// handler fail to install, presses keys and changes the layout; and, as a
// desktop that answers later does, refuses grabs it accepted or reports other
// keys for them.
class FakeHotkeyBackend final : public IHotkeyBackend {
public:
    struct Grab {
        Registration registration = 0;
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        std::uint32_t id = 0;
        QString name;
        QString description;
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
    // What the desktop answers later, by combination: refused after all, or
    // triggered by keys of its own choosing.
    QSet<QPair<std::uint32_t, std::uint32_t>> refusedLater;
    QHash<QPair<std::uint32_t, std::uint32_t>, QString> triggers;
    std::function<void()> onBindingsChanged;

    QString unavailableReason() const override { return reason; }
    bool installHandler(PressHandler onPress) override
    {
        m_log.add(QStringLiteral("hotkeys.installHandler"));
        ++installCalls;
        if (!installSucceeds)
            return false;
        handler = std::move(onPress);
        return true;
    }
    std::optional<Registration> registerHotkey(const Request &request) override
    {
        m_log.add(
            QStringLiteral("hotkeys.register %1-%2 id %3").arg(request.keyCode).arg(request.modifiers).arg(request.id));
        if (!reason.isEmpty() || refused.contains({request.keyCode, request.modifiers}))
            return std::nullopt;
        const Registration registration = m_next++;
        grabs << Grab{registration, request.keyCode, request.modifiers, request.id, request.name, request.description};
        return registration;
    }
    void unregisterHotkey(Registration registration) override
    {
        m_log.add(QStringLiteral("hotkeys.unregister"));
        released << registration;
        grabs.removeIf([registration](const Grab &grab) { return grab.registration == registration; });
    }
    QString keyName(std::uint32_t keyCode) const override { return names.value(keyCode); }
    void setOnKeymapChanged(std::function<void()> callback) override { onKeymapChanged = std::move(callback); }
    bool isRefused(Registration registration) const override
    {
        const Grab *grab = find(registration);
        return grab && refusedLater.contains({grab->keyCode, grab->modifiers});
    }
    QString triggerText(Registration registration) const override
    {
        const Grab *grab = find(registration);
        return grab ? triggers.value({grab->keyCode, grab->modifiers}) : QString();
    }
    void setOnBindingsChanged(std::function<void()> callback) override { onBindingsChanged = std::move(callback); }

    // A press of a grabbed combination reaches the handler with its id;
    // false when nothing grabs it.
    bool press(std::uint32_t keyCode, std::uint32_t modifiers)
    {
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
    // The desktop's answer about refusedLater and triggers arrives.
    void reportBindings()
    {
        if (onBindingsChanged)
            onBindingsChanged();
    }
    const Grab *grabNamed(const QString &name) const
    {
        for (const Grab &grab : grabs)
            if (grab.name == name)
                return &grab;
        return nullptr;
    }

private:
    const Grab *find(Registration registration) const
    {
        for (const Grab &grab : grabs)
            if (grab.registration == registration)
                return &grab;
        return nullptr;
    }

    CallLog &m_log;
    Registration m_next = 1;
};

} // namespace quorvel::testing
