/*
 * Names the per-user runtime folder and tests that a folder is private to this user.
 * ensurePrivateFolder creates and then runs checkPrivateFolder in either case, so a folder that
 * was already there meets the same tests as a new one. userRuntimeFolder only builds a path and
 * creates nothing.
 */
#include "platform/files/PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::files {

namespace {
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}
} // namespace

QString userRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative value is ignored like an empty one. "/run/user/1000/" gives
    // "/run/user/1000/quorvel".
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return QDir::cleanPath(runtime) + QStringLiteral("/quorvel");
    return QStringLiteral("/tmp/quorvel-%1").arg(getuid());
}

bool checkPrivateFolder(const QString &path, QString *error)
{
    struct stat info { };
    // lstat describes a link itself, so a link to a suitable folder still fails the folder test
    // below.
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return fail(error, QStringLiteral("cannot use %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISDIR(info.st_mode))
        return fail(error, QStringLiteral("%1 is not a folder; remove it or set XDG_RUNTIME_DIR").arg(path));
    if (info.st_uid != getuid())
        return fail(error, QStringLiteral("%1 belongs to another user; remove it or set XDG_RUNTIME_DIR").arg(path));
    // Any bit for group or others is enough: 0750 & 0077 leaves 0050, so the folder is refused and
    // reported as 0750.
    if ((info.st_mode & 0077) != 0)
        return fail(error,
                    QStringLiteral("%1 is open to other users (mode %2); remove it or make it private (chmod 700)")
                        .arg(path, QString::number(info.st_mode & 0777, 8).rightJustified(4, u'0')));
    return true;
}

bool ensurePrivateFolder(const QString &path, QString *error)
{
    if (mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return fail(error,
                    QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return checkPrivateFolder(path, error);
}

} // namespace quorvel::files
