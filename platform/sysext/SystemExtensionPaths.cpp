/*
 * Joins the XDG folders, or their fallbacks below home, with fixed subfolders, and finds the
 * bundles from the program's own path.
 */
#include "platform/sysext/SystemExtensionPaths.h"

#include "platform/files/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

namespace {
// An XDG variable when it holds an absolute path, else the fallback below home.
QString xdgFolder(const char *variable, const QString &fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // A relative value counts as unset: XDG_DATA_HOME=data gives ~/.local/share. Cleaning drops a
    // trailing slash, so the appended subfolder follows exactly one.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + u'/' + fallbackBelowHome;
}
} // namespace

SystemExtensionPaths SystemExtensionPaths::fromEnvironment(const QString &programPath)
{
    SystemExtensionPaths paths;
    paths.bundlesFolder = bundlesFolderFor(programPath);
    paths.copiesFolder
        = xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/quorvel/SystemExtensions");
    paths.stateFolder = xdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state")) + QStringLiteral("/quorvel");
    paths.unitFolder = xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/systemd/user");
    paths.runtimeFolder = files::userRuntimeFolder();

    const QString mode = qEnvironmentVariable("QUORVEL_SYSEXT_MODE");
    // The match is exact and case-sensitive; anything else, unset included, leaves
    // Mode::automatic.
    if (mode == QLatin1String("process"))
        paths.mode = Mode::process;
    else if (mode == QLatin1String("systemd"))
        paths.mode = Mode::systemd;
    return paths;
}

QString SystemExtensionPaths::bundlesFolderFor(const QString &programPath)
{
    if (programPath.isEmpty())
        return QString();
    // /usr/bin/quorvel gives /usr/bin/../lib/..., cleaned to /usr/lib/quorvel/SystemExtensions.
    // Symbolic links are not resolved, so a linked program looks beside the link.
    return QDir::cleanPath(QFileInfo(programPath).absolutePath() + QStringLiteral("/../lib/quorvel/SystemExtensions"));
}

} // namespace quorvel
