#pragma once

#include <QString>

namespace quorvel {

// What the application holds while it works: a watch for call applications
// for the life of the process, and a latency-critical one while the output
// runs. Linux has no such declaration to the system; the token records it, so
// what is held can be seen.
struct ProcessActivity {
    QString reason;
    bool latencyCritical = false;

    bool operator==(const ProcessActivity &) const = default;
};

} // namespace quorvel
