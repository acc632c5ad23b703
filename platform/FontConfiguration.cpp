#include "platform/FontConfiguration.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <mutex>

#include <fontconfig/fontconfig.h>

namespace quorvel {

bool FontConfiguration::loadFile(const QString &path, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return fail(QStringLiteral("no font configuration file at ") + path);
    // The current configuration is the one fontconfig made for the process
    // (made now if nothing has asked for it yet); Qt matches against it.
    FcConfig *config = FcConfigGetCurrent();
    if (!config)
        return fail(QStringLiteral("fontconfig has no configuration to add ") + path + QStringLiteral(" to"));
    // Rules added twice would be applied twice.
    static std::mutex mutex;
    static QSet<QPair<quintptr, QString>> loaded;
    const QPair<quintptr, QString> key{quintptr(config), QFileInfo(path).canonicalFilePath()};
    std::lock_guard lock(mutex);
    if (loaded.contains(key))
        return true;
    const QByteArray local = QFile::encodeName(path);
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8 *>(local.constData()), FcTrue))
        return fail(QStringLiteral("fontconfig could not read ") + path);
    loaded.insert(key);
    return true;
}

} // namespace quorvel
