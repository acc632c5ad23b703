#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// The list of installed extension copies, kept in sysext.json. Every reader
// and writer holds the lock file while it works, so two processes of the
// application never interleave their changes. Paths are never stored: a
// copy's folder, program, pid file and unit are derived from its plain names.
class SystemExtensionRecords {
public:
    struct Copy {
        QString identifier;
        QString build;
        QString executable;
        bool systemd = false; // run by a systemd user unit, else as our own process
        bool uninstalling = false;

        bool operator==(const Copy &) const = default;
    };

    // Holds the exclusive lock on the record until destroyed.
    class Lock {
    public:
        explicit Lock(const QString &lockPath);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;
        bool isHeld() const { return m_fd >= 0; }
        const QString &error() const { return m_error; }

    private:
        int m_fd = -1;
        QString m_error;
    };

    explicit SystemExtensionRecords(const QString &path) : m_path(path) { }

    // The copies, in installation order; an empty list when there is no file;
    // absent when the file cannot be read or holds anything unexpected.
    std::optional<QList<Copy>> read(QString *problem = nullptr) const;
    // Written atomically.
    bool write(const QList<Copy> &copies, QString *error = nullptr) const;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace quorvel
