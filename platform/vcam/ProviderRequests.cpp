/*
 * Answers client requests and manages the life of started streams and of frames coming from
 * producers. handleRequest decodes a message that readPeer queued and passes starts and stops on
 * to startStream and stopStream. Client stops and endStream meet in stopStarted, which undoes the
 * state under m_mutex and then, unlocked, drops leases, fails waiting consumers and tells the
 * source. handleEnqueue and handleRelease are called straight from readPeer instead, so they can
 * run between any two steps of a request and depend on m_mutex for a consistent view.
 */
#include "platform/vcam/Provider.h"

#include "platform/vcam/ProviderPeer.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace quorvel::vcam {

namespace {
// Closes a passed fd unless a handler took it.
struct OwnedFd {
    int fd = -1;
    explicit OwnedFd(int value) : fd(value) { }
    ~OwnedFd()
    {
        if (fd >= 0)
            close(fd);
    }
    // Leaves -1 behind, so the destructor does not close a descriptor that now has another owner.
    int take()
    {
        const int value = fd;
        fd = -1;
        return value;
    }
};
} // namespace

// Every request gets exactly one reply: a well-formed message of a type the
// device does not take, or of the wrong size for its type, is a bad request.
void Provider::handleRequest(const std::shared_ptr<Peer> &peer, const QByteArray &bytes, int fd)
{
    // Takes ownership first, so every return below closes a descriptor the client sent with a
    // request that has no use for it.
    OwnedFd passed(fd);
    MessageHeader header;
    const char *data = bytes.constData();
    const std::size_t length = std::size_t(bytes.size());
    if (!readHeader(data, length, header))
        return;
    // Within the switch, return means a reply has been sent or handed on, while break falls
    // through to the badRequest reply at the end. A new case must keep to this to give exactly one
    // reply.
    switch (MessageType(header.type)) {
    case MessageType::Hello: {
        Message<HelloBody> message;
        if (!decode(data, length, message))
            break;
        // The reply carries the device's object ID even on refusal. The greeting itself was
        // already noted in readPeer.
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
        const bool device = message.body.object == m_entry.objectID;
        // -1 stands for the device here and is also streamIndex's answer for an unknown object, so
        // device must be tested before index is used.
        const int index = device ? -1 : streamIndex(message.body.object);
        if (!device && index < 0) {
            reply(peer, header.requestID, Status::unknownObject);
            return;
        }
        const QStringList &properties = device ? m_entry.properties : m_entry.streams[index].properties;
        // Only properties listed in the entry are served or listened to; the names are turned into
        // codes to compare with the selector.
        const bool listed = std::any_of(properties.begin(), properties.end(), [&](const QString &name) {
            return fourCharCode(name) == message.body.selector;
        });
        if (!listed) {
            reply(peer, header.requestID, Status::unknownProperty);
            return;
        }
        const auto key = std::make_pair(message.body.object, message.body.selector);
        // Listeners form a set, so adding twice or removing an absent one changes nothing and
        // still gets ok. notifyObjectPropertyChanged looks up the same object and selector pair.
        if (MessageType(header.type) == MessageType::AddListener) {
            std::lock_guard lock(m_mutex);
            peer->listeners.insert(key);
        } else if (MessageType(header.type) == MessageType::RemoveListener) {
            std::lock_guard lock(m_mutex);
            peer->listeners.erase(key);
        } else {
            StreamSource *source = device ? nullptr : m_sources[std::size_t(index)];
            std::optional<QByteArray> value;
            if (device && m_deviceProperty)
                value = m_deviceProperty(message.body.selector);
            else if (source)
                value = source->propertyValue(message.body.selector);
            // Also reached for a listed property when no device callback or stream source is there
            // to supply it.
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
        if (MessageType(header.type) == MessageType::StartStream)
            startStream(peer, header.requestID, message.body, passed.take());
        else
            stopStream(peer, header.requestID, message.body.object);
        return;
    }
    default:
        break;
    }
    reply(peer, header.requestID, Status::badRequest);
}

void Provider::startStream(const std::shared_ptr<Peer> &peer, std::uint32_t requestID, const StreamBody &body, int fd)
{
    OwnedFd passed(fd);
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
        // A repeated start is answered ok but changes nothing: the source is not started again,
        // and a ring mapped for this request is let go while the first stays in use.
        if (std::find(peer->started.begin(), peer->started.end(), index) != peer->started.end()) {
            reply(peer, requestID, Status::ok);
            return;
        }
        // Recorded before the source is started, because deliver skips peers without this entry
        // and the source's first frames would otherwise miss the client.
        peer->started.push_back(index);
        if (ring) {
            peer->sinkStream = index;
            peer->ring = ring;
            // A new ID for each start makes deliver send the new ring to readers that still have
            // an earlier one as lastRingID.
            peer->ringID = m_nextRingID++;
            // At least 1, so a queueSize of 0 still lets one frame wait for a consumer.
            peer->queueCapacity = std::size_t(std::max(1, stream.queueSize));
        }
    }
    if (StreamSource *source = m_sources[std::size_t(index)])
        source->startStream(peer->id);
    reply(peer, requestID, Status::ok);
}

// Needs m_mutex held. The leases go to released for the caller to drop after unlocking.
void Provider::rejectQueuedLocked(Peer &peer, std::vector<std::shared_ptr<const void>> &released)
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
}

void Provider::discardQueued(int stream, ClientID client)
{
    std::vector<std::shared_ptr<const void>> released;
    std::lock_guard lock(m_mutex);
    const auto it = m_peers.find(client);
    if (it != m_peers.end() && it->second->sinkStream == stream)
        rejectQueuedLocked(*it->second, released);
}

// Needs m_mutex held; afterwards the caller unlocks, drops released and passes failed to
// failConsumes. Clearing the token disarms the consume timer, and sinkStream at -1 makes
// handleEnqueue answer notStarted.
void Provider::stopSinkLocked(Peer &peer, std::vector<std::shared_ptr<const void>> &released,
                              std::vector<ConsumeCompletion> &failed)
{
    rejectQueuedLocked(peer, released);
    if (peer.pending)
        failed.push_back(std::move(peer.pending));
    peer.pending = nullptr;
    peer.pendingToken = 0;
    peer.sinkStream = -1;
}

// Posted to m_frameQueue rather than called here, so a completion may call back into the provider
// without running inside the stop.
void Provider::failConsumes(std::vector<ConsumeCompletion> &failed, const QString &why)
{
    for (auto &completion : failed)
        m_frameQueue.async([completion = std::move(completion), why] { completion(std::nullopt, why); });
    failed.clear();
}

// Erasing the started entry under the lock decides who performs the stop. If a client's StopStream
// and endStream both name stream 0, the first finds the entry and informs the source, and the
// second gets false.
bool Provider::stopStarted(const std::shared_ptr<Peer> &peer, int index, const QString &why)
{
    std::vector<std::shared_ptr<const void>> released;
    std::vector<ConsumeCompletion> failed;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find(peer->started.begin(), peer->started.end(), index);
        if (it == peer->started.end())
            return false;
        peer->started.erase(it);
        if (peer->sinkStream == index)
            stopSinkLocked(*peer, released, failed);
    }
    released.clear();
    failConsumes(failed, why);
    if (StreamSource *source = m_shutdown ? nullptr : m_sources[std::size_t(index)])
        source->stopStream(peer->id);
    return true;
}

void Provider::stopStream(const std::shared_ptr<Peer> &peer, std::uint32_t requestID, std::uint32_t object)
{
    const int index = streamIndex(object);
    if (index < 0) {
        reply(peer, requestID, Status::unknownObject);
        return;
    }
    // The result is ignored, so stopping a stream that was not started also gets ok.
    stopStarted(peer, index, QStringLiteral("stream stopped"));
    reply(peer, requestID, Status::ok);
}

void Provider::endStream(int stream, ClientID client)
{
    const std::uint32_t object = streamObjectID(stream);
    if (object == 0)
        return;
    // Queued behind the requests already waiting there, so a start read before this call is
    // handled first and then undone.
    m_clientQueue.async([this, stream, client, object] {
        std::shared_ptr<Peer> peer;
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_peers.find(client);
            if (it == m_peers.end())
                return;
            peer = it->second;
        }
        // If the client stopped by itself in the meantime, it gets no StreamStopped message.
        if (!stopStarted(peer, stream, QStringLiteral("stream ended by the device")))
            return;
        Message<StreamBody> message(MessageType::StreamStopped);
        message.body.object = object;
        // True means the message waits in unsent, and the I/O thread must wake to poll for room.
        if (peer->sendInOrder(&message, sizeof(message)))
            wake();
    });
}

// Runs on the I/O thread. An accepted frame goes to a waiting consumer or into the queue; a
// refused one is answered with SinkRejected and leaves the slot mask as it was.
void Provider::handleEnqueue(const std::shared_ptr<Peer> &peer, const SinkFrameBody &body)
{
    auto reject = [&](RejectReason reason) {
        Message<SinkFrameBody> message(MessageType::SinkRejected);
        message.body.slot = body.slot;
        message.body.sequence = body.sequence;
        message.body.reason = std::uint32_t(reason);
        peer->send(&message, sizeof(message));
    };
    ConsumeCompletion completion;
    SinkFrame frame;
    {
        std::lock_guard lock(m_mutex);
        if (peer->sinkStream < 0 || !peer->ring) {
            reject(RejectReason::notStarted);
            return;
        }
        // The range test must come first, as it keeps the shift within 64 bits. For slot 3 the
        // mask is 8; that bit stays set until the frame's lease dies, so a slot still being read
        // cannot be enqueued again.
        if (body.slot >= peer->ring->slotCount() || (peer->slotsInUse.load() & (std::uint64_t(1) << body.slot))
            || peer->queue.size() >= peer->queueCapacity) {
            reject(RejectReason::dropped);
            return;
        }
        peer->slotsInUse.fetch_or(std::uint64_t(1) << body.slot);
        // From here on the bit is cleared by the Lease destructor, when the last copy of the frame
        // is gone. The lease refers to the peer weakly, so a reader holding a frame does not keep
        // a departed producer alive.
        frame.lease = std::make_shared<Lease>(peer, body.slot);
        frame.ring = peer->ring;
        frame.ringID = peer->ringID;
        frame.slot = body.slot;
        frame.sequence = body.sequence;
        frame.ptsNs = body.ptsNs;
        frame.generation = body.generation;
        frame.durationValue = body.durationValue;
        frame.durationScale = body.durationScale;
        // consume parks a completion only when the queue is empty, so handing the frame over
        // directly cannot overtake an older one.
        if (peer->pending) {
            completion = std::move(peer->pending);
            peer->pending = nullptr;
            peer->pendingToken = 0;
        } else {
            peer->queue.push_back(frame);
            return;
        }
    }
    m_frameQueue.async([completion, frame] { completion(frame, QString()); });
}

void Provider::handleRelease(const std::shared_ptr<Peer> &peer, std::uint64_t frameID)
{
    // Declared before the lock, so the lease is destroyed after m_mutex is released. An ID that is
    // unknown, already released or expired is ignored.
    std::shared_ptr<const void> lease;
    std::lock_guard lock(m_mutex);
    auto it = peer->held.find(frameID);
    if (it == peer->held.end())
        return;
    lease = std::move(it->second.lease);
    peer->held.erase(it);
}

} // namespace quorvel::vcam
