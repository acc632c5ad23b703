#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace quorvel {

// Keeps one running instance of a program per user. The first start holds
// a lock file and listens on a local socket beside it; a later start finds
// the lock held, tells the first through the socket (with the desktop's
// activation token it was started with, if any) and should then leave.
// A lock left behind by a process that is gone is taken over. The folder
// (the user's runtime folder) must be private: it is made and checked here.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Role {
        first, // holds the lock and listens
        later, // another instance runs and has been told
        failed, // neither: see the error
    };

    SingleInstance(const QString &folder, const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // What a later start hands the first one (ActivationToken::isValid; an
    // invalid one is not sent).
    void setActivationToken(const QString &token) { m_activationToken = token; }

    // Takes the lock, or tells the instance holding it. A first instance may
    // not listen yet while it starts: the message is retried until
    // `timeoutMs` has passed.
    Role claim(int timeoutMs, QString *error = nullptr);
    bool isFirst() const { return m_server != nullptr; }

    QString lockPath() const;
    QString socketPath() const;

signals:
    // A later start asked this (first) instance to come forward; once per
    // start. `activationToken` lets a window come forward; empty when the
    // later start had none.
    void activationRequested(const QString &activationToken);

private:
    Role tellFirst(int timeoutMs, QString *error);
    void accept();
    void read(QLocalSocket *socket);

    QString m_folder;
    QString m_name;
    QString m_activationToken;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace quorvel
