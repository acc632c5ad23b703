/*
 * Opens, accepts and uses local packet sockets, and moves at most one file descriptor along with a
 * message. listenAt and connectTo share makeAddress and return a non-blocking descriptor that the
 * caller must close, as does acceptFrom. send and receive keep no state between calls, and
 * failures come back as false or -1.
 */
#include "platform/vcam/PacketSocket.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvel::vcam {

namespace {
// The length is counted in encoded bytes, not characters. A path as long as sun_path is refused as
// well, because the zeroed buffer must keep at least one byte as terminator: with the 108 bytes
// Linux has, 107 fit.
bool makeAddress(const QString &path, sockaddr_un &address, QString *error)
{
    const QByteArray local = QFile::encodeName(path);
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (std::size_t(local.size()) >= sizeof(address.sun_path)) {
        if (error)
            *error = QStringLiteral("socket path too long: %1").arg(path);
        return false;
    }
    std::memcpy(address.sun_path, local.constData(), std::size_t(local.size()));
    return true;
}
} // namespace

int PacketSocket::listenAt(const QString &path, QString *error)
{
    sockaddr_un address{};
    if (!makeAddress(path, address, error))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    // bind fails when the path already exists. The unlink would also take the name from a live
    // listener, so the caller has to rule that out first, as Provider::publish does through the
    // registry.
    unlink(address.sun_path); // a dead provider's socket
    // Clients cannot connect until listen succeeds, so the owner-only mode is in place before the
    // first one gets in.
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || chmod(address.sun_path, 0600) != 0
        || listen(fd, 16) != 0) {
        if (error)
            *error = QStringLiteral("cannot listen at %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        close(fd);
        return -1;
    }
    return fd;
}

int PacketSocket::connectTo(const QString &path, QString *error)
{
    sockaddr_un address{};
    if (!makeAddress(path, address, error))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // A Unix connect completes at once or fails; non-blocking, a full backlog
    // is a failure instead of a wait.
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        close(fd);
        return -1;
    }
    return fd;
}

int PacketSocket::acceptFrom(int listenFd)
{
    // The accepted socket does not inherit the listener's flags, so they are asked for again.
    const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return -1;
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.uid != getuid()) {
        close(fd);
        // Set after close, which could change errno itself.
        errno = EPERM;
        return -1;
    }
    return fd;
}

// True only when the whole message was taken. passFd stays open and remains the caller's, since
// the receiver gets its own duplicate.
bool PacketSocket::send(int fd, const void *data, std::size_t length, int passFd)
{
    iovec io{const_cast<void *>(data), length};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (passFd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &passFd, sizeof(int));
    }
    ssize_t sent;
    do {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; otherwise SIGPIPE could
        // end the process.
        sent = sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == ssize_t(length);
}

ssize_t PacketSocket::receive(int fd, void *buffer, std::size_t capacity, int *receivedFd)
{
    if (receivedFd)
        *receivedFd = -1;
    iovec io{buffer, capacity};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    // There is room for several descriptors so that extras sent by a peer arrive here and can be
    // closed. The zero fill matters when recvmsg fails: the loop below then meets an empty header
    // and stops.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t received;
    do {
        received = recvmsg(fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    int passed = -1;
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // On a 64-bit system a cmsg_len of 24 less the 16 bytes of header leaves 8, which is two
        // descriptors.
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int value = -1;
            std::memcpy(&value, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            if (passed < 0)
                passed = value;
            else
                close(value); // one fd per message at most
        }
    }
    // A message cut short cannot be parsed, and its descriptor would have no owner, so that is
    // closed before the error is reported.
    if (received > 0 && (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) {
        if (passed >= 0)
            close(passed);
        errno = EMSGSIZE;
        return -1;
    }
    // On success the caller owns the descriptor, even if it has no use for it. A caller that
    // passes null gets it closed here.
    if (receivedFd)
        *receivedFd = passed;
    else if (passed >= 0)
        close(passed);
    return received;
}

} // namespace quorvel::vcam
