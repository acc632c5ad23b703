#pragma once

#include "platform/sysext/ISystemExtensionService.h"
#include "platform/sysext/SystemExtensionPaths.h"

#include <QHash>
#include <QObject>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class QTimer;

namespace quorvel {

class SerialQueue;
class SystemExtensionInstaller;

// The system-extension service of this platform. Activation copies the
// application's extension bundle into the user's copies folder, records it and
// starts it, as a systemd user unit when the session has a user manager and
// as a detached process otherwise; deactivation stops and removes it. There is
// no approval step. The work runs on a worker thread; every answer reaches its
// delegate later on the main thread.
//
// A newer activation or deactivation of the same extension supersedes one
// that has not started yet (error 12). At construction the host finishes
// removals that waited for a restart and starts installed copies that are not
// running; in process mode it then starts a copy that stopped again, at most
// three times a minute.
class SystemExtensionHost final : public QObject, public ISystemExtensionService {
    Q_OBJECT
public:
    explicit SystemExtensionHost(const SystemExtensionPaths &paths, QObject *parent = nullptr);
    ~SystemExtensionHost() override;

    SystemExtensionRequest makeRequest(SystemExtensionRequestKind kind, const QString &identifier) override;
    void submit(const SystemExtensionRequest &request, ISystemExtensionDelegate *delegate) override;
    void forgetDelegate(ISystemExtensionDelegate *delegate) override;
    QStringList settingsLocations() const override;

    const SystemExtensionPaths &paths() const { return m_paths; }
    // Blocks until the work queued so far is done (tests, and quitting).
    void waitForIdle();

private:
    struct Pending {
        SystemExtensionRequest request;
        ISystemExtensionDelegate *delegate = nullptr;
    };

    void runActivation(const SystemExtensionRequest &request, bool replacementApproved);
    bool isSuperseded(const SystemExtensionRequest &request);
    // Main thread: hands one answer to the request's delegate, if still wanted.
    void deliver(SystemExtensionRequestID id, const std::function<void(ISystemExtensionDelegate &)> &answer,
                 bool final = true);
    void askReplacement(const SystemExtensionRequest &request, const SystemExtensionProperties &existing,
                        const SystemExtensionProperties &extension);
    void scheduleWatch();

    SystemExtensionPaths m_paths;
    SystemExtensionRequestID m_nextID = 1;
    std::map<SystemExtensionRequestID, Pending> m_pending; // main thread

    std::mutex m_latestMutex;
    QHash<QString, SystemExtensionRequestID> m_latestChange; // by identifier

    std::atomic<bool> m_watchQueued{false};
    QTimer *m_watchTimer = nullptr;
    std::unique_ptr<SystemExtensionInstaller> m_installer; // worker thread only
    std::unique_ptr<SerialQueue> m_queue; // stopped first
};

} // namespace quorvel
