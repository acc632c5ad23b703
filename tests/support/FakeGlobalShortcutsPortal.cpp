/*
 * Answers the portal's method calls over the bus the way a desktop would, in two steps: the call
 * returns a Request path at once, and the result follows as a Response signal on that path. One
 * client and one session are current at a time; CreateSession sets both, and the binding calls are
 * checked against that session. Binding fills the ordered names and their triggers, from which the
 * lists sent to the client are built. Signals the desktop sends on its own go to the current
 * client and are dropped once its session is closed or the portal is stopped.
 */
#include "tests/support/FakeGlobalShortcutsPortal.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QTimer>

namespace quorvel::testing {

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
} // namespace

// The Session objects: every path under the portal's "session" folder
// answers Close.
class FakeGlobalShortcutsPortal::SessionObjects : public QDBusVirtualObject {
public:
    explicit SessionObjects(FakeGlobalShortcutsPortal &portal) : m_portal(portal) { }
    QString introspect(const QString &) const override { return QString(); }
    // Returning false leaves the message unhandled, so QtDBus answers the caller with an error.
    // Only Close on the Session interface is taken.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.portal.Session")
            || message.member() != QLatin1String("Close"))
            return false;
        // A path is recorded even if it is not the current session. Only closing the current one
        // clears m_session, after which emitSignal sends nothing and binds for that path are
        // refused.
        m_portal.closedSessions << message.path();
        if (message.path() == m_portal.m_session)
            m_portal.m_session.clear();
        if (!message.isReplyRequired())
            return true;
        return connection.send(message.createReply());
    }

private:
    FakeGlobalShortcutsPortal &m_portal;
};

FakeGlobalShortcutsPortal::FakeGlobalShortcutsPortal(const QDBusConnection &bus, bool offersShortcuts)
    : m_bus(bus), m_offers(offersShortcuts), m_sessionObjects(new SessionObjects(*this))
{
    // QtDBus can only marshal the list of name and property map pairs once both types are
    // registered, so this comes before start() exports the slots that use them.
    qDBusRegisterMetaType<QPair<QString, QVariantMap>>();
    qDBusRegisterMetaType<Described>();
    start();
}

FakeGlobalShortcutsPortal::~FakeGlobalShortcutsPortal()
{
    // The virtual object must be off the bus before it is deleted, since the connection would
    // otherwise keep a pointer to it.
    stop();
    delete m_sessionObjects;
}

void FakeGlobalShortcutsPortal::start()
{
    if (m_running)
        return;
    m_running = true;
    // The objects are exported before the name is taken, so a client that reacts to the name
    // appearing finds them already there.
    if (m_offers) {
        m_bus.registerObject(portalPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
        m_bus.registerVirtualObject(portalPath + QStringLiteral("/session"), m_sessionObjects,
                                    QDBusConnection::SubPath);
    }
    m_bus.registerService(service);
}

void FakeGlobalShortcutsPortal::stop()
{
    if (!m_running)
        return;
    m_running = false;
    // The name goes first, the reverse of start(). Session state is forgotten, while the records
    // sessions, closedSessions, binds and listCalls stay, so a test can compare across a restart.
    m_bus.unregisterService(service);
    m_bus.unregisterObject(portalPath + QStringLiteral("/session"), QDBusConnection::UnregisterTree);
    m_bus.unregisterObject(portalPath);
    m_session.clear();
    m_client.clear();
    m_bound.clear();
    triggers.clear();
    m_held.clear();
}

// Works only while a D-Bus call is being handled, because the sender comes from message(). Sender
// ":1.42" with kind "request" and token "t1" gives
// "/org/freedesktop/portal/desktop/request/1_42/t1".
QString FakeGlobalShortcutsPortal::objectPath(const QString &kind, const QString &token) const
{
    QString sender = message().service();
    sender.remove(0, 1);
    sender.replace(u'.', u'_');
    return portalPath + u'/' + kind + u'/' + sender + u'/' + token;
}

// The client and path are passed in because message() no longer refers to the call when the timer
// fires. With `this` as context, a pending answer is dropped if the portal is destroyed first.
void FakeGlobalShortcutsPortal::respond(const QString &client, const QString &request, uint response,
                                        const QVariantMap &results)
{
    // After the method's own reply, as a portal answers.
    QTimer::singleShot(0, this, [this, client, request, response, results] {
        QDBusMessage signal = QDBusMessage::createTargetedSignal(
            client, request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << results;
        m_bus.send(signal);
    });
}

void FakeGlobalShortcutsPortal::emitSignal(const QString &name, const QVariantList &arguments)
{
    if (m_client.isEmpty() || m_session.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createTargetedSignal(m_client, portalPath, shortcutsInterface, name);
    signal.setArguments(arguments);
    m_bus.send(signal);
}

// Follows the order of the last bind. A name without an entry in triggers is still listed, with an
// empty trigger description.
FakeGlobalShortcutsPortal::Described FakeGlobalShortcutsPortal::current() const
{
    Described list;
    for (const auto &[name, description] : m_bound)
        list.append({name,
                     {{QStringLiteral("description"), description},
                      {QStringLiteral("trigger_description"), triggers.value(name)}}});
    return list;
}

QDBusObjectPath FakeGlobalShortcutsPortal::CreateSession(const QVariantMap &options)
{
    const QString request
        = objectPath(QStringLiteral("request"), options.value(QStringLiteral("handle_token")).toString());
    // A new session replaces the current one without an entry in closedSessions. Clearing the
    // triggers makes the next bind choose keys afresh.
    m_client = message().service();
    m_session = objectPath(QStringLiteral("session"), options.value(QStringLiteral("session_handle_token")).toString());
    m_bound.clear();
    triggers.clear();
    sessions << m_session;
    // The portal gives the handle as a string.
    respond(m_client, request, 0, {{QStringLiteral("session_handle"), m_session}});
    return QDBusObjectPath(request);
}

QDBusObjectPath FakeGlobalShortcutsPortal::BindShortcuts(const QDBusObjectPath &session,
                                                         const QList<QPair<QString, QVariantMap>> &shortcuts,
                                                         const QString &, const QVariantMap &options)
{
    const QString request
        = objectPath(QStringLiteral("request"), options.value(QStringLiteral("handle_token")).toString());
    // Checked before anything is recorded, so a refused bind leaves binds and the current
    // shortcuts untouched. After sendErrorReply QtDBus sends no normal reply, so the empty path
    // never reaches the client.
    if (session.path() != m_session) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Invalid session"));
        return {};
    }
    Bind bind{session.path(), {}};
    m_bound.clear();
    // Precedence is: keys already known, then chosenTriggers, then the preferred trigger as text;
    // refusal overrides them all. With nothing else set, "CTRL+b" becomes "Ctrl+B". A refused name
    // is stored with an empty trigger, which counts as known, so it stays empty in later binds of
    // this session.
    QHash<QString, QString> bound;
    for (const auto &[name, properties] : shortcuts) {
        const QString preferred = properties.value(QStringLiteral("preferred_trigger")).toString();
        const QString description = properties.value(QStringLiteral("description")).toString();
        bind.shortcuts << QStringList{name, preferred, description};
        m_bound.append({name, description});
        // A shortcut the desktop already knows keeps its keys.
        QString trigger
            = triggers.contains(name) ? triggers.value(name) : chosenTriggers.value(name, describe(preferred));
        if (refused.contains(name))
            trigger.clear();
        bound.insert(name, trigger);
    }
    // Replaces the whole map, so a name left out of this bind loses its keys.
    triggers = bound;
    binds << bind;
    QVariantMap results;
    if (!answerBindWithoutList)
        results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(current()));
    // A held answer keeps the list and response code as they are now; later changes to triggers or
    // bindResponse do not alter it.
    if (holdBindAnswers)
        m_held.append({message().service(), request, results, bindResponse});
    else
        respond(message().service(), request, bindResponse, results);
    return QDBusObjectPath(request);
}

QDBusObjectPath FakeGlobalShortcutsPortal::ListShortcuts(const QDBusObjectPath &session, const QVariantMap &options)
{
    const QString request
        = objectPath(QStringLiteral("request"), options.value(QStringLiteral("handle_token")).toString());
    // Counts calls with a wrong session too, as well as those left unanswered by ignoreListCalls.
    ++listCalls;
    if (session.path() != m_session) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Invalid session"));
        return {};
    }
    if (!ignoreListCalls)
        respond(message().service(), request, 0, {{QStringLiteral("shortcuts"), QVariant::fromValue(current())}});
    return QDBusObjectPath(request);
}

void FakeGlobalShortcutsPortal::answerHeldBinds()
{
    // The list is emptied first, so each held answer is sent once. They still go out through
    // respond(), on a later pass of the event loop.
    const QList<HeldAnswer> held = std::exchange(m_held, {});
    for (const HeldAnswer &answer : held)
        respond(answer.client, answer.request, answer.response, answer.results);
}

// The name is not checked against the bound ones, so a test can also press an unknown shortcut.
// The fixed timestamps put a release 100 after its press.
void FakeGlobalShortcutsPortal::press(const QString &name)
{
    emitSignal(QStringLiteral("Activated"),
               {QVariant::fromValue(QDBusObjectPath(m_session)), name, qulonglong(1000), QVariantMap()});
}

void FakeGlobalShortcutsPortal::release(const QString &name)
{
    emitSignal(QStringLiteral("Deactivated"),
               {QVariant::fromValue(QDBusObjectPath(m_session)), name, qulonglong(1100), QVariantMap()});
}

bool FakeGlobalShortcutsPortal::reachedClient(int timeoutMs)
{
    if (m_client.isEmpty())
        return false;
    // The bus keeps one sender's messages in order, and the client's D-Bus
    // library answers a ping as it reads it, after what came before.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        m_client, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // An error or a timeout gives another message type, hence false. Blocking runs no event loop
    // here, so answers still waiting in respond()'s timer are not covered by this ping.
    return m_bus.call(ping, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

void FakeGlobalShortcutsPortal::changeTrigger(const QString &name, const QString &trigger)
{
    // The text is stored as given, without describe(). A name outside the last bind is stored but
    // does not appear in the list sent.
    triggers.insert(name, trigger);
    emitSignal(QStringLiteral("ShortcutsChanged"),
               {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(current())});
}

// Modifier names match in capitals only; other parts longer than one character pass unchanged, so
// "LOGO+SHIFT+F5" becomes "Meta+Shift+F5". An empty trigger stays empty.
QString FakeGlobalShortcutsPortal::describe(const QString &trigger)
{
    static const QHash<QString, QString> modifiers{{QStringLiteral("CTRL"), QStringLiteral("Ctrl")},
                                                   {QStringLiteral("ALT"), QStringLiteral("Alt")},
                                                   {QStringLiteral("SHIFT"), QStringLiteral("Shift")},
                                                   {QStringLiteral("LOGO"), QStringLiteral("Meta")},
                                                   {QStringLiteral("NUM"), QStringLiteral("Num")}};
    QStringList parts = trigger.split(u'+', Qt::SkipEmptyParts);
    for (QString &part : parts) {
        if (modifiers.contains(part))
            part = modifiers.value(part);
        else if (part.size() == 1)
            part = part.toUpper();
    }
    return parts.join(u'+');
}

} // namespace quorvel::testing
