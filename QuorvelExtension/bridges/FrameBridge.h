#pragma once

#include "QuorvelExtension/bridges/BridgeFrame.h"

#include <functional>

namespace quorvel {

// Publishes the camera where other programs look for one. Every consumer a
// bridge serves counts as one reading client of the device, so the client
// count and the camera on demand cover it.
class FrameBridge {
public:
    // Called with true for each consumer that starts and false for each that stops.
    using ClientChange = std::function<void(bool started)>;

    virtual ~FrameBridge() = default;
    virtual void start() = 0;
    // Ends every consumer (each reported as stopped) and releases the frames held.
    virtual void stop() = 0;
    // Takes the newest picture; never waits. Older pictures not yet sent are dropped.
    virtual void offer(const BridgeFrame &frame) = 0;
};

} // namespace quorvel
