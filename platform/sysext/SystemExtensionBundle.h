#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// An extension bundle: a folder named "<name>.systemextension" holding the
// extension's program and "manifest.json" with its "bundleIdentifier",
// "bundleVersion" (the build number, as text) and "executable".
struct SystemExtensionBundle {
    static constexpr const char *suffix = ".systemextension";
    static constexpr const char *manifestName = "manifest.json";

    QString path;
    // Absent when the manifest is missing, unreadable or has no such text.
    std::optional<QString> identifier;
    std::optional<QString> version;
    // The program's file name: the manifest's "executable", else the
    // bundle's name without its suffix. Empty when neither is a plain name.
    QString executable;

    QString programPath() const;
    // The program exists and may be run.
    bool hasProgram() const;

    static SystemExtensionBundle read(const QString &bundlePath);
    // The bundles of a folder in name order; empty when it cannot be listed.
    static QList<SystemExtensionBundle> all(const QString &folder);
    // The first of them, the one the application ships.
    static std::optional<SystemExtensionBundle> first(const QString &folder);
    // The first whose identifier matches.
    static std::optional<SystemExtensionBundle> find(const QString &folder, const QString &identifier);

    // Names that may become one path component: letters, digits, ".", "_"
    // and "-", at most 64, never "." or "..".
    static bool isPlainName(const QString &name);
};

} // namespace quorvel
