#pragma once

#include "QuorvelExtension/bridges/BridgeFrame.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace quorvel {

// A bridge's own thread: keeps one pending picture and runs the handler on
// the newest. A picture offered while another waits replaces it, so a slow
// consumer never holds up the device.
class BridgeWorker {
public:
    using Handler = std::function<void(const BridgeFrame &frame)>;

    explicit BridgeWorker(Handler handler);
    ~BridgeWorker();

    BridgeWorker(const BridgeWorker &) = delete;
    BridgeWorker &operator=(const BridgeWorker &) = delete;

    void offer(const BridgeFrame &frame);
    // Drops the pending picture and waits for a running handler to finish.
    void flush();
    // Pictures replaced before the handler reached them.
    std::uint64_t dropped() const;

private:
    void run();

    Handler m_handler;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<BridgeFrame> m_pending;
    bool m_busy = false;
    bool m_stopping = false;
    std::uint64_t m_dropped = 0;
    std::thread m_thread;
};

} // namespace quorvel
