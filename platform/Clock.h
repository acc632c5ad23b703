#pragma once

#include <cstdint>

namespace quorvel {

// Seconds on the media clock. Every time rule takes one of these so tests can
// run it on virtual time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

// CLOCK_MONOTONIC in seconds: the media clock, shared by every process.
double mediaTime();

// CLOCK_MONOTONIC in nanoseconds: the host clock that stamps frames.
std::uint64_t hostTimeNanos();

class MonotonicClock final : public Clock {
public:
    double now() const override { return mediaTime(); }
    static MonotonicClock &instance();
};

} // namespace quorvel
