#pragma once

#include "platform/sysext/ISystemExtensionService.h"
#include "tools/fakes/CallLog.h"

#include <functional>
#include <optional>

namespace quorvel::testing {

// Records the submitted requests; the test answers them whenever it likes,
// with any result, error, property list, approval or replacement question,
// so every status of the manager can be reached. `onSubmit` lets a test
// answer during submit, as a careless service would.
class FakeSystemExtensionService final : public ISystemExtensionService {
public:
    struct Submitted {
        SystemExtensionRequest request;
        ISystemExtensionDelegate *delegate = nullptr;
    };

    explicit FakeSystemExtensionService(CallLog &log) : m_log(log) { }

    QList<Submitted> submitted;
    QStringList locations;
    QList<ISystemExtensionDelegate *> forgotten;
    std::function<void(const Submitted &)> onSubmit;

    SystemExtensionRequest makeRequest(SystemExtensionRequestKind kind, const QString &identifier) override;
    void submit(const SystemExtensionRequest &request, ISystemExtensionDelegate *delegate) override;
    void forgetDelegate(ISystemExtensionDelegate *delegate) override;
    QStringList settingsLocations() const override { return locations; }

    QList<Submitted> requests(SystemExtensionRequestKind kind) const;
    int count(SystemExtensionRequestKind kind) const { return int(requests(kind).size()); }
    // The newest request of that kind; a test failure is easier to read than
    // a crash when there is none, so it returns none then.
    std::optional<Submitted> last(SystemExtensionRequestKind kind) const;
    std::optional<Submitted> find(SystemExtensionRequestID id) const;

    // Answers to a submitted request (to its delegate, unless forgotten).
    void finish(SystemExtensionRequestID id, SystemExtensionResult result = SystemExtensionResult::completed);
    void fail(SystemExtensionRequestID id, const SystemExtensionError &error);
    void fail(SystemExtensionRequestID id, qint64 code, const QString &text = QStringLiteral("The system said no."));
    void foundProperties(SystemExtensionRequestID id, const QList<SystemExtensionProperties> &copies);
    void needsApproval(SystemExtensionRequestID id);
    std::optional<SystemExtensionReplacementAction> askReplacement(SystemExtensionRequestID id,
                                                                   const SystemExtensionProperties &existing,
                                                                   const SystemExtensionProperties &extension);

    static QString kindName(SystemExtensionRequestKind kind);

private:
    ISystemExtensionDelegate *delegateFor(SystemExtensionRequestID id) const;

    CallLog &m_log;
    SystemExtensionRequestID m_nextID = 100;
};

} // namespace quorvel::testing
