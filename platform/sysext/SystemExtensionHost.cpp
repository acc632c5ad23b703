/*
 * Takes requests to change or query extensions on the main thread and runs them one after another
 * on a serial queue, where the installer does the blocking work. Each submitted request waits in
 * m_pending; its outcome hops back to the main thread and reaches the delegate through deliver,
 * which skips requests nobody waits for any more. m_latestChange is shared by both threads under
 * m_latestMutex, so a queued change can see that a newer one has overtaken it. A timer feeds the
 * installer's watch through the same queue, so it cannot overlap a request.
 */
#include "platform/sysext/SystemExtensionHost.h"

#include "platform/MainThread.h"
#include "platform/SerialQueue.h"
#include "platform/sysext/SystemExtensionInstaller.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace quorvel {

namespace {
constexpr int watchIntervalMs = 1000;
}

SystemExtensionHost::SystemExtensionHost(const SystemExtensionPaths &paths, QObject *parent)
    : QObject(parent),
      m_paths(paths),
      m_installer(std::make_unique<SystemExtensionInstaller>(paths)),
      m_queue(std::make_unique<SerialQueue>(QStringLiteral("quorvel.sysext")))
{
    // Queued before the constructor returns, so old removals are finished before the first request
    // runs. The raw installer pointer stays valid because the destructor ends the queue first.
    m_queue->async([installer = m_installer.get()] { installer->recover(); });
    m_watchTimer = new QTimer(this);
    m_watchTimer->setInterval(watchIntervalMs);
    connect(m_watchTimer, &QTimer::timeout, this, &SystemExtensionHost::scheduleWatch);
    m_watchTimer->start();
}

SystemExtensionHost::~SystemExtensionHost()
{
    // Finish the work in hand before the installer and the answers' receiver go.
    m_queue.reset();
}

SystemExtensionRequest SystemExtensionHost::makeRequest(SystemExtensionRequestKind kind, const QString &identifier)
{
    // IDs start at 1, so the 0 that m_latestChange gives for an unknown identifier matches no
    // request made here.
    return SystemExtensionRequest{m_nextID++, kind, identifier};
}

void SystemExtensionHost::submit(const SystemExtensionRequest &request, ISystemExtensionDelegate *delegate)
{
    // Stored before the work is queued, so the answer finds its entry however fast the worker is.
    m_pending[request.id] = Pending{request, delegate};
    // A query changes nothing, so it neither supersedes nor is superseded. If activation 4 is
    // still queued when deactivation 5 of the same identifier arrives, the map holds 5 and request
    // 4 fails as superseded once its turn comes.
    if (request.kind != SystemExtensionRequestKind::properties) {
        std::lock_guard lock(m_latestMutex);
        m_latestChange.insert(request.identifier, request.id);
    }
    SystemExtensionInstaller *installer = m_installer.get();
    switch (request.kind) {
    case SystemExtensionRequestKind::activation:
        m_queue->async([this, request] { runActivation(request, false); });
        break;
    case SystemExtensionRequestKind::deactivation:
        m_queue->async([this, installer, request] {
            // Checked when the job starts: a request submitted after this point no longer stops
            // it.
            if (isSuperseded(request))
                return;
            const auto outcome = installer->deactivate(request.identifier);
            runOnMainThread(this, [this, id = request.id, outcome] {
                deliver(id, [&](ISystemExtensionDelegate &delegate) {
                    if (outcome.kind == SystemExtensionInstaller::Outcome::Kind::finished)
                        delegate.requestDidFinish(id, outcome.result);
                    else
                        delegate.requestDidFail(id, outcome.error);
                });
            });
        });
        break;
    case SystemExtensionRequestKind::properties:
        m_queue->async([this, installer, request] {
            const auto outcome = installer->properties(request.identifier);
            runOnMainThread(this, [this, id = request.id, outcome] {
                deliver(id, [&](ISystemExtensionDelegate &delegate) {
                    if (outcome.kind == SystemExtensionInstaller::Outcome::Kind::properties)
                        delegate.requestFoundProperties(id, outcome.properties);
                    else
                        delegate.requestDidFail(id, outcome.error);
                });
            });
        });
        break;
    }
}

void SystemExtensionHost::forgetDelegate(ISystemExtensionDelegate *delegate)
{
    // Queued work still runs for the dropped entries; deliver then finds no entry and stays
    // silent.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->second.delegate == delegate)
            it = m_pending.erase(it);
        else
            ++it;
    }
}

QStringList SystemExtensionHost::settingsLocations() const
{
    QStringList locations;
    if (QFileInfo::exists(m_paths.logPath()))
        locations << QUrl::fromLocalFile(m_paths.logPath()).toString();
    locations << QUrl::fromLocalFile(m_paths.copiesFolder).toString();
    return locations;
}

void SystemExtensionHost::waitForIdle()
{
    // The empty job runs after those queued before it. Answers posted to the main thread may still
    // be undelivered when this returns.
    m_queue->sync([] {});
}

bool SystemExtensionHost::isSuperseded(const SystemExtensionRequest &request)
{
    {
        std::lock_guard lock(m_latestMutex);
        if (m_latestChange.value(request.identifier) == request.id)
            return false;
    }
    runOnMainThread(this, [this, id = request.id] {
        deliver(id, [&](ISystemExtensionDelegate &delegate) {
            delegate.requestDidFail(id,
                                    SystemExtensionError::make(SystemExtensionErrorCode::requestSuperseded,
                                                               QStringLiteral("A newer request for the extension "
                                                                              "took the place of this one.")));
        });
    });
    return true;
}

// Can run twice for one request: first unapproved, then approved from askReplacement. The
// superseded check is repeated because a newer change may have arrived while the delegate was
// deciding.
void SystemExtensionHost::runActivation(const SystemExtensionRequest &request, bool replacementApproved)
{
    if (isSuperseded(request))
        return;
    const auto outcome = m_installer->activate(request.identifier, replacementApproved);
    runOnMainThread(this, [this, request, outcome] {
        switch (outcome.kind) {
        case SystemExtensionInstaller::Outcome::Kind::replacementNeeded:
            askReplacement(request, outcome.existing, outcome.extension);
            return;
        case SystemExtensionInstaller::Outcome::Kind::finished:
            deliver(request.id,
                    [&](ISystemExtensionDelegate &delegate) { delegate.requestDidFinish(request.id, outcome.result); });
            return;
        default:
            deliver(request.id,
                    [&](ISystemExtensionDelegate &delegate) { delegate.requestDidFail(request.id, outcome.error); });
            return;
        }
    });
}

void SystemExtensionHost::askReplacement(const SystemExtensionRequest &request,
                                         const SystemExtensionProperties &existing,
                                         const SystemExtensionProperties &extension)
{
    // `asked` stays false when the delegate has been forgotten; nothing more is queued then and
    // the installed copy stays. The question is delivered as not final, which keeps the pending
    // entry for the real answer that follows.
    auto action = SystemExtensionReplacementAction::cancel;
    bool asked = false;
    deliver(
        request.id,
        [&](ISystemExtensionDelegate &delegate) {
            asked = true;
            action = delegate.actionForReplacingExtension(request.id, existing, extension);
        },
        false);
    if (!asked)
        return;
    if (action == SystemExtensionReplacementAction::replace) {
        m_queue->async([this, request] { runActivation(request, true); });
        return;
    }
    deliver(request.id, [&](ISystemExtensionDelegate &delegate) {
        delegate.requestDidFail(request.id,
                                SystemExtensionError::make(SystemExtensionErrorCode::requestCanceled,
                                                           QStringLiteral("The installed extension was kept.")));
    });
}

void SystemExtensionHost::deliver(SystemExtensionRequestID id,
                                  const std::function<void(ISystemExtensionDelegate &)> &answer, bool final)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end() || !it->second.delegate)
        return;
    // The pointer is copied out and the entry erased before the call, because the delegate may
    // submit or forget requests from within its answer and so change m_pending.
    ISystemExtensionDelegate *delegate = it->second.delegate;
    if (final)
        m_pending.erase(it);
    answer(*delegate);
}

void SystemExtensionHost::scheduleWatch()
{
    // At most one watch is queued or running. During an activation of five seconds the ticks add
    // one job instead of five.
    if (m_watchQueued.exchange(true))
        return;
    m_queue->async([this] {
        m_installer->watch();
        m_watchQueued = false;
    });
}

} // namespace quorvel
