#pragma once

#include <QString>

namespace quorvel {

// What kind of session the application runs in, as far as system-wide key
// grabs go, and the sentence that says why shortcuts cannot work everywhere
// when the desktop offers no global-shortcuts portal.
struct HotkeySession {
    enum class Kind {
        x11, // grabs see every key press
        xwayland, // grabs see key presses only while an X11 window has focus
        wayland, // no grabs
        none, // no display at all (offscreen, framebuffer)
    };

    Kind kind = Kind::none;
    // Empty for a plain X11 session.
    QString unavailableReason;
    // KDE Plasma 5: its portal offers global shortcuts but binds none that
    // an app asks for (it only opens the desktop's shortcut settings).
    bool plasma5 = false;

    // From the Qt platform plugin's name and the session's environment
    // (WAYLAND_DISPLAY, XDG_SESSION_TYPE).
    static HotkeySession detect(const QString &platformName, const QString &waylandDisplay, const QString &sessionType);
    // From XDG_CURRENT_DESKTOP and KDE_SESSION_VERSION.
    static bool isPlasma5(const QString &currentDesktop, const QString &kdeSessionVersion);
    // The running application's session.
    static HotkeySession current();

    static QString waylandReason();
    static QString xwaylandReason();
    static QString noDisplayReason();
    // In a Plasma 5 Wayland session, and under XWayland there.
    static QString plasma5Reason();
    static QString plasma5XwaylandReason();
    // The desktop's portal stopped after the shortcuts were bound through it.
    static QString portalGoneReason();
};

} // namespace quorvel
