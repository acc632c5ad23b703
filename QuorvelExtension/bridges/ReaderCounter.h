#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvel {

// Counts the programs that read a video node from the opens and closes seen
// on it. Programs that list cameras open every node for a moment; an open
// counts only once it has lasted `probeNs`. A close is matched with the
// newest open that has not yet counted, as probes are short.
class ReaderCounter {
public:
    static constexpr std::uint64_t probeNs = 2'000'000'000;

    void opened(std::uint64_t nowNs);
    void closed(std::uint64_t nowNs);
    // Lets opens that have lasted long enough count.
    void advance(std::uint64_t nowNs);
    // When the next pending open will count, if any waits.
    std::optional<std::uint64_t> nextDeadline() const;

    int readers() const { return m_readers; }
    void reset();

private:
    std::vector<std::uint64_t> m_pending; // open times, oldest first
    int m_readers = 0;
};

} // namespace quorvel
