#include "Provider.h"

#include "PacketSocket.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quorvel::vcam {

namespace {
using SteadyClock = std::chrono::steady_clock;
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

struct Provider::Peer {
    explicit Peer(ClientID id_, int fd_) : id(id_), fd(fd_) {}
    ~Peer()
    {
        if (fd >= 0)
            close(fd);
    }

    bool send(const void *data, std::size_t length, int passFd = -1)
    {
        std::lock_guard lock(sendMutex);
        return !closed && PacketSocket::send(fd, data, length, passFd);
    }
    void markClosed()
    {
        std::lock_guard lock(sendMutex);
        closed = true;
    }

    const ClientID id;
    const int fd;
    std::mutex sendMutex;
    bool closed = false; // under sendMutex

    // Under Provider::m_mutex:
    std::vector<int> started;
    std::set<std::pair<std::uint32_t, std::uint32_t>> listeners;
    // The ring of the last frame sent; a frame of another ring is preceded
    // by its Ring message again, since readers keep only a few mapped.
    std::uint32_t lastRingID = 0;
    struct Held {
        std::shared_ptr<const void> lease;
        SteadyClock::time_point sentAt;
    };
    std::map<std::uint64_t, Held> held;
    std::uint64_t nextFrameID = 1;

    int sinkStream = -1;
    std::shared_ptr<FrameRing> ring;
    std::uint32_t ringID = 0;
    std::deque<SinkFrame> queue;
    std::size_t queueCapacity = 1;
    ConsumeCompletion pending;
    std::uint64_t pendingToken = 0;

    std::atomic<std::uint64_t> slotsInUse{0};
};

// Keeps a producer's slot from reuse; tells the producer when it is free.
struct Provider::Lease {
    Lease(std::weak_ptr<Peer> producer_, std::uint32_t slot_) : producer(std::move(producer_)), slot(slot_) {}
    ~Lease()
    {
        auto peer = producer.lock();
        if (!peer)
            return;
        peer->slotsInUse.fetch_and(~(std::uint64_t(1) << slot));
        if (silent)
            return;
        Message<SinkFrameBody> message(MessageType::SinkSlotFree);
        message.body.slot = slot;
        peer->send(&message, sizeof(message));
    }
    std::weak_ptr<Peer> producer;
    std::uint32_t slot;
    std::atomic<bool> silent{false};
};

struct Provider::Outgoing {
    std::shared_ptr<FrameRing> ring;
    std::uint32_t ringID = 0;
    std::uint32_t slot = 0;
    FrameKind kind = FrameKind::app;
    std::uint64_t sequence = 0;
    std::uint64_t ptsNs = 0;
    std::uint64_t hostNs = 0;
    std::uint64_t generation = 0;
    std::int64_t durationValue = 1;
    std::int32_t durationScale = 30;
    std::shared_ptr<const void> lease;
};

Provider::Provider(DeviceDescription description)
    : m_clientQueue(QStringLiteral("quorvel.vcam.provider"))
{
    m_entry.protocol = int(protocolVersion);
    // Random per start, so a client sees a replaced device as a new object.
    m_entry.objectID = (QRandomGenerator::global()->generate() % 0x7FFFFF00u) + 16;
    m_entry.uid = description.uid;
    m_entry.name = description.name;
    m_entry.model = description.model;
    m_entry.manufacturer = description.manufacturer;
    m_entry.transport = description.transport;
    m_entry.socketPath = Registry::socketPath(description.uid);
    m_entry.format = description.format;
    m_entry.format.fourcc = fourccBGRA;
    std::uint32_t next = m_entry.objectID;
    for (StreamEntry stream : description.streams) {
        stream.objectID = ++next;
        if (stream.direction == Direction::sink && stream.queueSize <= 0)
            stream.queueSize = 1;
        m_entry.streams.append(stream);
    }
    m_sources.assign(std::size_t(m_entry.streams.size()), nullptr);
    if (description.cardCount > 0)
        m_cardRing = FrameRing::create(description.cardCount, m_entry.format.width, m_entry.format.height);
}

Provider::~Provider()
{
    unpublish();
    m_clientQueue.sync([] {});
}

void Provider::setStreamSource(int stream, StreamSource *source)
{
    if (stream >= 0 && std::size_t(stream) < m_sources.size())
        m_sources[std::size_t(stream)] = source;
}

std::uint32_t Provider::streamObjectID(int stream) const
{
    if (stream < 0 || stream >= m_entry.streams.size())
        return 0;
    return m_entry.streams[stream].objectID;
}

int Provider::streamIndex(std::uint32_t object) const
{
    for (int i = 0; i < m_entry.streams.size(); ++i)
        if (m_entry.streams[i].objectID == object)
            return i;
    return -1;
}

bool Provider::publish(QString *error)
{
    if (m_published)
        return true;
    if (!Registry::ensureFolder(error))
        return false;
    // A live instance keeps its device; a dead one's entry is simply replaced.
    if (const auto live = Registry::find(m_entry.uid, QString()); live && live->pid != getpid()) {
        if (error)
            *error = QStringLiteral("the device is already published by process %1").arg(live->pid);
        return false;
    }
    m_listenFd = PacketSocket::listenAt(m_entry.socketPath, error);
    if (m_listenFd < 0)
        return false;
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_entry.pid = getpid();
    m_stopping = false;
    m_shutdown = false;
    m_ioThread = std::thread([this] { ioLoop(); });
    m_published = true;
    if (!Registry::write(m_entry, error)) {
        unpublish();
        return false;
    }
    return true;
}

void Provider::unpublish()
{
    if (!m_published)
        return;
    m_published = false;
    m_shutdown = true;
    // Another instance may have taken the name over since; leave its entry.
    QFile file(Registry::entryPath(m_entry.uid));
    if (file.open(QIODevice::ReadOnly)) {
        const auto current = Registry::fromJson(file.read(64 * 1024));
        file.close();
        if (current && current->pid == m_entry.pid) {
            Registry::remove(m_entry.uid);
            QFile::remove(m_entry.socketPath);
        }
    }
    m_stopping = true;
    wake();
    if (m_ioThread.joinable())
        m_ioThread.join();
    close(m_listenFd);
    close(m_wakeFd);
    m_listenFd = m_wakeFd = -1;

    std::map<ClientID, std::shared_ptr<Peer>> peers;
    std::vector<ConsumeCompletion> failed;
    {
        std::lock_guard lock(m_mutex);
        peers.swap(m_peers);
        for (auto &[id, peer] : peers) {
            peer->markClosed();
            if (peer->pending)
                failed.push_back(std::move(peer->pending));
            peer->held.clear();
            peer->queue.clear();
        }
    }
    for (auto &completion : failed)
        m_clientQueue.async([completion] { completion(std::nullopt, QStringLiteral("device unpublished")); });
}

void Provider::wake()
{
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof(one));
    }
}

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

void Provider::revokeExpired(Peer &peer, SteadyClock::time_point oldest,
                             std::vector<std::shared_ptr<const void>> &released)
{
    for (auto it = peer.held.begin(); it != peer.held.end();) {
        if (it->second.sentAt < oldest) {
            released.push_back(std::move(it->second.lease));
            it = peer.held.erase(it);
        } else {
            ++it;
        }
    }
}

void Provider::sweepReaders()
{
    std::vector<std::shared_ptr<const void>> released;
    const auto oldest = SteadyClock::now()
        - std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(readerHoldSeconds));
    std::lock_guard lock(m_mutex);
    for (auto &[id, peer] : m_peers)
        revokeExpired(*peer, oldest, released);
}

std::uint8_t *Provider::beginCard(std::uint32_t card)
{
    if (!m_cardRing || card >= m_cardRing->slotCount())
        return nullptr;
    m_cardRing->beginWrite(card);
    return m_cardRing->pixels(card);
}

void Provider::endCard(std::uint32_t card)
{
    if (m_cardRing && card < m_cardRing->slotCount())
        m_cardRing->endWrite(card, 0, 0);
}

std::uint32_t Provider::cardStride() const
{
    return m_cardRing ? m_cardRing->stride() : 0;
}

void Provider::sendCard(int stream, std::uint32_t card, FrameKind kind, std::uint64_t ptsNs, std::uint64_t hostNs)
{
    if (!m_cardRing || card >= m_cardRing->slotCount())
        return;
    Outgoing frame;
    frame.ring = m_cardRing;
    frame.ringID = 1;
    frame.slot = card;
    frame.kind = kind;
    frame.ptsNs = ptsNs;
    frame.hostNs = hostNs;
    frame.generation = m_cardRing->generation(card);
    frame.durationValue = m_entry.format.durationValue;
    frame.durationScale = m_entry.format.durationScale;
    deliver(stream, frame);
}

std::vector<ClientID> Provider::sendFrame(int stream, const SinkFrame &sinkFrame, std::uint64_t hostNs)
{
    if (!sinkFrame.ring)
        return {};
    Outgoing frame;
    frame.ring = sinkFrame.ring;
    frame.ringID = sinkFrame.ringID;
    frame.slot = sinkFrame.slot;
    frame.kind = FrameKind::app;
    frame.sequence = sinkFrame.sequence;
    frame.ptsNs = sinkFrame.ptsNs;
    frame.hostNs = hostNs;
    frame.generation = sinkFrame.generation;
    frame.durationValue = sinkFrame.durationValue;
    frame.durationScale = sinkFrame.durationScale;
    frame.lease = sinkFrame.lease;
    return deliver(stream, frame);
}

std::vector<ClientID> Provider::deliver(int stream, const Outgoing &frame)
{
    std::vector<ClientID> passedBy;
    std::vector<std::shared_ptr<const void>> released;
    const auto now = SteadyClock::now();
    const auto oldest =
        now - std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(readerHoldSeconds));
    std::lock_guard lock(m_mutex);
    for (auto &[id, peer] : m_peers) {
        if (std::find(peer->started.begin(), peer->started.end(), stream) == peer->started.end()
            || peer->sinkStream == stream)
            continue;
        revokeExpired(*peer, oldest, released);
        // A reader that keeps frames is passed by; it never holds up others.
        if (peer->held.size() >= readerMaxHeld) {
            passedBy.push_back(id);
            continue;
        }
        if (peer->lastRingID != frame.ringID) {
            const int readOnly = frame.ring->reopenReadOnly();
            if (readOnly < 0)
                continue;
            Message<RingBody> ring(MessageType::Ring);
            ring.body.ringID = frame.ringID;
            ring.body.slotCount = frame.ring->slotCount();
            ring.body.width = frame.ring->width();
            ring.body.height = frame.ring->height();
            ring.body.stride = frame.ring->stride();
            const bool sent = peer->send(&ring, sizeof(ring), readOnly);
            close(readOnly);
            if (!sent)
                continue;
            peer->lastRingID = frame.ringID;
        }
        Message<FrameBody> message(MessageType::Frame);
        message.body.frameID = peer->nextFrameID++;
        message.body.ringID = frame.ringID;
        message.body.slot = frame.slot;
        message.body.kind = std::uint32_t(frame.kind);
        message.body.sequence = frame.sequence;
        message.body.ptsNs = frame.ptsNs;
        message.body.hostNs = frame.hostNs;
        message.body.generation = frame.generation;
        message.body.durationValue = frame.durationValue;
        message.body.durationScale = frame.durationScale;
        if (peer->send(&message, sizeof(message)))
            peer->held.emplace(message.body.frameID, Peer::Held{frame.lease, now});
    }
    return passedBy;
}

void Provider::notifyPropertyChanged(int stream, std::uint32_t selector, const QByteArray &value)
{
    const std::uint32_t object = streamObjectID(stream);
    Message<PropertyBody> message(MessageType::PropertyChanged);
    message.body.object = object;
    message.body.selector = selector;
    const std::size_t length = std::min<std::size_t>(std::size_t(value.size()), maxPropertyBytes);
    message.body.valueLength = std::uint32_t(length);
    std::memcpy(message.body.value, value.constData(), length);
    std::lock_guard lock(m_mutex);
    for (auto &[id, peer] : m_peers)
        if (peer->listeners.count({object, selector}))
            peer->send(&message, sizeof(message));
}

void Provider::consume(int stream, ClientID client, ConsumeCompletion completion)
{
    std::optional<SinkFrame> ready;
    ConsumeCompletion superseded;
    QString error;
    std::uint64_t token = 0;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_peers.find(client);
        if (it == m_peers.end() || it->second->sinkStream != stream) {
            error = QStringLiteral("client is not feeding this stream");
        } else if (!it->second->queue.empty()) {
            ready = std::move(it->second->queue.front());
            it->second->queue.pop_front();
        } else {
            superseded = std::move(it->second->pending);
            token = m_nextConsumeToken++;
            it->second->pending = std::move(completion);
            it->second->pendingToken = token;
        }
    }
    if (superseded)
        m_clientQueue.async([superseded] { superseded(std::nullopt, QString()); });
    if (token) {
        m_clientQueue.asyncAfter(consumeWaitSeconds, [this, client, token] {
            ConsumeCompletion timedOut;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_peers.find(client);
                if (it == m_peers.end() || it->second->pendingToken != token)
                    return;
                timedOut = std::move(it->second->pending);
                it->second->pending = nullptr;
                it->second->pendingToken = 0;
            }
            timedOut(std::nullopt, QString());
        });
        return;
    }
    if (ready)
        m_clientQueue.async([completion, frame = *ready] { completion(frame, QString()); });
    else
        m_clientQueue.async([completion, error] { completion(std::nullopt, error); });
}

void Provider::notifyScheduledOutput(int, ClientID client, std::uint64_t sequence, std::uint64_t hostNs)
{
    std::shared_ptr<Peer> peer;
    {
        std::lock_guard lock(m_mutex);
        // Acknowledged even after a stop, so the producer's count stays true.
        auto it = m_peers.find(client);
        if (it == m_peers.end())
            return;
        peer = it->second;
    }
    Message<SinkFrameBody> message(MessageType::SinkConsumed);
    message.body.sequence = sequence;
    message.body.hostNs = hostNs;
    peer->send(&message, sizeof(message));
}

} // namespace quorvel::vcam
