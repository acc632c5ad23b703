/*
 * Reads extension bundles, which are folders with a JSON manifest, and looks them up in a parent
 * folder. read() has no failure result: a missing, oversized or malformed manifest leaves the
 * identifier and version unset and takes the program name from the folder name. all() reads the
 * bundles in name order, and first() and find() choose from that list, so each call goes to the
 * disk again.
 */
#include "platform/sysext/SystemExtensionBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel {

namespace {
constexpr qint64 maxManifestBytes = 64 * 1024;

// A missing key and a value of another type both give nullopt, while an empty string counts as a
// value.
std::optional<QString> textValue(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}
} // namespace

QString SystemExtensionBundle::programPath() const
{
    return executable.isEmpty() ? QString() : path + u'/' + executable;
}

bool SystemExtensionBundle::hasProgram() const
{
    if (executable.isEmpty())
        return false;
    const QFileInfo info(programPath());
    return info.isFile() && info.isExecutable();
}

SystemExtensionBundle SystemExtensionBundle::read(const QString &bundlePath)
{
    SystemExtensionBundle bundle;
    // Also drops a trailing slash, with which fileName() would be empty.
    bundle.path = QDir::cleanPath(bundlePath);
    QString name = QFileInfo(bundle.path).fileName();
    if (name.endsWith(QLatin1String(suffix)))
        name.chop(int(qstrlen(suffix)));

    QFile file(bundle.path + u'/' + QLatin1String(manifestName));
    QJsonObject manifest;
    if (file.open(QIODevice::ReadOnly) && file.size() <= maxManifestBytes) {
        const QJsonDocument document = QJsonDocument::fromJson(file.read(maxManifestBytes));
        // Text that does not parse gives an empty object, the same as no manifest.
        manifest = document.object();
    }
    bundle.identifier = textValue(manifest, "bundleIdentifier");
    bundle.version = textValue(manifest, "bundleVersion");
    const QString executable = textValue(manifest, "executable").value_or(name);
    // The name is joined to the bundle path, so "../x" must not pass: it would lead out of the
    // bundle. A refused name leaves the bundle without a program.
    bundle.executable = isPlainName(executable) ? executable : QString();
    return bundle;
}

QList<SystemExtensionBundle> SystemExtensionBundle::all(const QString &folder)
{
    QList<SystemExtensionBundle> bundles;
    if (folder.isEmpty())
        return bundles;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // A folder named just like the suffix would leave an empty bundle name.
    for (const QString &name : names)
        if (name.endsWith(QLatin1String(suffix)) && name.size() > int(qstrlen(suffix)))
            bundles.append(read(dir.filePath(name)));
    return bundles;
}

std::optional<SystemExtensionBundle> SystemExtensionBundle::first(const QString &folder)
{
    const QList<SystemExtensionBundle> bundles = all(folder);
    if (bundles.isEmpty())
        return std::nullopt;
    return bundles.first();
}

std::optional<SystemExtensionBundle> SystemExtensionBundle::find(const QString &folder, const QString &identifier)
{
    // A bundle without an identifier is nullopt and matches nothing, not even an empty string. Of
    // two with the same identifier, the first by name wins.
    for (const SystemExtensionBundle &bundle : all(folder))
        if (bundle.identifier == identifier)
            return bundle;
    return std::nullopt;
}

bool SystemExtensionBundle::isPlainName(const QString &name)
{
    if (name.isEmpty() || name.size() > 64 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Only ASCII letters and digits, dot, underscore and hyphen pass, so a path separator is
    // refused.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
            || u == '_' || u == '-';
        if (!plain)
            return false;
    }
    return true;
}

} // namespace quorvel
