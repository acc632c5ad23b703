/*
 * Sorts the session by how far X11 key grabs reach and pairs each kind with a text for the user.
 * current gathers the platform name and environment and passes them to detect and isPlasma5, which
 * judge by their arguments alone. detect leaves plasma5 false and current sets it afterwards,
 * without changing the reason; the Plasma 5 and portal texts are there for callers to pick.
 */
#include "platform/hotkeys/HotkeySession.h"

#include <QGuiApplication>

namespace quorvel {

HotkeySession HotkeySession::detect(const QString &platformName, const QString &waylandDisplay,
                                    const QString &sessionType)
{
    const QString platform = platformName.toLower();
    // The prefix also covers variants such as "wayland-egl".
    if (platform.startsWith(QLatin1String("wayland")))
        return {Kind::wayland, waylandReason()};
    if (platform == QLatin1String("xcb")) {
        // Either sign of Wayland is enough: with WAYLAND_DISPLAY set, xcb counts as xwayland even
        // if the session type says x11.
        if (!waylandDisplay.isEmpty() || sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0)
            return {Kind::xwayland, xwaylandReason()};
        return {Kind::x11, QString()};
    }
    return {Kind::none, noDisplayReason()};
}

bool HotkeySession::isPlasma5(const QString &currentDesktop, const QString &kdeSessionVersion)
{
    // The variable is a colon-separated list, compared entry by entry: "ubuntu:KDE" matches,
    // "KDE-other" does not. The version must match too, so Plasma 6 gives false.
    return currentDesktop.split(u':').contains(QLatin1String("KDE"), Qt::CaseInsensitive)
        && kdeSessionVersion.trimmed() == QLatin1String("5");
}

HotkeySession HotkeySession::current()
{
    HotkeySession session = detect(QGuiApplication::platformName(), qEnvironmentVariable("WAYLAND_DISPLAY"),
                                   qEnvironmentVariable("XDG_SESSION_TYPE"));
    session.plasma5
        = isPlasma5(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), qEnvironmentVariable("KDE_SESSION_VERSION"));
    return session;
}

QString HotkeySession::waylandReason()
{
    return QStringLiteral("This desktop does not offer global shortcuts to apps. Quorvel's shortcuts work in X11 "
                          "sessions and on desktops with the global-shortcuts portal, such as KDE Plasma 6.");
}

QString HotkeySession::xwaylandReason()
{
    // The trailing space separates this sentence from the appended one, and a change to
    // waylandReason shows here too.
    return QStringLiteral("Global shortcuts work here only while a window of an X11 app is in front. ")
        + waylandReason();
}

QString HotkeySession::plasma5Reason()
{
    return QStringLiteral("KDE Plasma 5 does not bind apps' global shortcuts through its portal. Quorvel's shortcuts "
                          "work in X11 sessions, such as \u201CPlasma (X11)\u201D, and on desktops whose "
                          "global-shortcuts portal binds them, such as KDE Plasma 6.");
}

QString HotkeySession::plasma5XwaylandReason()
{
    return QStringLiteral("Global shortcuts work here only while a window of an X11 app is in front. ")
        + plasma5Reason();
}

QString HotkeySession::portalGoneReason()
{
    return QStringLiteral("The desktop's global-shortcuts portal has stopped. Quorvel's shortcuts work again once "
                          "it is back.");
}

QString HotkeySession::noDisplayReason()
{
    return QStringLiteral("Global shortcuts need an X11 session; Quorvel is running without a display.");
}

} // namespace quorvel
