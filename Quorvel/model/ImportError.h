#pragma once

#include <QString>

#include <exception>

namespace quorvel {

// A failure whose message is complete, user-facing text (one or more
// sentences); views show it unchanged.
class ImportError : public std::exception {
public:
    explicit ImportError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) { }

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // What the user reads of whatever a failed import threw: an ImportError's
    // message as it is, another exception's text (the C++ and C libraries
    // write it in the locale's encoding), else `fallback`.
    static QString messageOf(const std::exception_ptr &failure, const QString &fallback = couldNotImport());
    static QString couldNotImport();

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace quorvel
