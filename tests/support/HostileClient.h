#pragma once

#include "platform/vcam/FrameRing.h"
#include "platform/vcam/VcamProtocol.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace quorvel::testing {

// A client of the camera device that breaks the rules on purpose: raw
// packets of any size, headers that lie, descriptors where none belong,
// requests whose answers it never reads, producers that take the sink over.
// It uses plain sockets rather than the client library, so nothing tidies up
// after it.
class HostileClient {
public:
    // Connects without saying hello; none when the connect itself fails (a
    // full backlog, or no descriptor left in this process).
    static std::unique_ptr<HostileClient> connect(const QString &socketPath)
    {
        const QByteArray path = QFile::encodeName(socketPath);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (std::size_t(path.size()) >= sizeof(address.sun_path))
            return nullptr;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return nullptr;
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
            ::close(fd);
            return nullptr;
        }
        return std::unique_ptr<HostileClient>(new HostileClient(fd));
    }
    ~HostileClient() { ::close(m_fd); }
    HostileClient(const HostileClient &) = delete;
    HostileClient &operator=(const HostileClient &) = delete;

    int fd() const { return m_fd; }

    // One packet with these bytes and descriptors; false when the socket
    // would block or is gone.
    bool sendPacket(const void *data, std::size_t length, const std::vector<int> &fds = {})
    {
        iovec io{const_cast<void *>(data), length};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        std::vector<char> control(fds.empty() ? 0 : CMSG_SPACE(sizeof(int) * fds.size()));
        if (!fds.empty()) {
            message.msg_control = control.data();
            message.msg_controllen = control.size();
            cmsghdr *header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
            std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
        }
        return sendmsg(m_fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL) == ssize_t(length);
    }

    // A message whose header is right for its body.
    template<typename Body>
    bool sendMessage(vcam::MessageType type, const Body &body, std::uint32_t requestID = 0,
                     const std::vector<int> &fds = {})
    {
        vcam::Message<Body> message(type, requestID);
        message.body = body;
        return sendPacket(&message, sizeof(message), fds);
    }

    // Property requests as fast as the socket takes them until the deadline,
    // never reading an answer. Returns how many went out.
    std::size_t floodProperties(std::uint32_t object, std::uint32_t selector, const QDeadlineTimer &deadline)
    {
        vcam::PropertyBody body;
        body.object = object;
        body.selector = selector;
        std::size_t sent = 0;
        while (!deadline.hasExpired()) {
            if (sendMessage(vcam::MessageType::GetProperty, body, std::uint32_t(sent + 1))) {
                ++sent;
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                break;
            // Full: wait for room as a blocking sender would, briefly.
            pollfd one{m_fd, POLLOUT, 0};
            poll(&one, 1, 20);
        }
        return sent;
    }

    // Reads until the reply to `requestID` comes, dropping everything else;
    // none when it does not come in time or the device closed.
    std::optional<vcam::ReplyBody> awaitReply(std::uint32_t requestID, int timeoutMs)
    {
        std::optional<vcam::ReplyBody> found;
        awaitPacket(timeoutMs, [&](const char *data, std::size_t length) {
            vcam::Message<vcam::ReplyBody> reply;
            if (vcam::decode(data, length, reply) && reply.header.requestID == requestID
                && reply.header.type == std::uint16_t(vcam::MessageType::Reply))
                found = reply.body;
            return found.has_value();
        });
        return found;
    }

    // Reads until a message of `type` comes, dropping everything else.
    template<typename Body> std::optional<Body> awaitMessage(vcam::MessageType type, int timeoutMs)
    {
        std::optional<Body> found;
        awaitPacket(timeoutMs, [&](const char *data, std::size_t length) {
            vcam::Message<Body> message;
            if (vcam::decode(data, length, message) && message.header.type == std::uint16_t(type))
                found = message.body;
            return found.has_value();
        });
        return found;
    }

    // Whether the device has closed this connection, waiting up to timeoutMs;
    // what arrived meanwhile is read and dropped.
    bool closedByDevice(int timeoutMs = 0)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            alignas(8) char buffer[2048];
            const ssize_t length = receive(buffer, sizeof(buffer));
            if (length == 0 || (length < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
            if (length > 0)
                continue;
            if (deadline.hasExpired())
                return false;
            pollfd one{m_fd, POLLIN, 0};
            poll(&one, 1, int(std::min<qint64>(50, deadline.remainingTime() + 1)));
        }
    }

    // Says hello and waits for the answer; the answer's status, or -1.
    std::int32_t hello(int timeoutMs)
    {
        const std::uint32_t id = nextRequest();
        if (!sendMessage(vcam::MessageType::Hello, vcam::HelloBody{}, id))
            return -1;
        const auto reply = awaitReply(id, timeoutMs);
        return reply ? reply->status : -1;
    }

    // Starts the sink with a proper ring of the device's geometry, taking it
    // over from whoever feeds it, and never sends a frame. The status, or -1.
    std::int32_t startSink(std::uint32_t stream, std::uint32_t width, std::uint32_t height, int timeoutMs)
    {
        m_ring = vcam::FrameRing::create(2, width, height);
        if (!m_ring)
            return -1;
        vcam::StreamBody body;
        body.object = stream;
        body.slotCount = m_ring->slotCount();
        body.width = width;
        body.height = height;
        body.stride = m_ring->stride();
        const std::uint32_t id = nextRequest();
        if (!sendMessage(vcam::MessageType::StartStream, body, id, {m_ring->fd()}))
            return -1;
        const auto reply = awaitReply(id, timeoutMs);
        return reply ? reply->status : -1;
    }

    std::int32_t stopStream(std::uint32_t stream, int timeoutMs)
    {
        vcam::StreamBody body;
        body.object = stream;
        const std::uint32_t id = nextRequest();
        if (!sendMessage(vcam::MessageType::StopStream, body, id))
            return -1;
        const auto reply = awaitReply(id, timeoutMs);
        return reply ? reply->status : -1;
    }

    std::uint32_t nextRequest() { return m_nextRequest++; }

private:
    explicit HostileClient(int fd) : m_fd(fd) { }

    // Hands each packet to `take` until it returns true; false when the time
    // ran out or the device closed first.
    template<typename Take> bool awaitPacket(int timeoutMs, Take take)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            alignas(8) char buffer[2048];
            const ssize_t length = receive(buffer, sizeof(buffer));
            if (length == 0)
                return false;
            if (length > 0) {
                if (take(buffer, std::size_t(length)))
                    return true;
                continue;
            }
            if (deadline.hasExpired())
                return false;
            pollfd one{m_fd, POLLIN, 0};
            poll(&one, 1, int(std::min<qint64>(50, deadline.remainingTime() + 1)));
        }
    }

    // One packet, its passed descriptors closed; -1 with errno when none.
    ssize_t receive(char *buffer, std::size_t capacity)
    {
        iovec io{buffer, capacity};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 8)] = {};
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        const ssize_t length = recvmsg(m_fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        for (cmsghdr *header = CMSG_FIRSTHDR(&message); length >= 0 && header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
                continue;
            const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int passed = -1;
                std::memcpy(&passed, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
                ::close(passed);
            }
        }
        return length;
    }

    int m_fd = -1;
    std::uint32_t m_nextRequest = 1;
    std::shared_ptr<vcam::FrameRing> m_ring;
};

// Memory to pass as a ring that the device must refuse: unsealed, or sealed
// but smaller than the geometry it claims. The caller closes the fd.
inline int unsealedMemory(std::size_t bytes)
{
    const int fd = memfd_create("hostile", MFD_CLOEXEC);
    if (fd >= 0 && ftruncate(fd, off_t(bytes)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline int sealedMemory(std::size_t bytes)
{
    const int fd = memfd_create("hostile", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd >= 0 && (ftruncate(fd, off_t(bytes)) != 0 || fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace quorvel::testing
