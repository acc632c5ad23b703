/*
 * Answers from the Qt platform name where that is enough and asks the X server otherwise. On xcb
 * it borrows Qt's own connection, takes the screen number from DISPLAY and looks for an owner of
 * that screen's selection. Each call asks anew and waits for the replies, so a manager that starts
 * or stops later is noticed.
 */
#include "platform/display/DesktopCompositor.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace quorvel {

namespace {

// A compositing manager owns the selection _NET_WM_CM_Sn of its screen.
bool x11ScreenIsComposited(xcb_connection_t *connection, int screen)
{
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // The 1 means only if the atom exists: a name no client has interned comes back as
    // XCB_ATOM_NONE, and the query adds nothing to the server.
    const xcb_intern_atom_cookie_t atomCookie
        = xcb_intern_atom(connection, 1, std::uint16_t(name.size()), name.constData());
    // The caller owns an xcb reply and must release it with free; a failed request gives null.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace

bool DesktopCompositor::blendsTranslucentWindows()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return false;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform != QLatin1String("xcb"))
        return false;
    auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    int screen = 0;
    // The default screen of the display Qt opened.
    if (const char *display = std::getenv("DISPLAY")) {
        const QByteArray text(display);
        const qsizetype dot = text.lastIndexOf('.');
        // A dot counts only after the last colon, since host names have dots too: ":0.1" gives 1,
        // while ":0" and "host.lan:0" keep screen 0.
        if (dot > text.lastIndexOf(':'))
            screen = text.mid(dot + 1).toInt();
    }
    return x11ScreenIsComposited(connection, screen);
}

} // namespace quorvel
