/*
 * Settles which start is first with a lock file and passes activation requests on as one line of
 * text. claim() either gets the lock and starts the server, or leaves the work to tellFirst(),
 * which sends the line and blocks until it is answered or time runs out. In the first instance
 * accept() and read() take that line, answer it and emit activationRequested; they run from
 * signals, so that instance needs its event loop to answer.
 */
#include "platform/session/SingleInstance.h"

#include "platform/files/PrivateFolder.h"
#include "platform/session/ActivationToken.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace quorvel {

namespace {
// "activate\n", or "activate <token>\n".
const QByteArray activateCommand = QByteArrayLiteral("activate");
const QByteArray answer = QByteArrayLiteral("ok\n");
// A message is one short line; a peer that sends more is not ours.
constexpr qint64 maxMessageBytes = qint64(sizeof "activate ") - 1 + ActivationToken::maxLength + 1;
constexpr int retryPauseMs = 50;

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}
} // namespace

SingleInstance::SingleInstance(const QString &folder, const QString &name, QObject *parent)
    : QObject(parent), m_folder(QDir::cleanPath(folder)), m_name(name)
{ }

SingleInstance::~SingleInstance()
{
    // Only the first instance has a server, so a later one leaves the socket file alone. m_lock is
    // released after this body, when the socket is already gone.
    if (m_server) {
        m_server->close();
        QFile::remove(socketPath());
    }
}

QString SingleInstance::lockPath() const
{
    return m_folder + u'/' + m_name + QStringLiteral(".lock");
}

QString SingleInstance::socketPath() const
{
    return m_folder + u'/' + m_name + QStringLiteral(".sock");
}

SingleInstance::Role SingleInstance::claim(int timeoutMs, QString *error)
{
    if (m_server)
        return Role::first;
    // Makes the parent folders only; the last one is left to the privacy check.
    QDir().mkpath(QFileInfo(m_folder).path());
    if (!files::ensurePrivateFolder(m_folder, error))
        return Role::failed;

    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a lock whose process is gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        // Read before the reset destroys the lock object. Only LockFailedError means that another
        // process holds the lock; other errors, such as a folder that cannot be written, end in
        // failed.
        const QLockFile::LockError lockError = m_lock->error();
        m_lock.reset();
        if (lockError == QLockFile::LockFailedError)
            return tellFirst(timeoutMs, error);
        fail(error, QStringLiteral("cannot lock %1").arg(lockPath()));
        return Role::failed;
    }

    // Holding the lock, any socket left here is a dead instance's.
    QLocalServer::removeServer(socketPath());
    auto server = std::make_unique<QLocalServer>(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        fail(error, QStringLiteral("cannot listen on %1: %2").arg(socketPath(), server->errorString()));
        // Gives the lock back, so that another start can become first.
        m_lock.reset();
        return Role::failed;
    }
    // Set only once listening works, as isFirst() and a repeated claim() rely on it. The parent
    // given above owns the server from here.
    m_server = server.release();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return Role::first;
}

SingleInstance::Role SingleInstance::tellFirst(int timeoutMs, QString *error)
{
    QDeadlineTimer deadline(timeoutMs);
    QString lastError;
    // The test comes last, so even a timeout of 0 makes one attempt. Each attempt uses a fresh
    // socket.
    do {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            QByteArray message = activateCommand;
            if (ActivationToken::isValid(m_activationToken))
                message += ' ' + m_activationToken.toLatin1();
            socket.write(message + '\n');
            // The answer says the message arrived before this process leaves.
            while (socket.state() == QLocalSocket::ConnectedState && !socket.canReadLine()
                   && socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) { }
            if (socket.canReadLine() && socket.readLine(maxMessageBytes) == answer)
                return Role::later;
            lastError = QStringLiteral("no answer");
        } else {
            lastError = socket.errorString();
        }
        // The first instance may hold the lock and not listen yet.
        QThread::msleep(retryPauseMs);
    } while (!deadline.hasExpired());
    fail(error,
         QStringLiteral("another instance holds %1 but did not answer on %2 (%3)")
             .arg(lockPath(), socketPath(), lastError));
    return Role::failed;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // The line may have arrived before readyRead was connected; if it has not, this call
        // returns and the signal brings the next one.
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket *socket)
{
    // A line may come in pieces, so wait for the rest, but not beyond the longest valid message: 9
    // + 200 + 1 = 210 bytes.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxMessageBytes)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(maxMessageBytes + 1);
    QString token;
    bool understood = line == activateCommand + '\n';
    if (!understood && line.startsWith(activateCommand + ' ') && line.endsWith('\n')) {
        // For "activate abc\n", mid(9) leaves "abc\n" and chopped(1) leaves "abc".
        token = QString::fromLatin1(line.mid(activateCommand.size() + 1).chopped(1));
        understood = ActivationToken::isValid(token);
    }
    if (!understood) {
        socket->abort();
        return;
    }
    socket->write(answer);
    // Sends the answer before the signal, so a slow receiver does not keep the later start
    // waiting.
    socket->flush();
    socket->disconnectFromServer();
    emit activationRequested(token);
}

} // namespace quorvel
