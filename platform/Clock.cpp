/*
 * Both readings come from CLOCK_MONOTONIC, so the seconds and the nanosecond stamps share one
 * origin and can be compared once scaled to the same unit.
 */
#include "platform/Clock.h"

#include <ctime>

namespace quorvel {

std::uint64_t hostTimeNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000000000ull + std::uint64_t(ts.tv_nsec);
}

double mediaTime()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

MonotonicClock &MonotonicClock::instance()
{
    static MonotonicClock clock;
    return clock;
}

} // namespace quorvel
