#pragma once

#include <QString>

namespace quorvel {

// The camera extension's state as the application shows it. Two statuses are
// equal when they are the same case and, for `failed`, the same message.
class ExtensionStatus {
public:
    // In the order of the state table.
    enum class Kind {
        failed,
        unknown,
        notInstalled,
        installing,
        needsApproval,
        installed,
        rebootRequired,
        wrongLocation
    };

    ExtensionStatus() = default;
    // Any case but `failed`, which needs its message.
    ExtensionStatus(Kind kind) : m_kind(kind == Kind::failed ? Kind::unknown : kind) { }
    static ExtensionStatus failed(const QString &message);

    Kind kind() const { return m_kind; }
    // The complete user-facing message of `failed`; empty otherwise.
    const QString &message() const { return m_message; }

    // The help sentence shown under the status.
    QString detail() const;
    // The case's name, with the message of `failed` ("failed: …").
    QString debugText() const;

    bool operator==(const ExtensionStatus &other) const
    {
        return m_kind == other.m_kind && (m_kind != Kind::failed || m_message == other.m_message);
    }

private:
    Kind m_kind = Kind::unknown;
    QString m_message;
};

} // namespace quorvel
