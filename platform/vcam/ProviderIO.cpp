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

// Closes a passed fd unless a handler took it.
struct PassedFd {
    int fd = -1;
    explicit PassedFd(int value) : fd(value) {}
    ~PassedFd()
    {
        if (fd >= 0)
            close(fd);
    }
};
} // namespace

void Provider::ioLoop()
{
    auto lastSweep = SteadyClock::now();
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<Peer>> polled;
    while (!m_stopping) {
        fds.clear();
        polled.clear();
        fds.push_back({m_wakeFd, POLLIN, 0});
        fds.push_back({m_listenFd, POLLIN, 0});
        {
            std::lock_guard lock(m_mutex);
            for (auto &[id, peer] : m_peers) {
                fds.push_back({peer->fd, POLLIN, 0});
                polled.push_back(peer);
            }
        }
        const int ready = poll(fds.data(), fds.size(), pollMilliseconds);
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
            if (events & POLLIN)
                readPeer(polled[i]);
            else if (events & (POLLHUP | POLLERR | POLLNVAL))
                dropPeer(polled[i]);
        }
        const auto now = SteadyClock::now();
        if (now - lastSweep >= std::chrono::milliseconds(pollMilliseconds)) {
            lastSweep = now;
            sweepReaders();
        }
    }
}

void Provider::acceptPeers()
{
    for (;;) {
        const int fd = PacketSocket::acceptFrom(m_listenFd);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == 0)
                return;
            continue; // a refused peer; look at the next one
        }
        std::lock_guard lock(m_mutex);
        const ClientID id = m_nextClient++;
        m_peers.emplace(id, std::make_shared<Peer>(id, fd));
    }
}

void Provider::readPeer(const std::shared_ptr<Peer> &peer)
{
    // A bounded batch per wake keeps one busy peer from starving the others.
    for (int n = 0; n < 64; ++n) {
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
        if (std::size_t(length) < sizeof(header)) {
            if (fd >= 0)
                close(fd);
            continue;
        }
        std::memcpy(&header, buffer, sizeof(header));
        if (header.magic != messageMagic || header.size != length) {
            if (fd >= 0)
                close(fd);
            continue;
        }
        const auto type = MessageType(header.type);
        if (type == MessageType::SinkEnqueue) {
            Message<SinkFrameBody> message;
            if (decode(buffer, std::size_t(length), message))
                handleEnqueue(peer, message.body);
            if (fd >= 0)
                close(fd);
            continue;
        }
        if (type == MessageType::FrameRelease) {
            Message<FrameBody> message;
            if (decode(buffer, std::size_t(length), message))
                handleRelease(peer, message.body.frameID);
            if (fd >= 0)
                close(fd);
            continue;
        }
        const QByteArray bytes(buffer, int(length));
        auto passed = std::make_shared<PassedFd>(fd);
        m_clientQueue.async([this, peer, bytes, passed] {
            const int taken = passed->fd;
            passed->fd = -1;
            handleRequest(peer, bytes, taken);
        });
    }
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
        for (auto &completion : failed)
            completion(std::nullopt, QStringLiteral("client gone"));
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
    peer->send(&message, sizeof(message));
}

void Provider::handleRequest(const std::shared_ptr<Peer> &peer, const QByteArray &bytes, int fd)
{
    PassedFd passed(fd);
    MessageHeader header;
    std::memcpy(&header, bytes.constData(), sizeof(header));
    const char *data = bytes.constData();
    const std::size_t length = std::size_t(bytes.size());
    switch (MessageType(header.type)) {
    case MessageType::Hello: {
        Message<HelloBody> message;
        if (!decode(data, length, message))
            break;
        reply(peer, header.requestID, message.body.protocol == protocolVersion ? Status::ok : Status::refused,
              m_entry.objectID);
        return;
    }
    case MessageType::GetProperty:
    case MessageType::AddListener:
    case MessageType::RemoveListener: {
        Message<PropertyBody> message;
        if (!decode(data, length, message))
            break;
        const int index = streamIndex(message.body.object);
        if (index < 0) {
            reply(peer, header.requestID, Status::unknownObject);
            return;
        }
        const StreamEntry &stream = m_entry.streams[index];
        const bool listed = std::any_of(stream.properties.begin(), stream.properties.end(), [&](const QString &name) {
            return fourCharCode(name) == message.body.selector;
        });
        if (!listed) {
            reply(peer, header.requestID, Status::unknownProperty);
            return;
        }
        const auto key = std::make_pair(message.body.object, message.body.selector);
        if (MessageType(header.type) == MessageType::AddListener) {
            std::lock_guard lock(m_mutex);
            peer->listeners.insert(key);
        } else if (MessageType(header.type) == MessageType::RemoveListener) {
            std::lock_guard lock(m_mutex);
            peer->listeners.erase(key);
        } else {
            StreamSource *source = m_sources[std::size_t(index)];
            const auto value = source ? source->propertyValue(message.body.selector) : std::nullopt;
            if (!value) {
                reply(peer, header.requestID, Status::unknownProperty);
                return;
            }
            reply(peer, header.requestID, Status::ok, 0, *value);
            return;
        }
        reply(peer, header.requestID, Status::ok);
        return;
    }
    case MessageType::StartStream:
    case MessageType::StopStream: {
        Message<StreamBody> message;
        if (!decode(data, length, message))
            break;
        if (MessageType(header.type) == MessageType::StartStream) {
            const int taken = passed.fd;
            passed.fd = -1;
            startStream(peer, header.requestID, message.body, taken);
        } else {
            stopStream(peer, header.requestID, message.body.object);
        }
        return;
    }
    default:
        break;
    }
    reply(peer, header.requestID, Status::badRequest);
}

void Provider::startStream(const std::shared_ptr<Peer> &peer, std::uint32_t requestID, const StreamBody &body, int fd)
{
    PassedFd passed(fd);
    const int index = streamIndex(body.object);
    if (index < 0) {
        reply(peer, requestID, Status::unknownObject);
        return;
    }
    const StreamEntry &stream = m_entry.streams[index];
    std::shared_ptr<FrameRing> ring;
    if (stream.direction == Direction::sink) {
        // The producer's frames must have the device's geometry; the ring is
        // mapped read-only here, only readers look at the pixels.
        if (body.width != m_entry.format.width || body.height != m_entry.format.height || body.slotCount > 64) {
            reply(peer, requestID, Status::refused);
            return;
        }
        ring = FrameRing::map(passed.fd, body.slotCount, body.width, body.height, body.stride, false);
        if (!ring) {
            reply(peer, requestID, Status::refused);
            return;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        if (std::find(peer->started.begin(), peer->started.end(), index) != peer->started.end()) {
            reply(peer, requestID, Status::ok);
            return;
        }
        peer->started.push_back(index);
        if (ring) {
            peer->sinkStream = index;
            peer->ring = ring;
            peer->ringID = m_nextRingID++;
            peer->queueCapacity = std::size_t(std::max(1, stream.queueSize));
        }
    }
    if (StreamSource *source = m_sources[std::size_t(index)])
        source->startStream(peer->id);
    reply(peer, requestID, Status::ok);
}

void Provider::stopSinkLocked(Peer &peer, std::vector<std::shared_ptr<const void>> &released,
                              std::vector<ConsumeCompletion> &failed)
{
    for (SinkFrame &frame : peer.queue) {
        // The producer hears "rejected", which also frees the slot.
        if (auto lease = std::static_pointer_cast<const Lease>(frame.lease))
            const_cast<Lease *>(lease.get())->silent = true;
        Message<SinkFrameBody> message(MessageType::SinkRejected);
        message.body.slot = frame.slot;
        message.body.sequence = frame.sequence;
        peer.send(&message, sizeof(message));
        released.push_back(std::move(frame.lease));
    }
    peer.queue.clear();
    if (peer.pending)
        failed.push_back(std::move(peer.pending));
    peer.pending = nullptr;
    peer.pendingToken = 0;
    peer.sinkStream = -1;
}

void Provider::stopStream(const std::shared_ptr<Peer> &peer, std::uint32_t requestID, std::uint32_t object)
{
    const int index = streamIndex(object);
    if (index < 0) {
        reply(peer, requestID, Status::unknownObject);
        return;
    }
    std::vector<std::shared_ptr<const void>> released;
    std::vector<ConsumeCompletion> failed;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find(peer->started.begin(), peer->started.end(), index);
        if (it == peer->started.end()) {
            reply(peer, requestID, Status::ok);
            return;
        }
        peer->started.erase(it);
        if (peer->sinkStream == index)
            stopSinkLocked(*peer, released, failed);
    }
    released.clear();
    for (auto &completion : failed)
        completion(std::nullopt, QStringLiteral("stream stopped"));
    if (StreamSource *source = m_sources[std::size_t(index)])
        source->stopStream(peer->id);
    reply(peer, requestID, Status::ok);
}

void Provider::handleEnqueue(const std::shared_ptr<Peer> &peer, const SinkFrameBody &body)
{
    auto reject = [&] {
        Message<SinkFrameBody> message(MessageType::SinkRejected);
        message.body.slot = body.slot;
        message.body.sequence = body.sequence;
        peer->send(&message, sizeof(message));
    };
    ConsumeCompletion completion;
    SinkFrame frame;
    {
        std::lock_guard lock(m_mutex);
        if (peer->sinkStream < 0 || !peer->ring || body.slot >= peer->ring->slotCount()
            || (peer->slotsInUse.load() & (std::uint64_t(1) << body.slot)) || peer->queue.size() >= peer->queueCapacity) {
            reject();
            return;
        }
        peer->slotsInUse.fetch_or(std::uint64_t(1) << body.slot);
        frame.lease = std::make_shared<Lease>(peer, body.slot);
        frame.ring = peer->ring;
        frame.ringID = peer->ringID;
        frame.slot = body.slot;
        frame.sequence = body.sequence;
        frame.ptsNs = body.ptsNs;
        frame.generation = body.generation;
        frame.durationValue = body.durationValue;
        frame.durationScale = body.durationScale;
        if (peer->pending) {
            completion = std::move(peer->pending);
            peer->pending = nullptr;
            peer->pendingToken = 0;
        } else {
            peer->queue.push_back(frame);
            return;
        }
    }
    m_clientQueue.async([completion, frame] { completion(frame, QString()); });
}

void Provider::handleRelease(const std::shared_ptr<Peer> &peer, std::uint64_t frameID)
{
    std::shared_ptr<const void> lease;
    std::lock_guard lock(m_mutex);
    auto it = peer->held.find(frameID);
    if (it == peer->held.end())
        return;
    lease = std::move(it->second.lease);
    peer->held.erase(it);
}

} // namespace quorvel::vcam
