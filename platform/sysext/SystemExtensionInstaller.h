#pragma once

#include "platform/sysext/SystemExtensionPaths.h"
#include "platform/sysext/SystemExtensionRecords.h"
#include "platform/sysext/SystemExtensionTypes.h"

#include <QHash>
#include <QSet>

#include <deque>
#include <optional>

namespace quorvel {

struct SystemExtensionBundle;

// The work of the extension host, done synchronously on its worker thread:
// copying bundles into place, starting and stopping copies, and keeping the
// record of what is installed. Each operation holds the record's lock.
class SystemExtensionInstaller {
public:
    struct Outcome {
        enum class Kind { finished, failed, properties, replacementNeeded };
        Kind kind = Kind::failed;
        SystemExtensionResult result = SystemExtensionResult::completed;
        SystemExtensionError error;
        QList<SystemExtensionProperties> properties;
        // replacementNeeded: the copy that would be replaced, and the new one.
        SystemExtensionProperties existing;
        SystemExtensionProperties extension;

        static Outcome finished(SystemExtensionResult result);
        static Outcome failed(qint64 code, const QString &text);
    };

    static constexpr int restartsPerMinute = 3;

    explicit SystemExtensionInstaller(const SystemExtensionPaths &paths);

    // Installs and starts the bundle with that identifier. Another build that
    // is installed is replaced only once `replacementApproved`.
    Outcome activate(const QString &identifier, bool replacementApproved);
    Outcome deactivate(const QString &identifier);
    Outcome properties(const QString &identifier);
    // At start-up: finishes removals that waited for a restart and starts
    // installed copies that do not run.
    void recover();
    // Starts process-mode copies that stopped, at most restartsPerMinute times
    // a minute each.
    void watch();

    const SystemExtensionPaths &paths() const { return m_paths; }

private:
    using Copy = SystemExtensionRecords::Copy;

    bool useSystemd();
    QList<Copy> load();
    bool save(const QList<Copy> &copies, QString *error);
    QString copyFolder(const Copy &copy) const;
    QString programPath(const Copy &copy) const;
    QString pidPath(const Copy &copy) const;
    QString unitName(const Copy &copy) const;
    bool isIntact(const Copy &copy) const;
    bool isRunning(const Copy &copy) const;
    bool startCopy(const Copy &copy, QString *error);
    // False when the copy's process outlives SIGKILL.
    bool stopCopy(const Copy &copy);
    void removeFiles(const Copy &copy);
    bool installFiles(const SystemExtensionBundle &bundle, QString *error);
    // Stops and removes copies marked for removal; keeps those still alive.
    void finishRemovals(QList<Copy> &copies, const QString &identifier);
    QList<Copy> rebuildFromDisk();
    SystemExtensionProperties describe(const Copy &copy) const;

    SystemExtensionPaths m_paths;
    SystemExtensionRecords m_records;
    std::optional<bool> m_systemd;
    QHash<QString, std::deque<double>> m_restarts; // by build: recent restart times
    QSet<QString> m_gaveUp;
};

} // namespace quorvel
