/*
 * Holds open times in order and moves them into the reader count once they are old enough. It has
 * no clock or timer: callers pass in the time and use nextDeadline to plan a call to advance.
 */
#include "QuorvelExtension/bridges/ReaderCounter.h"

namespace quorvel {

void ReaderCounter::opened(std::uint64_t nowNs)
{
    advance(nowNs);
    m_pending.push_back(nowNs);
}

void ReaderCounter::closed(std::uint64_t nowNs)
{
    advance(nowNs);
    if (!m_pending.empty())
        m_pending.pop_back();
    else if (m_readers > 0)
        --m_readers;
}

void ReaderCounter::advance(std::uint64_t nowNs)
{
    std::size_t ripe = 0;
    // Comparing first keeps the unsigned subtraction from wrapping when an open is stamped later
    // than nowNs.
    while (ripe < m_pending.size() && nowNs >= m_pending[ripe] && nowNs - m_pending[ripe] >= probeNs)
        ++ripe;
    m_readers += int(ripe);
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(ripe));
}

std::optional<std::uint64_t> ReaderCounter::nextDeadline() const
{
    if (m_pending.empty())
        return std::nullopt;
    return m_pending.front() + probeNs;
}

void ReaderCounter::reset()
{
    m_pending.clear();
    m_readers = 0;
}

} // namespace quorvel
