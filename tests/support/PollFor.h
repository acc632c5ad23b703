#pragma once

#include <QDeadlineTimer>
#include <QTest>

namespace quorvel::testing {

// Calls `probe` until its value satisfies `done` or the time runs out, and
// returns the last value. Unlike QTRY_*, each value is produced exactly once:
// probes that advance a player or a cache must not be read a second time.
template<typename Probe, typename Done> auto pollUntil(Probe probe, Done done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    auto value = probe();
    while (!done(value) && !deadline.hasExpired()) {
        QTest::qWait(10);
        value = probe();
    }
    return value;
}

template<typename Probe, typename T> auto pollFor(Probe probe, const T &expected, int timeoutMs = 10000)
{
    return pollUntil(
        probe, [&](const auto &value) { return value == expected; }, timeoutMs);
}

} // namespace quorvel::testing
