/*
 * Works out where the program runs from and whether that place counts as installed. The prefix
 * check takes plain paths, so it needs no ApplicationLocation.
 */
#include "Quorvel/app/services/ApplicationLocation.h"

#include "platform/sysext/SystemExtensionPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace quorvel {

ApplicationLocation ApplicationLocation::current()
{
    return forProgram(QCoreApplication::applicationFilePath(), QDir::homePath());
}

ApplicationLocation ApplicationLocation::forProgram(const QString &programPath, const QString &homeFolder)
{
    return ApplicationLocation{programPath, homeFolder, SystemExtensionPaths::bundlesFolderFor(programPath)};
}

bool isInApplicationsFolder(const QString &programPath, const QString &homeFolder)
{
    if (!QDir::isAbsolutePath(programPath))
        return false;
    // Cleaned first, so that /usr/../tmp/q becomes /tmp/q and does not match /usr/.
    const QString path = QDir::cleanPath(programPath);
    QStringList prefixes{QStringLiteral("/usr/"), QStringLiteral("/opt/")};
    if (QDir::isAbsolutePath(homeFolder) && QDir::cleanPath(homeFolder) != QLatin1String("/"))
        prefixes << QDir::cleanPath(homeFolder) + QStringLiteral("/.local/");
    // Each prefix ends in a slash: /usr/local/bin/q matches /usr/, while /usrdata/q does not.
    for (const QString &prefix : prefixes)
        if (path.startsWith(prefix))
            return true;
    return false;
}

} // namespace quorvel
