#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace quorvel {

// What a system-extension request asks for.
enum class SystemExtensionRequestKind { activation, deactivation, properties };

using SystemExtensionRequestID = std::uint64_t;

// A request made but perhaps not yet submitted: its id is known before any
// answer can arrive, so the caller can note what it asked for first.
struct SystemExtensionRequest {
    SystemExtensionRequestID id = 0;
    SystemExtensionRequestKind kind = SystemExtensionRequestKind::properties;
    QString identifier;
};

// One installed copy of an extension, as the host reports it.
struct SystemExtensionProperties {
    QString bundleVersion;
    bool isEnabled = false;
    bool isAwaitingUserApproval = false;
    bool isUninstalling = false;

    bool operator==(const SystemExtensionProperties &) const = default;
};

// How a finished activation or deactivation ended.
enum class SystemExtensionResult { completed, willCompleteAfterReboot };

// The answer to "an installed copy differs from the one to activate".
enum class SystemExtensionReplacementAction { cancel = 0, replace = 1 };

// The error codes of the system-extension domain.
namespace SystemExtensionErrorCode {
constexpr qint64 unknown = 1;
constexpr qint64 missingEntitlement = 2;
constexpr qint64 unsupportedParentBundleLocation = 3;
constexpr qint64 extensionNotFound = 4;
constexpr qint64 extensionMissingIdentifier = 5;
constexpr qint64 duplicateExtensionIdentifier = 6;
constexpr qint64 unknownExtensionCategory = 7;
constexpr qint64 codeSignatureInvalid = 8;
constexpr qint64 validationFailed = 9;
constexpr qint64 forbiddenBySystemPolicy = 10;
constexpr qint64 requestCanceled = 11;
constexpr qint64 requestSuperseded = 12;
constexpr qint64 authorizationRequired = 13;
} // namespace SystemExtensionErrorCode

struct SystemExtensionError {
    QString domain;
    qint64 code = 0;
    QString localizedDescription;

    // The domain of the host's own errors.
    static QString systemExtensionDomain() { return QStringLiteral("quorvel.sysext"); }
    static SystemExtensionError make(qint64 code, const QString &text)
    {
        return SystemExtensionError{systemExtensionDomain(), code, text};
    }

    // One line for logs: Error Domain=<domain> Code=<code> "<text>".
    QString description() const
    {
        return QStringLiteral("Error Domain=") + domain + QStringLiteral(" Code=") + QString::number(code)
            + QStringLiteral(" \"") + localizedDescription + u'"';
    }
};

} // namespace quorvel
