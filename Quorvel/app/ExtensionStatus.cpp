/*
 * Builds the one status that carries its own text and words any status for display or debugging.
 * detail() takes a failure's stored message and otherwise looks the sentence up by kind in
 * ExtensionTexts.
 */
#include "Quorvel/app/ExtensionStatus.h"

#include "Quorvel/app/ExtensionTexts.h"

namespace quorvel {

ExtensionStatus ExtensionStatus::failed(const QString &message)
{
    // Filled field by field because the constructor that takes a Kind turns failed into unknown.
    ExtensionStatus status;
    status.m_kind = Kind::failed;
    status.m_message = message;
    return status;
}

QString ExtensionStatus::detail() const
{
    return m_kind == Kind::failed ? m_message : ExtensionTexts::detail(m_kind);
}

QString ExtensionStatus::debugText() const
{
    switch (m_kind) {
    case Kind::failed:
        return QStringLiteral("failed: ") + m_message;
    case Kind::unknown:
        return QStringLiteral("unknown");
    case Kind::notInstalled:
        return QStringLiteral("notInstalled");
    case Kind::installing:
        return QStringLiteral("installing");
    case Kind::needsApproval:
        return QStringLiteral("needsApproval");
    case Kind::installed:
        return QStringLiteral("installed");
    case Kind::rebootRequired:
        return QStringLiteral("rebootRequired");
    case Kind::wrongLocation:
        return QStringLiteral("wrongLocation");
    }
    return QString();
}

} // namespace quorvel
