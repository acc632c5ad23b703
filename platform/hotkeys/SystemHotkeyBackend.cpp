#include "platform/hotkeys/SystemHotkeyBackend.h"

#include "platform/hotkeys/PortalHotkeyBackend.h"
#include "platform/hotkeys/UnavailableHotkeyBackend.h"
#include "platform/hotkeys/XcbHotkeyBackend.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace quorvel {

SystemHotkeyBackend::Choice SystemHotkeyBackend::choose(HotkeySession::Kind session, bool portalOffered)
{
    using Session = HotkeySession::Kind;
    switch (session) {
    case Session::x11:
        return {Kind::x11Grabs, QString()};
    case Session::xwayland:
        if (portalOffered)
            return {Kind::portal, QString()};
        return {Kind::x11Grabs, HotkeySession::xwaylandReason()};
    case Session::wayland:
        if (portalOffered)
            return {Kind::portal, QString()};
        return {Kind::unavailable, HotkeySession::waylandReason()};
    case Session::none:
        break;
    }
    return {Kind::unavailable, HotkeySession::noDisplayReason()};
}

std::unique_ptr<IHotkeyBackend> SystemHotkeyBackend::create()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return std::make_unique<UnavailableHotkeyBackend>(HotkeySession::noDisplayReason());
    const HotkeySession session = HotkeySession::current();
    const bool wayland = session.kind == HotkeySession::Kind::wayland || session.kind == HotkeySession::Kind::xwayland;
    const bool portalOffered = wayland && PortalHotkeyBackend::isOffered(QDBusConnection::sessionBus());
    const Choice choice = choose(session.kind, portalOffered);
    switch (choice.kind) {
    case Kind::portal:
        return std::make_unique<PortalHotkeyBackend>(QDBusConnection::sessionBus());
    case Kind::x11Grabs:
        if (auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>(); x11 && x11->connection())
            return std::make_unique<XcbHotkeyBackend>(x11->connection(), choice.reason);
        return std::make_unique<UnavailableHotkeyBackend>(HotkeySession::noDisplayReason());
    case Kind::unavailable:
        break;
    }
    return std::make_unique<UnavailableHotkeyBackend>(choice.reason);
}

} // namespace quorvel
