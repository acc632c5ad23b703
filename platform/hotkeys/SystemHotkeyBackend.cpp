/*
 * Picks the shortcut backend for the running session and builds it. The work is split in two:
 * create() gathers the facts from the application, session and bus, while choose() maps them to a
 * kind and a reason without touching any of these. create() then builds the chosen backend,
 * falling back to the unavailable one if Qt has no X connection to grab on.
 */
#include "platform/hotkeys/SystemHotkeyBackend.h"

#include "platform/hotkeys/PortalHotkeyBackend.h"
#include "platform/hotkeys/UnavailableHotkeyBackend.h"
#include "platform/hotkeys/XcbHotkeyBackend.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace quorvel {

SystemHotkeyBackend::Choice SystemHotkeyBackend::choose(HotkeySession::Kind session, Portal portal)
{
    using Session = HotkeySession::Kind;
    const bool plasma5 = portal == Portal::bindsNothing;
    switch (session) {
    case Session::x11:
        return {Kind::x11Grabs, QString()};
    case Session::xwayland:
        if (portal == Portal::offered)
            return {Kind::portal, QString()};
        // Grabs are still made here, but with a reason attached, because they cover only part of
        // the session.
        return {Kind::x11Grabs, plasma5 ? HotkeySession::plasma5XwaylandReason() : HotkeySession::xwaylandReason()};
    case Session::wayland:
        if (portal == Portal::offered)
            return {Kind::portal, QString()};
        return {Kind::unavailable, plasma5 ? HotkeySession::plasma5Reason() : HotkeySession::waylandReason()};
    case Session::none:
        break;
    }
    return {Kind::unavailable, HotkeySession::noDisplayReason()};
}

std::unique_ptr<IHotkeyBackend> SystemHotkeyBackend::create()
{
    // The cast gives null both without an application and for one that is not a QGuiApplication.
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return std::make_unique<UnavailableHotkeyBackend>(HotkeySession::noDisplayReason());
    const HotkeySession session = HotkeySession::current();
    const bool wayland = session.kind == HotkeySession::Kind::wayland || session.kind == HotkeySession::Kind::xwayland;
    // Plasma 5's portal answers every bind with none bound, and opens the
    // desktop's shortcut settings each time: not worth asking.
    Portal portal = Portal::absent;
    // Tested first so that Plasma 5 is never asked over the bus.
    if (wayland && session.plasma5)
        portal = Portal::bindsNothing;
    else if (wayland && PortalHotkeyBackend::isOffered(QDBusConnection::sessionBus()))
        portal = Portal::offered;
    const Choice choice = choose(session.kind, portal);
    switch (choice.kind) {
    case Kind::portal:
        return std::make_unique<PortalHotkeyBackend>(QDBusConnection::sessionBus());
    case Kind::x11Grabs:
        // The native interface is null when Qt runs on another platform plugin, whatever the
        // session kind says.
        if (auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->connection())
            return std::make_unique<XcbHotkeyBackend>(x11->connection(), choice.reason);
        return std::make_unique<UnavailableHotkeyBackend>(HotkeySession::noDisplayReason());
    case Kind::unavailable:
        break;
    }
    return std::make_unique<UnavailableHotkeyBackend>(choice.reason);
}

} // namespace quorvel
