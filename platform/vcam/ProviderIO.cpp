#include "platform/vcam/Provider.h"

#include "platform/vcam/ProviderPeer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace quorvel::vcam {

namespace {
constexpr int pollMilliseconds = 50;

// Whether a line may be logged now; notes the time when it may.
bool mayLog(std::optional<SteadyClock::time_point> &last, int quietSeconds)
{
    const auto now = SteadyClock::now();
    if (last && now - *last < std::chrono::seconds(quietSeconds))
        return false;
    last = now;
    return true;
}
// Messages read from one client per wake, so a busy one cannot starve others.
constexpr int readBatch = 64;

// Closes a passed fd unless a handler took it.
struct PassedFd {
    int fd = -1;
    explicit PassedFd(int value) : fd(value) { }
    ~PassedFd()
    {
        if (fd >= 0)
            close(fd);
    }
};

void closePassed(int fd)
{
    if (fd >= 0)
        close(fd);
}
} // namespace

void Provider::ioLoop()
{
    auto lastSweep = SteadyClock::now();
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<Peer>> polled;
    while (!m_stopping) {
        fds.clear();
        polled.clear();
        const auto now = SteadyClock::now();
        const bool accepting = now >= m_acceptPausedUntil;
        fds.push_back({m_wakeFd, POLLIN, 0});
        fds.push_back({m_listenFd, short(accepting ? POLLIN : 0), 0});
        {
            std::lock_guard lock(m_mutex);
            for (auto &[id, peer] : m_peers) {
                // A client at its limit, or whose answers wait for room, is
                // not read; its hang-up is still seen.
                short events = peer->readable() ? POLLIN : 0;
                if (peer->hasUnsent())
                    events |= POLLOUT;
                fds.push_back({peer->fd, events, 0});
                polled.push_back(peer);
            }
        }
        int timeout = pollMilliseconds;
        if (!accepting) {
            const auto paused = std::chrono::ceil<std::chrono::milliseconds>(m_acceptPausedUntil - now).count();
            timeout = int(std::clamp<std::int64_t>(paused, 1, pollMilliseconds));
        }
        const int ready = poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR)
            break;
        if (fds[0].revents) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto got = read(m_wakeFd, &count, sizeof(count));
        }
        if (fds[1].revents & POLLIN)
            acceptPeers();
        for (std::size_t i = 0; i < polled.size(); ++i) {
            const short events = fds[i + 2].revents;
            if (events & POLLOUT)
                polled[i]->flushUnsent();
            if (events & POLLIN)
                readPeer(polled[i]);
            else if (events & (POLLHUP | POLLERR | POLLNVAL))
                dropPeer(polled[i]);
        }
        const auto after = SteadyClock::now();
        if (after - lastSweep >= std::chrono::milliseconds(pollMilliseconds)) {
            lastSweep = after;
            sweepReaders();
            closeSilentPeers();
        }
    }
}

void Provider::acceptPeers()
{
    // Bounded like reads: a storm of connections still leaves time for the
    // clients already served.
    for (int n = 0; n < readBatch; ++n) {
        const int fd = PacketSocket::acceptFrom(m_listenFd);
        if (fd < 0) {
            const int error = errno;
            if (error == EAGAIN || error == EWOULDBLOCK)
                return;
            if (error == EINTR || error == ECONNABORTED || error == EPERM)
                continue; // gone already, or another user's: look at the next one
            // Out of descriptors or memory: the connection stays waiting, so
            // retrying at once would spin. Poll the clients instead, whose
            // leaving frees what is missing, and try again shortly.
            m_acceptPausedUntil = SteadyClock::now()
                + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(acceptPauseSeconds));
            if (mayLog(m_loggedNoDescriptors, logQuietSeconds))
                log(QStringLiteral("Cannot accept a client (%1); accepting again shortly")
                        .arg(QString::fromLocal8Bit(std::strerror(error))));
            return;
        }
        std::lock_guard lock(m_mutex);
        if (m_peers.size() >= m_maxClients) {
            close(fd);
            if (mayLog(m_loggedRefusal, logQuietSeconds))
                log(QStringLiteral("Refusing clients: %1 are connected, the most served at once").arg(m_peers.size()));
            continue;
        }
        const ClientID id = m_nextClient++;
        m_peers.emplace(id, std::make_shared<Peer>(id, fd));
    }
}

void Provider::readPeer(const std::shared_ptr<Peer> &peer)
{
    for (int n = 0; n < readBatch && peer->readable(); ++n) {
        alignas(8) char buffer[1024];
        int fd = -1;
        const ssize_t length = PacketSocket::receive(peer->fd, buffer, sizeof(buffer), &fd);
        if (length == 0) {
            dropPeer(peer);
            return;
        }
        if (length < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            if (errno == EMSGSIZE)
                continue;
            dropPeer(peer);
            return;
        }
        MessageHeader header;
        if (!readHeader(buffer, std::size_t(length), header)) {
            closePassed(fd);
            continue;
        }
        // Frame traffic is handled here at once; it never waits behind requests.
        const auto type = MessageType(header.type);
        if (type == MessageType::SinkEnqueue) {
            Message<SinkFrameBody> message;
            if (decode(buffer, std::size_t(length), message))
                handleEnqueue(peer, message.body);
            closePassed(fd);
            continue;
        }
        if (type == MessageType::Hello) {
            // Noted here, not when answered: a busy client queue must not
            // make a client that did say hello count as silent.
            Message<HelloBody> message;
            if (decode(buffer, std::size_t(length), message) && message.body.protocol == protocolVersion)
                peer->greeted = true;
        }
        if (type == MessageType::FrameRelease) {
            Message<FrameBody> message;
            if (decode(buffer, std::size_t(length), message))
                handleRelease(peer, message.body.frameID);
            closePassed(fd);
            continue;
        }
        const QByteArray bytes(buffer, int(length));
        auto passed = std::make_shared<PassedFd>(fd);
        ++peer->requestsInFlight;
        m_clientQueue.async([this, peer, bytes, passed] {
            const int taken = passed->fd;
            passed->fd = -1;
            handleRequest(peer, bytes, taken);
            // Back under the limit: the I/O thread reads this client again.
            if (peer->requestsInFlight.fetch_sub(1) == maxRequestsInFlight)
                wake();
        });
    }
}

void Provider::closeSilentPeers()
{
    const auto due = SteadyClock::now()
        - std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(helloWaitSeconds));
    std::vector<std::shared_ptr<Peer>> silent;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[id, peer] : m_peers)
            if (!peer->greeted && peer->connectedAt <= due)
                silent.push_back(peer);
    }
    for (const std::shared_ptr<Peer> &peer : silent)
        dropPeer(peer);
}

void Provider::dropPeer(const std::shared_ptr<Peer> &peer)
{
    peer->markClosed();
    {
        std::lock_guard lock(m_mutex);
        m_peers.erase(peer->id);
    }
    // Runs after the requests this peer already sent, so its starts and its
    // implicit stops keep their order.
    m_clientQueue.async([this, peer] {
        std::vector<int> started;
        std::vector<std::shared_ptr<const void>> released;
        std::vector<ConsumeCompletion> failed;
        {
            std::lock_guard lock(m_mutex);
            started.swap(peer->started);
            if (peer->sinkStream >= 0)
                stopSinkLocked(*peer, released, failed);
            for (auto &[id, held] : peer->held)
                released.push_back(std::move(held.lease));
            peer->held.clear();
            peer->listeners.clear();
        }
        released.clear();
        failConsumes(failed, QStringLiteral("client gone"));
        for (int stream : started)
            if (StreamSource *source = m_shutdown ? nullptr : m_sources[std::size_t(stream)])
                source->stopStream(peer->id);
    });
}

void Provider::reply(const std::shared_ptr<Peer> &peer, std::uint32_t requestID, Status status, std::uint32_t value,
                     const QByteArray &text)
{
    Message<ReplyBody> message(MessageType::Reply, requestID);
    message.body.status = std::int32_t(status);
    message.body.value = value;
    const std::size_t length = std::min<std::size_t>(std::size_t(text.size()), maxPropertyBytes);
    message.body.textLength = std::uint32_t(length);
    std::memcpy(message.body.text, text.constData(), length);
    if (peer->sendInOrder(&message, sizeof(message)))
        wake();
}

} // namespace quorvel::vcam
