#pragma once

#include <QString>

namespace quorvel {

// Where the extension host finds bundles and keeps what it installs.
struct SystemExtensionPaths {
    // How installed copies are run: a systemd user unit, or a process of our
    // own. Automatic takes systemd when "systemctl --user" answers.
    enum class Mode { automatic, process, systemd };

    // The application's bundles: <prefix>/lib/quorvel/SystemExtensions.
    QString bundlesFolder;
    // Installed copies, one folder per build: $XDG_DATA_HOME/quorvel/SystemExtensions.
    QString copiesFolder;
    // The record of installed copies and the process mode's log:
    // $XDG_STATE_HOME/quorvel.
    QString stateFolder;
    // Pid files: $XDG_RUNTIME_DIR/quorvel (else /tmp/quorvel-<uid>).
    QString runtimeFolder;
    // systemd user units: $XDG_CONFIG_HOME/systemd/user.
    QString unitFolder;
    Mode mode = Mode::automatic;

    QString recordsPath() const { return stateFolder + QStringLiteral("/sysext.json"); }
    QString lockPath() const { return stateFolder + QStringLiteral("/sysext.lock"); }
    QString logPath() const { return stateFolder + QStringLiteral("/camera-extension.log"); }

    // The standard folders of this user's session, with the bundles beside
    // the program; QUORVEL_SYSEXT_MODE=process|systemd forces a mode.
    static SystemExtensionPaths fromEnvironment(const QString &programPath);
    // The bundles folder of an installed program: <bin>/../lib/quorvel/SystemExtensions.
    static QString bundlesFolderFor(const QString &programPath);
};

} // namespace quorvel
