/*
 * Keeps the list of installed copies as JSON and guards it with a separate lock file. read() and
 * write() take no lock themselves: a caller holds one Lock across reading, changing and writing,
 * or another process's change in between is lost. The lock needs its own file, since write()
 * replaces the record by rename and a lock on the old file would not guard the new one.
 */
#include "platform/sysext/SystemExtensionRecords.h"

#include "platform/sysext/SystemExtensionBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorvel {

namespace {
constexpr qint64 maxRecordBytes = 1024 * 1024;
}

// Waits without a time limit until the lock is free, and reports failure only through isHeld() and
// error(). flock belongs to the opened file, so a second Lock on the same path blocks even within
// one process; do not nest them.
SystemExtensionRecords::Lock::Lock(const QString &lockPath)
{
    QDir().mkpath(QFileInfo(lockPath).path());
    const QByteArray path = QFile::encodeName(lockPath);
    // O_CLOEXEC keeps programs started meanwhile from inheriting the descriptor, which would hold
    // the lock after this object closes its own.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_error = QStringLiteral("Cannot open ") + lockPath + QStringLiteral(": ")
            + QString::fromLocal8Bit(strerror(errno));
        return;
    }
    int result;
    // A signal can interrupt the wait; EINTR just means to ask again.
    do {
        result = flock(m_fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        m_error = QStringLiteral("Cannot lock ") + lockPath + QStringLiteral(": ")
            + QString::fromLocal8Bit(strerror(errno));
        ::close(m_fd);
        m_fd = -1;
    }
}

SystemExtensionRecords::Lock::~Lock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

// A missing file is an empty list, a damaged one is nullopt. A caller that took the second for the
// first would lose the recorded copies on its next write().
std::optional<QList<SystemExtensionRecords::Copy>> SystemExtensionRecords::read(QString *problem) const
{
    auto fail = [&](const QString &text) -> std::optional<QList<Copy>> {
        if (problem)
            *problem = text;
        return std::nullopt;
    };
    QFile file(m_path);
    if (!file.exists())
        return QList<Copy>();
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (file.size() > maxRecordBytes)
        return fail(QStringLiteral("the file is too large"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(parseError.errorString());
    const QJsonValue list = document.object().value(QLatin1String("copies"));
    if (!document.isObject() || !list.isArray())
        return fail(QStringLiteral("no list of copies"));

    QList<Copy> copies;
    for (const QJsonValue &value : list.toArray()) {
        const QJsonObject object = value.toObject();
        Copy copy;
        copy.identifier = object.value(QLatin1String("identifier")).toString();
        copy.build = object.value(QLatin1String("build")).toString();
        copy.executable = object.value(QLatin1String("executable")).toString();
        const QString mode = object.value(QLatin1String("mode")).toString();
        copy.systemd = mode == QLatin1String("systemd");
        copy.uninstalling = object.value(QLatin1String("uninstalling")).toBool();
        // One bad entry refuses the whole list. Missing keys read as empty strings, so an entry
        // without a mode fails here, while a missing uninstalling flag reads as false.
        if (!SystemExtensionBundle::isPlainName(copy.identifier) || !SystemExtensionBundle::isPlainName(copy.build)
            || !SystemExtensionBundle::isPlainName(copy.executable)
            || (mode != QLatin1String("process") && mode != QLatin1String("systemd")))
            return fail(QStringLiteral("an entry that is not a plain copy"));
        copies.append(copy);
    }
    return copies;
}

bool SystemExtensionRecords::write(const QList<Copy> &copies, QString *error) const
{
    QJsonArray list;
    for (const Copy &copy : copies) {
        QJsonObject object;
        object.insert(QLatin1String("identifier"), copy.identifier);
        object.insert(QLatin1String("build"), copy.build);
        object.insert(QLatin1String("executable"), copy.executable);
        object.insert(QLatin1String("mode"), copy.systemd ? QStringLiteral("systemd") : QStringLiteral("process"));
        object.insert(QLatin1String("uninstalling"), copy.uninstalling);
        list.append(object);
    }
    QJsonObject root;
    root.insert(QLatin1String("copies"), list);

    QDir().mkpath(QFileInfo(m_path).path());
    QSaveFile file(m_path);
    // Each step runs only if the one before succeeded; without commit() the previous record stays
    // as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write ") + m_path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace quorvel
