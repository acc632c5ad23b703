#pragma once

// The per-connection state the provider's I/O, request and frame code share.

#include "platform/vcam/PacketSocket.h"
#include "platform/vcam/Provider.h"

#include <QByteArray>

#include <chrono>
#include <deque>
#include <set>
#include <unistd.h>

namespace quorvel::vcam {

using SteadyClock = std::chrono::steady_clock;

struct Provider::Peer {
    explicit Peer(ClientID id_, int fd_) : id(id_), fd(fd_) { }
    ~Peer()
    {
        if (fd >= 0)
            close(fd);
    }

    // Frames, events and sink notices: dropped when the socket is full, as a
    // reader that does not read is passed by.
    bool send(const void *data, std::size_t length, int passFd = -1)
    {
        std::lock_guard lock(sendMutex);
        return !closed && PacketSocket::send(fd, data, length, passFd);
    }
    // Replies (and the device's own stops) keep their order and are never
    // dropped while the client lives: what the socket cannot take now waits
    // for the I/O thread, and the client is not read meanwhile. True when the
    // message waits, so the I/O thread must watch for room.
    bool sendInOrder(const void *data, std::size_t length)
    {
        std::lock_guard lock(sendMutex);
        if (closed)
            return false;
        if (unsent.empty() && PacketSocket::send(fd, data, length))
            return false;
        unsent.emplace_back(static_cast<const char *>(data), qsizetype(length));
        return true;
    }
    // On the I/O thread when the socket has room again.
    void flushUnsent()
    {
        std::lock_guard lock(sendMutex);
        while (!closed && !unsent.empty()
               && PacketSocket::send(fd, unsent.front().constData(), std::size_t(unsent.front().size())))
            unsent.pop_front();
    }
    bool hasUnsent()
    {
        std::lock_guard lock(sendMutex);
        return !unsent.empty();
    }
    void markClosed()
    {
        std::lock_guard lock(sendMutex);
        closed = true;
        unsent.clear();
    }
    // Read only while its answers can go out and it has room for requests.
    bool readable() { return requestsInFlight.load() < maxRequestsInFlight && !hasUnsent(); }

    const ClientID id;
    const int fd;
    const SteadyClock::time_point connectedAt = SteadyClock::now();
    std::atomic<bool> greeted{false}; // said hello in the device's protocol
    std::mutex sendMutex;
    bool closed = false; // under sendMutex
    std::deque<QByteArray> unsent; // under sendMutex; at most one reply per request in flight
    // Requests read and queued, not yet handled.
    std::atomic<std::size_t> requestsInFlight{0};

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
    Lease(std::weak_ptr<Peer> producer_, std::uint32_t slot_) : producer(std::move(producer_)), slot(slot_) { }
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

} // namespace quorvel::vcam
