#pragma once

#include "platform/hotkeys/HotkeySession.h"
#include "platform/hotkeys/IHotkeyBackend.h"

#include <memory>

namespace quorvel {

// The backend this session supports. Needs the application object to exist.
class SystemHotkeyBackend {
public:
    enum class Kind {
        x11Grabs, // key grabs on Qt's X connection
        portal, // the desktop portal's global shortcuts
        unavailable, // refusals with the reason
    };
    struct Choice {
        Kind kind = Kind::unavailable;
        // What the session lacks; empty where shortcuts work everywhere.
        QString reason;
    };
    // What the desktop portal does for global shortcuts.
    enum class Portal {
        absent, // nothing, or no GlobalShortcuts interface
        bindsNothing, // offers the interface but binds no app's shortcuts (KDE Plasma 5)
        offered,
    };

    // X11 grabs in an X11 session; in a Wayland session (native or through
    // XWayland) the portal where it offers global shortcuts, else the
    // reason, with X11 grabs that work while an X11 window has focus under
    // XWayland.
    static Choice choose(HotkeySession::Kind session, Portal portal);
    static std::unique_ptr<IHotkeyBackend> create();
};

} // namespace quorvel
