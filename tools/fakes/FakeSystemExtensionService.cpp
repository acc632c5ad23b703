/*
 * Keeps each request with its delegate, so that a test can answer later by request id. The
 * answering methods all go through delegateFor, which finds the delegate and holds the answer back
 * once that delegate was forgotten. Delegates are called directly, so their reaction has run by
 * the time the answering method returns.
 */
#include "tools/fakes/FakeSystemExtensionService.h"

namespace quorvel::testing {

QString FakeSystemExtensionService::kindName(SystemExtensionRequestKind kind)
{
    switch (kind) {
    case SystemExtensionRequestKind::activation:
        return QStringLiteral("activation");
    case SystemExtensionRequestKind::deactivation:
        return QStringLiteral("deactivation");
    case SystemExtensionRequestKind::properties:
        return QStringLiteral("properties");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

SystemExtensionRequest FakeSystemExtensionService::makeRequest(SystemExtensionRequestKind kind,
                                                               const QString &identifier)
{
    // Ids count up by one, so the first two requests made here get 100 and 101. Answers are
    // matched by id, which therefore must not repeat.
    return SystemExtensionRequest{m_nextID++, kind, identifier};
}

void FakeSystemExtensionService::submit(const SystemExtensionRequest &request, ISystemExtensionDelegate *delegate)
{
    m_log.add(QStringLiteral("sysext.submit ") + kindName(request.kind) + u' ' + request.identifier);
    // Stored before `onSubmit` runs, so a handler that answers at once already finds the request
    // by its id.
    submitted << Submitted{request, delegate};
    if (onSubmit)
        onSubmit(submitted.last());
}

void FakeSystemExtensionService::forgetDelegate(ISystemExtensionDelegate *delegate)
{
    // The request stays in `submitted` and still counts in requests(). Nothing here takes an entry
    // out again, so later requests with the same delegate get no answer either.
    forgotten << delegate;
}

QList<FakeSystemExtensionService::Submitted> FakeSystemExtensionService::requests(SystemExtensionRequestKind kind) const
{
    // Keeps the order of submission, which last() relies on to return the newest.
    QList<Submitted> found;
    for (const Submitted &entry : submitted)
        if (entry.request.kind == kind)
            found << entry;
    return found;
}

std::optional<FakeSystemExtensionService::Submitted>
FakeSystemExtensionService::last(SystemExtensionRequestKind kind) const
{
    const QList<Submitted> found = requests(kind);
    if (found.isEmpty())
        return std::nullopt;
    return found.last();
}

std::optional<FakeSystemExtensionService::Submitted> FakeSystemExtensionService::find(SystemExtensionRequestID id) const
{
    for (const Submitted &entry : submitted)
        if (entry.request.id == id)
            return entry;
    return std::nullopt;
}

ISystemExtensionDelegate *FakeSystemExtensionService::delegateFor(SystemExtensionRequestID id) const
{
    // Null for an unknown id, a forgotten delegate or a request submitted without one. The
    // forgotten check only compares pointers, so it does not touch a delegate that has since been
    // destroyed.
    const auto entry = find(id);
    if (!entry || forgotten.contains(entry->delegate))
        return nullptr;
    return entry->delegate;
}

void FakeSystemExtensionService::finish(SystemExtensionRequestID id, SystemExtensionResult result)
{
    if (auto *delegate = delegateFor(id))
        delegate->requestDidFinish(id, result);
}

void FakeSystemExtensionService::fail(SystemExtensionRequestID id, const SystemExtensionError &error)
{
    if (auto *delegate = delegateFor(id))
        delegate->requestDidFail(id, error);
}

void FakeSystemExtensionService::fail(SystemExtensionRequestID id, qint64 code, const QString &text)
{
    fail(id, SystemExtensionError::make(code, text));
}

void FakeSystemExtensionService::foundProperties(SystemExtensionRequestID id,
                                                 const QList<SystemExtensionProperties> &copies)
{
    if (auto *delegate = delegateFor(id))
        delegate->requestFoundProperties(id, copies);
}

void FakeSystemExtensionService::needsApproval(SystemExtensionRequestID id)
{
    if (auto *delegate = delegateFor(id))
        delegate->requestNeedsUserApproval(id);
}

std::optional<SystemExtensionReplacementAction>
FakeSystemExtensionService::askReplacement(SystemExtensionRequestID id, const SystemExtensionProperties &existing,
                                           const SystemExtensionProperties &extension)
{
    if (auto *delegate = delegateFor(id))
        return delegate->actionForReplacingExtension(id, existing, extension);
    // An empty result means that no delegate was asked, which keeps it apart from any action a
    // delegate chose.
    return std::nullopt;
}

} // namespace quorvel::testing
