#pragma once

#include "platform/hotkeys/IHotkeyBackend.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <map>

class QDBusMessage;
class QDBusServiceWatcher;

namespace quorvel {

class PortalRequest;

// System-wide shortcuts through the desktop portal's GlobalShortcuts
// interface, for Wayland sessions where the desktop offers it. Main thread
// only.
//
// One session serves the whole run (a new one only when the portal itself
// was restarted). The portal binds the whole list at once by name, so every
// change of the registrations sends the current list again, once per turn
// of the main loop. The portal answers later and may bind other keys than
// the preferred ones, or none: until its answer a registration counts as
// bound; a shortcut it leaves without keys counts as refused; the keys it
// reports (in the answer, by ListShortcuts, or later by ShortcutsChanged)
// are the trigger text. A press arrives as Activated for a name and reaches
// the handler with the id of the registration holding that name now;
// a repeated Activated without a Deactivated between is a held key and is
// dropped, once the portal has shown that it reports releases.
class PortalHotkeyBackend final : public QObject, public IHotkeyBackend {
    Q_OBJECT
public:
    static constexpr int probeTimeoutMs = 5000;

    // Whether the portal on `bus` offers global shortcuts. Asks the portal,
    // which the bus may start for it; waits at most `timeoutMs`.
    static bool isOffered(const QDBusConnection &bus, int timeoutMs = probeTimeoutMs);

    explicit PortalHotkeyBackend(const QDBusConnection &bus, QObject *parent = nullptr);
    // Closes the session: the desktop forgets the bindings with it.
    ~PortalHotkeyBackend() override;

    QString unavailableReason() const override;
    bool installHandler(PressHandler onPress) override;
    std::optional<Registration> registerHotkey(const Request &request) override;
    void unregisterHotkey(Registration registration) override;
    QString keyName(std::uint32_t keyCode) const override;
    void setOnKeymapChanged(std::function<void()> callback) override;
    bool isRefused(Registration registration) const override;
    QString triggerText(Registration registration) const override;
    void setOnBindingsChanged(std::function<void()> callback) override;

    // How long ListShortcuts may go unanswered before the list waits no
    // longer for it.
    void setListTimeout(int milliseconds) { m_listTimeoutMs = milliseconds; }
    // The session's object path; empty while none is open.
    QString sessionHandle() const { return m_session; }
    // No answer is awaited and no list waits to be sent.
    bool isSettled() const;

private slots:
    void activated(const QDBusMessage &message);
    void deactivated(const QDBusMessage &message);
    void shortcutsChanged(const QDBusMessage &message);
    void portalOwnerChanged(const QString &service, const QString &oldOwner, const QString &newOwner);

private:
    enum class State { pending, bound, refused };
    struct Shortcut {
        std::uint32_t id = 0;
        QString name;
        QString description;
        QString preferredTrigger;
        State state = State::pending;
        QString trigger;
    };
    using Described = QList<QPair<QString, QVariantMap>>;

    void createSession();
    void sessionCreated(std::uint32_t response, const QVariantMap &results);
    void scheduleBind();
    void bind();
    void bound(std::uint32_t response, const QVariantMap &results);
    void listShortcuts();
    void listed(std::uint32_t response, const QVariantMap &results);
    // The portal's word on the shortcuts it lists; with `complete`, one it
    // leaves out has no keys.
    void apply(const Described &shortcuts, bool complete);
    void refuseAll();
    void portalGone();
    void notify();
    const Shortcut *shortcutNamed(const QString &name) const;
    bool fromOurSession(const QDBusMessage &message) const;
    void connectSignals(bool on);

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    QString m_session;
    bool m_gone = false;
    // The one call whose answer is awaited: the session, a bind or a list.
    QPointer<PortalRequest> m_request;
    // The registrations changed since the list was last sent.
    bool m_changed = false;
    bool m_bindQueued = false;
    std::map<Registration, Shortcut> m_shortcuts;
    Registration m_next = 1;
    PressHandler m_onPress;
    std::function<void()> m_onBindingsChanged;
    QSet<QString> m_held;
    bool m_reportsReleases = false;
    int m_listTimeoutMs = 10000;
};

} // namespace quorvel
