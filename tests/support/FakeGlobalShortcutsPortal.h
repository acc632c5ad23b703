#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

namespace quorvel::testing {

// The desktop portal's GlobalShortcuts interface as a small desktop of its
// own, on a connection of a (private) session bus: sessions, binding with
// the preferred triggers, the answers through Request objects' Response
// signals, and what a desktop does on its own (presses, changed triggers,
// going away). Runs on the main thread; the portal's clients see it only
// through the bus.
class FakeGlobalShortcutsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    using Described = QList<QPair<QString, QVariantMap>>;
    struct Bind {
        QString session;
        // Name, preferred trigger, description, in the order sent.
        QList<QStringList> shortcuts;
    };

    // Owns the portal's name on `bus`. Without `offersShortcuts` the name is
    // there but not the interface, as on a desktop whose portal has no
    // global shortcuts.
    explicit FakeGlobalShortcutsPortal(const QDBusConnection &bus, bool offersShortcuts = true);
    ~FakeGlobalShortcutsPortal() override;

    uint version() const { return 1; }

    // What the desktop does with the shortcuts it binds: a trigger of its own
    // choosing for a name, no keys at all for a refused one (the answer
    // lists it with an empty trigger); answers without the list, so the
    // client asks with ListShortcuts; answers a bind with this response code.
    QHash<QString, QString> chosenTriggers;
    QSet<QString> refused;
    bool answerBindWithoutList = false;
    uint bindResponse = 0;
    // Keeps the answer to the next binds until answerHeldBinds(); never
    // answers ListShortcuts.
    bool holdBindAnswers = false;
    bool ignoreListCalls = false;

    QStringList sessions;
    QStringList closedSessions;
    QList<Bind> binds;
    int listCalls = 0;
    // The triggers as the desktop shows them now, by name.
    QHash<QString, QString> triggers;

    void answerHeldBinds();
    // The user presses and releases a bound shortcut.
    void press(const QString &name);
    void release(const QString &name);
    // Returns once the client's connection has taken in everything sent to
    // it so far: what it delivers is then waiting in the client's event loop.
    bool reachedClient(int timeoutMs = 5000);
    // The user gives a shortcut other keys in the desktop's settings.
    void changeTrigger(const QString &name, const QString &trigger);
    // The portal stops, and starts again (it knows no old session then).
    void stop();
    void start();
    bool isRunning() const { return m_running; }

    // The human text a desktop shows for a trigger string ("CTRL+ALT+a" is
    // "Ctrl+Alt+A").
    static QString describe(const QString &trigger);

public slots:
    QDBusObjectPath CreateSession(const QVariantMap &options);
    // The list's type spelt out: QtDBus finds slots' types by their names.
    QDBusObjectPath BindShortcuts(const QDBusObjectPath &session, const QList<QPair<QString, QVariantMap>> &shortcuts,
                                  const QString &parentWindow, const QVariantMap &options);
    QDBusObjectPath ListShortcuts(const QDBusObjectPath &session, const QVariantMap &options);

private:
    class SessionObjects;
    struct HeldAnswer {
        QString client;
        QString request;
        QVariantMap results;
        uint response;
    };

    QString objectPath(const QString &kind, const QString &token) const;
    void respond(const QString &client, const QString &request, uint response, const QVariantMap &results);
    void emitSignal(const QString &name, const QVariantList &arguments);
    Described current() const;

    QDBusConnection m_bus;
    bool m_offers;
    bool m_running = false;
    SessionObjects *m_sessionObjects;
    QString m_client;
    QString m_session;
    // The names of the last bind, in order, with their descriptions.
    QList<QPair<QString, QString>> m_bound;
    QList<HeldAnswer> m_held;
};

} // namespace quorvel::testing
