#pragma once

#include "Quorvel/hotkeys/HotkeyBinding.h"
#include "platform/Scheduler.h"
#include "platform/hotkeys/IHotkeyBackend.h"

#include <QHash>
#include <QList>
#include <QObject>

namespace quorvel {

// The owner of every system-wide shortcut grab and of the action behind each.
// One per process (the application model holds it); main thread only.
//
// Every registration replaces all earlier ones. Ids are handed out once per
// process and never again, so a press queued before a re-registration finds
// no action instead of running the action that now holds its old number.
// Where the desktop decides about the grabs after the registration (the
// desktop portal), its later answer renews the failed list as a layout
// change does, and the keys it reports are what displayText shows.
class HotkeyCenter final : public QObject {
    Q_OBJECT
public:
    HotkeyCenter(IHotkeyBackend &backend, Scheduler &mainLoop, QObject *parent = nullptr);
    // Releases the grabs: nothing could answer their presses any more.
    ~HotkeyCenter() override;

    // Releases every grab, then grabs the bindings in order. Returns the
    // shortcuts not grabbed, in binding order: a combination (key code and
    // the four modifier bits) already seen in this list, or one the system
    // refuses. A refused shortcut uses no id. While suspended nothing is
    // grabbed and the result is empty.
    QList<Hotkey> registerBindings(const QList<HotkeyBinding> &bindings);
    // A press of the grab with this id: `fire` runs later on the main loop.
    void handlePress(std::uint32_t id);
    // Runs the action that holds `id` when it runs; an unknown id does nothing.
    void fire(std::uint32_t id);

    // The stored modifier mask of a key event's flags.
    static std::uint32_t carbonModifiers(std::uint64_t flags);

    // A recorder records: every grab is released and registrations grab
    // nothing until it ends, so no list change brings grabs back meanwhile.
    // Ending registers nothing by itself; the owner of the shortcuts does.
    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }

    bool isHandlerInstalled() const { return m_handlerInstalled; }
    // Ids of the current grabs, in registration order.
    QList<std::uint32_t> registeredIDs() const;
    // Why shortcuts cannot work system-wide in this session; empty when they can.
    QString unavailableReason() const { return m_backend.unavailableReason(); }
    // The shortcut as the desktop says it is triggered where it says so,
    // else in Linux names, with the current keyboard layout's name for its
    // key.
    QString displayText(const Hotkey &hotkey) const;
    // The same names one by one, for a shortcut shown as keycaps.
    QStringList displayKeys(const Hotkey &hotkey) const;

signals:
    // Names shown for shortcuts may differ now: the keyboard layout changed,
    // or the desktop bound other keys.
    void keymapChanged();
    // After a layout change the last bindings were grabbed again, or the
    // desktop answered about them; `failed` as registerBindings returns it.
    void registrationRenewed(const QList<Hotkey> &failed);
    void suspendedChanged(bool suspended);
    void unavailableReasonChanged();

private:
    struct Grab {
        IHotkeyBackend::Registration registration;
        std::uint32_t id;
        Hotkey hotkey;
    };

    void releaseAll();
    // What the desktop says triggers the grab of these keys; empty when it
    // says nothing (or nothing is grabbed).
    QString triggerText(const Hotkey &hotkey) const;
    void keymapDidChange();
    void bindingsDidChange();
    // The last registration's failures as they stand now.
    QList<Hotkey> currentFailures() const;

    IHotkeyBackend &m_backend;
    Scheduler &m_mainLoop;
    QList<Grab> m_grabs;
    QHash<std::uint32_t, std::function<void()>> m_actions;
    // The actions of the grabs a layout change replaced with the same list.
    QHash<std::uint32_t, std::function<void()>> m_actionsBeforeKeymapChange;
    QList<HotkeyBinding> m_lastBindings;
    // Each binding of the last registration, in order, with its grab when it
    // has one.
    QList<std::pair<Hotkey, std::optional<IHotkeyBackend::Registration>>> m_outcomes;
    QString m_reason;
    bool m_handlerInstalled = false;
    bool m_suspended = false;
    std::uint32_t m_nextID = 1;
};

} // namespace quorvel
