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
    return QStringLiteral(
        "Global shortcuts need an X11 session; this Wayland session does not let apps receive keys system-wide.");
}

QString HotkeySession::xwaylandReason()
{
    return QStringLiteral("Global shortcuts work here only while a window of an X11 app is in front; this Wayland "
                          "session does not let apps receive keys system-wide.");
}

QString HotkeySession::noDisplayReason()
{
    return QStringLiteral("Global shortcuts need an X11 session; Quorvel is running without a display.");
}

} // namespace quorvel
