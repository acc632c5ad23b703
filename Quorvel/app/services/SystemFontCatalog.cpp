/*
 * Lists the font families Qt knows and loads a fontconfig alias file that maps named families. The
 * alias file's path is settled at construction, but nothing is read until loadAliases() is called.
 */
#include "Quorvel/app/services/SystemFontCatalog.h"

#include "platform/FontConfiguration.h"
#include "platform/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace quorvel {

namespace {
const QString aliasFileName = QStringLiteral("60-quorvel-font-aliases.conf");
} // namespace

SystemFontCatalog::SystemFontCatalog(const QString &aliasFile) : m_aliasFile(aliasFile)
{ }

QString SystemFontCatalog::defaultAliasFile()
{
    // applicationFilePath() needs the application object. Without one the empty path skips the
    // installed location and leaves the source tree's file.
    return aliasFileFor(QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString());
}

QString SystemFontCatalog::aliasFileFor(const QString &programPath)
{
    QString installed;
    if (!programPath.isEmpty()) {
        // For a program at /usr/bin/quorvel this gives /usr/share/quorvel/fontconfig/ plus the
        // file name, with cleanPath() folding the "..".
        installed = QDir::cleanPath(QFileInfo(programPath).absolutePath()
                                    + QStringLiteral("/../share/quorvel/fontconfig/") + aliasFileName);
        if (QFileInfo(installed).isFile())
            return installed;
    }
    const QString sources = QStringLiteral(QUORVEL_SOURCE_RESOURCES "/fontconfig/") + aliasFileName;
    if (QFileInfo(sources).isFile())
        return sources;
    // Named in the log line when it is missing.
    return installed.isEmpty() ? sources : installed;
}

void SystemFontCatalog::loadAliases()
{
    QString error;
    // A missing or unreadable file does not stop the program.
    if (!FontConfiguration::loadFile(m_aliasFile, &error))
        Logger::log(QStringLiteral("font aliases not loaded, named families fall back to the defaults: ") + error);
}

QStringList SystemFontCatalog::availableFamilies() const
{
    return QFontDatabase::families();
}

} // namespace quorvel
