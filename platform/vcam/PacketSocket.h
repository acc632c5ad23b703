#pragma once

#include <QString>

#include <cstddef>
#include <sys/types.h>

namespace quorvel::vcam {

// Thin wrappers over one SOCK_SEQPACKET Unix socket: message boundaries, EOF
// when the peer is gone, and fd passing. Sends never block: a full socket
// buffer is a failed send the caller treats as a dropped message.
class PacketSocket {
public:
    static int listenAt(const QString &path, QString *error = nullptr);
    static int connectTo(const QString &path, QString *error = nullptr);
    // accept4 with the peer checked to run as this user; -1 otherwise, with
    // errno from accept4, or EPERM for another user's peer (closed).
    static int acceptFrom(int listenFd);

    static bool send(int fd, const void *data, std::size_t length, int passFd = -1);
    // Bytes received (0 = peer closed, -1 = error or nothing waiting). A passed
    // fd lands in *receivedFd (else -1); a truncated message is reported as -1.
    static ssize_t receive(int fd, void *buffer, std::size_t capacity, int *receivedFd);
};

} // namespace quorvel::vcam
