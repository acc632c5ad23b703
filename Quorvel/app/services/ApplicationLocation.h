#pragma once

#include <QString>

namespace quorvel {

// Where the application runs from, and where its extension bundles are.
struct ApplicationLocation {
    QString programPath;
    QString homeFolder;
    // <prefix>/lib/quorvel/SystemExtensions beside the program.
    QString extensionsFolder;

    // This process: QCoreApplication::applicationFilePath and the home folder.
    static ApplicationLocation current();
    static ApplicationLocation forProgram(const QString &programPath, const QString &homeFolder);
};

// Whether the program lies in an installed prefix: /usr, /usr/local, /opt or
// ~/.local. Only an installed application activates its extension.
bool isInApplicationsFolder(const QString &programPath, const QString &homeFolder);

} // namespace quorvel
