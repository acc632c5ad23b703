#include "platform/hotkeys/SystemHotkeyBackend.h"

#include "platform/hotkeys/HotkeySession.h"
#include "platform/hotkeys/UnavailableHotkeyBackend.h"
#include "platform/hotkeys/XcbHotkeyBackend.h"

#include <QGuiApplication>

namespace quorvel {

std::unique_ptr<IHotkeyBackend> SystemHotkeyBackend::create()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return std::make_unique<UnavailableHotkeyBackend>(HotkeySession::noDisplayReason());
    const HotkeySession session = HotkeySession::current();
    if (session.kind == HotkeySession::Kind::x11 || session.kind == HotkeySession::Kind::xwayland) {
        auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 && x11->connection())
            return std::make_unique<XcbHotkeyBackend>(x11->connection(), session.unavailableReason);
        return std::make_unique<UnavailableHotkeyBackend>(HotkeySession::noDisplayReason());
    }
    return std::make_unique<UnavailableHotkeyBackend>(session.unavailableReason);
}

} // namespace quorvel
