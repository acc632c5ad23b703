/*
 * Sends card and application frames to the clients that started a stream, hands producers' frames
 * to consumers, and notifies listeners of property changes. Both kinds of frame go through
 * deliver, which stores a lease in the peer's held map until handleRelease, revokeExpired or
 * dropPeer takes it out. consume either takes a frame that handleEnqueue queued or parks its
 * completion for handleEnqueue to run later. The held, queue and pending members are touched under
 * m_mutex, while completions run on m_frameQueue without that lock.
 */
#include "platform/vcam/Provider.h"

#include "platform/vcam/ProviderPeer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unistd.h>

namespace quorvel::vcam {

// The caller holds m_mutex and declares released before its lock, so the leases moved here are
// destroyed after unlocking. That matters because a Lease destructor may send a message to its
// producer. Only entries strictly older than oldest go; a late FrameRelease for one of them finds
// nothing and is ignored.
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

// Called from ioLoop, so old leases are returned even when no new frame makes deliver check that
// peer.
void Provider::sweepReaders()
{
    std::vector<std::shared_ptr<const void>> released;
    const auto oldest = SteadyClock::now()
        - std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(readerHoldSeconds));
    std::lock_guard lock(m_mutex);
    for (auto &[id, peer] : m_peers)
        revokeExpired(*peer, oldest, released);
}

// Returns null when there is no card ring or the index is out of range; endCard does nothing in
// the same cases. A successful call must be followed by endCard for the same card.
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

// No lease is set, since the card ring belongs to the provider and no producer waits for the slot.
// The frame still gets a held entry, so it counts towards the reader's limit until released or
// expired.
void Provider::sendCard(int stream, std::uint32_t card, FrameKind kind, std::uint64_t ptsNs, std::uint64_t hostNs)
{
    if (!m_cardRing || card >= m_cardRing->slotCount())
        return;
    SinkFrame frame;
    frame.ring = m_cardRing;
    frame.ringID = 1;
    frame.slot = card;
    frame.ptsNs = ptsNs;
    frame.generation = m_cardRing->generation(card);
    frame.durationValue = m_entry.format.durationValue;
    frame.durationScale = m_entry.format.durationScale;
    deliver(stream, frame, kind, hostNs);
}

std::vector<ClientID> Provider::sendFrame(int stream, const SinkFrame &frame, std::uint64_t hostNs)
{
    if (!frame.ring)
        return {};
    return deliver(stream, frame, FrameKind::app, hostNs);
}

// Returns the clients skipped because they already hold readerMaxHeld frames. A failed send is not
// reported there. A frame may reach some peers and not others, as each is handled on its own.
std::vector<ClientID> Provider::deliver(int stream, const SinkFrame &frame, FrameKind kind, std::uint64_t hostNs)
{
    std::vector<ClientID> passedBy;
    std::vector<std::shared_ptr<const void>> released;
    const auto now = SteadyClock::now();
    const auto oldest
        = now - std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(readerHoldSeconds));
    std::lock_guard lock(m_mutex);
    for (auto &[id, peer] : m_peers) {
        // A peer must have started this stream, and the producer feeding it does not get its own
        // frames back.
        if (std::find(peer->started.begin(), peer->started.end(), stream) == peer->started.end()
            || peer->sinkStream == stream)
            continue;
        // Expired frames go before the count below, so a reader whose old frames have timed out
        // can get this one at once.
        revokeExpired(*peer, oldest, released);
        // A reader that keeps frames is passed by; it never holds up others.
        if (peer->held.size() >= readerMaxHeld) {
            passedBy.push_back(id);
            continue;
        }
        // lastRingID changes only after the Ring message went out. If reopening or sending fails,
        // the peer misses this frame and the next one tries the ring again, so no Frame message
        // names a ring the peer was not sent.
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
        // IDs count per peer and advance even when the send fails, so gaps are normal. Only a sent
        // frame enters held, otherwise the reader would be charged for a frame it never saw and
        // could not release.
        message.body.frameID = peer->nextFrameID++;
        message.body.ringID = frame.ringID;
        message.body.slot = frame.slot;
        message.body.kind = std::uint32_t(kind);
        message.body.sequence = frame.sequence;
        message.body.ptsNs = frame.ptsNs;
        message.body.hostNs = hostNs;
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
    notifyObjectPropertyChanged(streamObjectID(stream), selector, value);
}

void Provider::notifyDevicePropertyChanged(std::uint32_t selector, const QByteArray &value)
{
    notifyObjectPropertyChanged(m_entry.objectID, selector, value);
}

void Provider::notifyObjectPropertyChanged(std::uint32_t object, std::uint32_t selector, const QByteArray &value)
{
    Message<PropertyBody> message(MessageType::PropertyChanged);
    message.body.object = object;
    message.body.selector = selector;
    // A longer value is cut to the message's fixed space, and valueLength carries the cut length.
    const std::size_t length = std::min<std::size_t>(std::size_t(value.size()), maxPropertyBytes);
    message.body.valueLength = std::uint32_t(length);
    std::memcpy(message.body.value, value.constData(), length);
    std::lock_guard lock(m_mutex);
    for (auto &[id, peer] : m_peers)
        if (peer->listeners.count({object, selector}))
            peer->send(&message, sizeof(message));
}

// Ends in one of three ways: an error when the client is not feeding this stream, the oldest
// queued frame at once, or a wait for the next frame. No frame and an empty error means the wait
// timed out or a newer call took its place.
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
            // One call can wait per peer. The token ties the timer to this wait: if call 7 is
            // replaced by call 8, the timer for 7 finds token 8 and leaves the newer call alone.
            superseded = std::move(it->second->pending);
            token = m_nextConsumeToken++;
            it->second->pending = std::move(completion);
            it->second->pendingToken = token;
        }
    }
    if (superseded)
        m_frameQueue.async([superseded] { superseded(std::nullopt, QString()); });
    if (token) {
        m_frameQueue.asyncAfter(consumeWaitSeconds, [this, client, token] {
            ConsumeCompletion timedOut;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_peers.find(client);
                // handleEnqueue and stopSinkLocked set the token to 0 when they take the
                // completion, so a timer firing afterwards does nothing and the completion runs
                // once.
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
        m_frameQueue.async([completion, frame = *ready] { completion(frame, QString()); });
    else
        m_frameQueue.async([completion, error] { completion(std::nullopt, error); });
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
        // The shared pointer keeps the peer, and so its descriptor, alive for the send after the
        // lock is released.
        peer = it->second;
    }
    Message<SinkFrameBody> message(MessageType::SinkConsumed);
    message.body.sequence = sequence;
    message.body.hostNs = hostNs;
    peer->send(&message, sizeof(message));
}

} // namespace quorvel::vcam
