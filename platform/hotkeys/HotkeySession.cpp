#include "platform/hotkeys/HotkeySession.h"

#include <QGuiApplication>

namespace quorvel {

HotkeySession HotkeySession::detect(const QString &platformName, const QString &waylandDisplay,
                                    const QString &sessionType)
{
    const QString platform = platformName.toLower();
    if (platform.startsWith(QLatin1String("wayland")))
        return {Kind::wayland, waylandReason()};
    if (platform == QLatin1String("xcb")) {
        if (!waylandDisplay.isEmpty() || sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0)
            return {Kind::xwayland, xwaylandReason()};
        return {Kind::x11, QString()};
    }
    return {Kind::none, noDisplayReason()};
}

HotkeySession HotkeySession::current()
{
    return detect(QGuiApplication::platformName(), qEnvironmentVariable("WAYLAND_DISPLAY"),
                  qEnvironmentVariable("XDG_SESSION_TYPE"));
}

QString HotkeySession::waylandReason()
{
    return QStringLiteral("This desktop does not offer global shortcuts to apps. Quorvel's shortcuts work in X11 "
                          "sessions and on desktops with the global-shortcuts portal, such as KDE Plasma.");
}

QString HotkeySession::xwaylandReason()
{
    return QStringLiteral("Global shortcuts work here only while a window of an X11 app is in front. ")
        + waylandReason();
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
