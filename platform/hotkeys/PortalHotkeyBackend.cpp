/*
 * Keeps the registrations in a map and mirrors them to the desktop portal with asynchronous calls:
 * a session is created, the whole list is bound in it, and the list is asked for when the bind
 * answer carries none. m_request lets one call be under way at a time, and m_changed marks the
 * list last sent as out of date. Each answer handler clears m_request first, and an answer to an
 * outdated list is dropped in favour of a new bind. Answers and change signals update the stored
 * states before the callback runs. When the portal leaves the bus the session is dropped, but the
 * registrations stay and are bound again on its return.
 */
#include "platform/hotkeys/PortalHotkeyBackend.h"

#include "platform/Logger.h"
#include "platform/hotkeys/HotkeySession.h"
#include "platform/hotkeys/PortalRequest.h"
#include "platform/hotkeys/PortalTrigger.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace quorvel {

namespace {

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// The session's last path element. The desktop may keep what the user
// changed about the shortcuts under it, so it stays the same across runs.
const QString sessionToken = QStringLiteral("quorvel");

// Brings a handle sent as an object path and one sent as a plain string to the same text, so that
// fromOurSession can compare a signal's handle with the stored one.
QString objectPathText(const QVariant &value)
{
    if (value.canConvert<QDBusObjectPath>() && value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

bool PortalHotkeyBackend::isOffered(const QDBusConnection &bus, int timeoutMs)
{
    // Without a bus connection there is nobody to ask, so the answer is no at once, without the
    // wait.
    if (!bus.isConnected())
        return false;
    QDBusMessage get
        = QDBusMessage::createMethodCall(PortalRequest::service(), PortalRequest::path(),
                                         QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << shortcutsInterface << QStringLiteral("version");
    // The call blocks the calling thread until the reply or the timeout. An error reply, such as
    // one for an unknown interface, counts as not offered.
    const QDBusMessage reply = QDBusConnection(bus).call(get, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // Properties.Get wraps the value in a D-Bus variant, which has to be opened before the number
    // can be read. A value that is no number reads as 0 and fails the test.
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toUInt() >= 1;
}

PortalHotkeyBackend::PortalHotkeyBackend(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    // Qt can marshal the shortcut list only once both the pair and the list of pairs are
    // registered, so this comes before any call that carries one.
    qDBusRegisterMetaType<QPair<QString, QVariantMap>>();
    qDBusRegisterMetaType<Described>();
    m_watcher
        = new QDBusServiceWatcher(PortalRequest::service(), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &PortalHotkeyBackend::portalOwnerChanged);
    // Signals and the owner watcher are connected before the session is asked for, so nothing sent
    // after its creation is missed. Until the handle is stored, fromOurSession turns the signals
    // away.
    connectSignals(true);
    createSession();
}

PortalHotkeyBackend::~PortalHotkeyBackend()
{
    connectSignals(false);
    // NoBlock sends the message without waiting for a reply, so a slow portal does not hold up
    // destruction.
    if (!m_session.isEmpty())
        m_bus.call(QDBusMessage::createMethodCall(PortalRequest::service(), m_session, sessionInterface,
                                                  QStringLiteral("Close")),
                   QDBus::NoBlock);
}

void PortalHotkeyBackend::connectSignals(bool on)
{
    // One table serves both connecting and disconnecting, because a disconnect takes effect only
    // with the same arguments as the connect. The slots are matched by their signature text, so
    // renaming one means changing it here too.
    const std::pair<const char *, const char *> signalSlots[] = {
        {"Activated", SLOT(activated(QDBusMessage))},
        {"Deactivated", SLOT(deactivated(QDBusMessage))},
        {"ShortcutsChanged", SLOT(shortcutsChanged(QDBusMessage))},
    };
    for (const auto &[name, slot] : signalSlots) {
        if (on)
            m_bus.connect(PortalRequest::service(), PortalRequest::path(), shortcutsInterface,
                          QString::fromLatin1(name), this, slot);
        else
            m_bus.disconnect(PortalRequest::service(), PortalRequest::path(), shortcutsInterface,
                             QString::fromLatin1(name), this, slot);
    }
}

QString PortalHotkeyBackend::unavailableReason() const
{
    return m_gone ? HotkeySession::portalGoneReason() : QString();
}

bool PortalHotkeyBackend::installHandler(PressHandler onPress)
{
    m_onPress = std::move(onPress);
    return true;
}

// Always returns a registration, even before a session exists; a refusal shows later through
// isRefused. The portal call itself is left to scheduleBind.
std::optional<IHotkeyBackend::Registration> PortalHotkeyBackend::registerHotkey(const Request &request)
{
    // Kept while the portal is away, so it binds them when it is back.
    Shortcut shortcut;
    shortcut.id = request.id;
    // The portal refuses a list with a nameless shortcut.
    shortcut.name = request.name.isEmpty() ? QStringLiteral("shortcut%1").arg(request.id) : request.name;
    shortcut.description = request.description.isEmpty() ? shortcut.name : request.description;
    shortcut.preferredTrigger = PortalTrigger::fromStoredKey(request.keyCode, request.modifiers, request.display);
    // Numbers start at 1 and are not reused, so a registration kept after its removal finds
    // nothing instead of a newer shortcut.
    const Registration registration = m_next++;
    m_shortcuts.emplace(registration, std::move(shortcut));
    scheduleBind();
    return registration;
}

void PortalHotkeyBackend::unregisterHotkey(Registration registration)
{
    // An unknown or already removed registration erases nothing and causes no new bind.
    if (m_shortcuts.erase(registration))
        scheduleBind();
}

QString PortalHotkeyBackend::keyName(std::uint32_t) const
{
    // A Wayland client sees no keyboard map outside its own windows.
    return QString();
}

void PortalHotkeyBackend::setOnKeymapChanged(std::function<void()>)
{ }

bool PortalHotkeyBackend::isRefused(Registration registration) const
{
    // An unknown registration is not refused. A known one counts as refused for as long as the
    // portal is away, whatever its stored state; a pending one does not.
    const auto found = m_shortcuts.find(registration);
    return found != m_shortcuts.end() && (m_gone || found->second.state == State::refused);
}

QString PortalHotkeyBackend::triggerText(Registration registration) const
{
    const auto found = m_shortcuts.find(registration);
    return found != m_shortcuts.end() && !m_gone ? found->second.trigger : QString();
}

void PortalHotkeyBackend::setOnBindingsChanged(std::function<void()> callback)
{
    m_onBindingsChanged = std::move(callback);
}

bool PortalHotkeyBackend::isSettled() const
{
    // These cover the stages of a change: an answer awaited, a bind queued on the main loop, and a
    // change held back until a session or an answer arrives.
    return !m_request && !m_bindQueued && !m_changed;
}

void PortalHotkeyBackend::createSession()
{
    // The request is a child of this object, so the captured pointer cannot outlive it: destroying
    // the backend deletes the request and drops the answer.
    m_request = PortalRequest::send(
        m_bus, shortcutsInterface, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), sessionToken}},
        [this](std::uint32_t response, const QVariantMap &results) { sessionCreated(response, results); }, this);
}

void PortalHotkeyBackend::sessionCreated(std::uint32_t response, const QVariantMap &results)
{
    // Cleared first, because bind returns early while a request is set.
    m_request = nullptr;
    const QString handle = objectPathText(results.value(QStringLiteral("session_handle")));
    if (response != PortalRequest::success || handle.isEmpty()) {
        Logger::log(
            QStringLiteral("global shortcuts: the desktop portal opened no session (response %1)").arg(response));
        refuseAll();
        notify();
        return;
    }
    m_session = handle;
    // Whatever was registered meanwhile goes out now.
    m_changed = true;
    // bind sends nothing unless m_changed is set, and after a portal restart the registrations may
    // not have changed since the last list. Setting it makes the new session get the list anyway.
    // A bind still queued then finds the flag cleared and does nothing.
    bind();
}

void PortalHotkeyBackend::scheduleBind()
{
    m_changed = true;
    if (m_bindQueued)
        return;
    // One list for a whole burst of unregistrations and registrations.
    m_bindQueued = true;
    // Runs on a later pass of the main loop, and not at all if this object is destroyed before.
    // Removing five shortcuts and adding five in one go marks the list ten times but queues a
    // single bind.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bindQueued = false;
            bind();
        },
        Qt::QueuedConnection);
}

void PortalHotkeyBackend::bind()
{
    // Returning here loses nothing, as m_changed stays set: sessionCreated, bound and listed each
    // call bind again when what held it back is over.
    if (m_gone || m_session.isEmpty() || m_request || !m_changed)
        return;
    // Cleared before sending, so a change made while the answer is awaited sets it again and marks
    // that answer as outdated.
    m_changed = false;
    Described list;
    for (const auto &[registration, shortcut] : m_shortcuts) {
        QVariantMap properties{{QStringLiteral("description"), shortcut.description}};
        // Without a usable trigger the property is left out, and the shortcut is still listed
        // under its name.
        if (!shortcut.preferredTrigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), shortcut.preferredTrigger);
        list.append({shortcut.name, properties});
    }
    m_request = PortalRequest::send(
        m_bus, shortcutsInterface, QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(list), QString()}, {},
        [this](std::uint32_t response, const QVariantMap &results) { bound(response, results); }, this);
}

void PortalHotkeyBackend::bound(std::uint32_t response, const QVariantMap &results)
{
    m_request = nullptr;
    // Checked before the response code, so even a failed answer is dropped when a newer list is
    // waiting to go out.
    if (m_changed) {
        // The answer is about a list that is no longer ours.
        bind();
        return;
    }
    if (response != PortalRequest::success) {
        Logger::log(QStringLiteral("global shortcuts: the desktop portal bound none (response %1)").arg(response));
        refuseAll();
        notify();
        return;
    }
    const auto found = results.constFind(QStringLiteral("shortcuts"));
    if (found == results.constEnd()) {
        listShortcuts();
        return;
    }
    // The answer covers the whole list, so a shortcut missing from it is marked refused.
    apply(qdbus_cast<Described>(*found), true);
    notify();
}

void PortalHotkeyBackend::listShortcuts()
{
    // While this call is awaited, bind is held back. The timeout ends the wait with a failed
    // answer, so a portal that stays silent cannot block later changes for good.
    m_request = PortalRequest::send(
        m_bus, shortcutsInterface, QStringLiteral("ListShortcuts"), {QVariant::fromValue(QDBusObjectPath(m_session))},
        {}, [this](std::uint32_t response, const QVariantMap &results) { listed(response, results); }, this,
        m_listTimeoutMs);
}

void PortalHotkeyBackend::listed(std::uint32_t response, const QVariantMap &results)
{
    m_request = nullptr;
    if (m_changed) {
        bind();
        return;
    }
    // The bind itself succeeded: without the list, what it bound stays
    // unknown and counts as bound.
    if (response == PortalRequest::success) {
        apply(qdbus_cast<Described>(results.value(QStringLiteral("shortcuts"))), true);
        notify();
    }
}

void PortalHotkeyBackend::apply(const Described &shortcuts, bool complete)
{
    QHash<QString, QString> triggers;
    // Trimming makes a description of blanks count as no keys. If a name comes twice, the later
    // entry wins.
    for (const auto &[name, properties] : shortcuts)
        triggers.insert(name, properties.value(QStringLiteral("trigger_description")).toString().trimmed());
    for (auto &[registration, shortcut] : m_shortcuts) {
        const auto found = triggers.constFind(shortcut.name);
        if (found == triggers.constEnd()) {
            // A partial report says nothing about the shortcuts it leaves out, so those keep their
            // state and trigger text.
            if (complete) {
                shortcut.state = State::refused;
                shortcut.trigger.clear();
            }
            continue;
        }
        shortcut.trigger = *found;
        // A description such as "Ctrl+Alt+K" makes the shortcut bound; an empty one means that the
        // portal knows the name but gave it no keys.
        shortcut.state = found->isEmpty() ? State::refused : State::bound;
    }
}

void PortalHotkeyBackend::refuseAll()
{
    for (auto &[registration, shortcut] : m_shortcuts) {
        shortcut.state = State::refused;
        shortcut.trigger.clear();
    }
}

// Call it after the states are updated, since the callback may ask isRefused or triggerText at
// once.
void PortalHotkeyBackend::notify()
{
    if (m_onBindingsChanged)
        m_onBindingsChanged();
}

// When several registrations share a name, the oldest wins, as the map is ordered by registration
// number. The pointer holds only until that entry is erased.
const PortalHotkeyBackend::Shortcut *PortalHotkeyBackend::shortcutNamed(const QString &name) const
{
    for (const auto &[registration, shortcut] : m_shortcuts)
        if (shortcut.name == name)
            return &shortcut;
    return nullptr;
}

// With no session open every signal is turned away, including late ones from a session already
// dropped.
bool PortalHotkeyBackend::fromOurSession(const QDBusMessage &message) const
{
    const QVariantList arguments = message.arguments();
    return !m_session.isEmpty() && !arguments.isEmpty() && objectPathText(arguments.first()) == m_session;
}

void PortalHotkeyBackend::activated(const QDBusMessage &message)
{
    if (!fromOurSession(message) || message.arguments().size() < 2)
        return;
    const QString name = message.arguments().at(1).toString();
    // Until a Deactivated has been seen, a second Activated for the same name still counts as a
    // press, because a portal that never reports releases would otherwise deliver just the first
    // one. After that, Activated twice in a row gives one press.
    const bool held = m_held.contains(name);
    m_held.insert(name);
    if (held && m_reportsReleases)
        return;
    const Shortcut *shortcut = shortcutNamed(name);
    if (shortcut && m_onPress)
        m_onPress(shortcut->id);
}

void PortalHotkeyBackend::deactivated(const QDBusMessage &message)
{
    if (!fromOurSession(message) || message.arguments().size() < 2)
        return;
    // One release of any shortcut settles this for all of them, until the portal goes away.
    m_reportsReleases = true;
    m_held.remove(message.arguments().at(1).toString());
}

void PortalHotkeyBackend::shortcutsChanged(const QDBusMessage &message)
{
    if (!fromOurSession(message) || message.arguments().size() < 2)
        return;
    apply(qdbus_cast<Described>(message.arguments().at(1)), false);
    notify();
}

void PortalHotkeyBackend::portalOwnerChanged(const QString &, const QString &oldOwner, const QString &newOwner)
{
    // A restart may arrive as one change with both owners set, so the old session is dropped
    // before the new owner is looked at. An owner appearing while the first request is still under
    // way, as when the bus starts the portal for it, opens no second session. If opening had
    // failed earlier, a new owner leads to another try.
    if (!oldOwner.isEmpty())
        portalGone();
    // A session is open or on its way.
    if (newOwner.isEmpty() || (!m_gone && (!m_session.isEmpty() || m_request)))
        return;
    // A new portal knows nothing of the old session: open one and bind again.
    m_gone = false;
    // What the old portal refused or bound says nothing about the new one, so every shortcut waits
    // for a fresh answer.
    for (auto &[registration, shortcut] : m_shortcuts) {
        shortcut.state = State::pending;
        shortcut.trigger.clear();
    }
    createSession();
    notify();
}

void PortalHotkeyBackend::portalGone()
{
    if (m_gone)
        return;
    Logger::log(QStringLiteral("global shortcuts: the desktop portal has stopped"));
    m_gone = true;
    m_session.clear();
    // Deleting the request drops its answer, so a late failure cannot reach the handlers after the
    // session is gone.
    delete m_request;
    m_request = nullptr;
    // The stopped portal sends no more releases. A name left in the set could make the first press
    // after a restart look like a held key.
    m_held.clear();
    m_reportsReleases = false;
    notify();
}

} // namespace quorvel
