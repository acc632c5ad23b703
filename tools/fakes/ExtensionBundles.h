#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace quorvel::testing {

// Writes a camera-extension bundle into a bundles folder: its manifest (an
// absent build or identifier leaves that key out) and, when given, a copy of
// the extension program. Returns the bundle's path.
inline QString writeExtensionBundle(const QString &bundlesFolder, const std::optional<QString> &build,
                                    const std::optional<QString> &identifier, const QString &programSource = {})
{
    const QString executable = QStringLiteral("quorvel-camera-extension");
    const QString bundle = bundlesFolder + QStringLiteral("/quorvel-camera-extension.systemextension");
    QDir().mkpath(bundle);
    if (!programSource.isEmpty()) {
        QFile::remove(bundle + u'/' + executable);
        QFile::copy(programSource, bundle + u'/' + executable);
    }
    QJsonObject manifest{{QStringLiteral("executable"), executable}};
    if (identifier)
        manifest.insert(QStringLiteral("bundleIdentifier"), *identifier);
    if (build)
        manifest.insert(QStringLiteral("bundleVersion"), *build);
    QFile file(bundle + QStringLiteral("/manifest.json"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(manifest).toJson());
    return bundle;
}

} // namespace quorvel::testing
