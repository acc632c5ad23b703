#pragma once

#include "platform/Clock.h"

namespace quorvel {

// A media clock that stands still, so views that show time render the same
// picture every time.
class FixedClock final : public Clock {
public:
    explicit FixedClock(double seconds = 1000.0) : m_seconds(seconds) { }
    double now() const override { return m_seconds; }

private:
    double m_seconds;
};

} // namespace quorvel
