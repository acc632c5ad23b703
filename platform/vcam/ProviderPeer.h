#pragma once

// The per-connection state the provider's I/O, request and frame code share.

#include "platform/vcam/PacketSocket.h"
#include "platform/vcam/Provider.h"

#include <chrono>
#include <deque>
#include <set>
#include <unistd.h>

namespace quorvel::vcam {

using SteadyClock = std::chrono::steady_clock;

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

} // namespace quorvel::vcam
