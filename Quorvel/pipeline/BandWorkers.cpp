/*
 * Runs one function on several bands in parallel. The caller's thread takes band 0 and long-lived
 * threads take the others, woken by a generation counter and counted off through m_pending. run()
 * returns once the count is zero, so the function need only live for that call. Calls to run()
 * must not overlap, as they share this state.
 */
#include "Quorvel/pipeline/BandWorkers.h"

#include <algorithm>
#include <cstdint>

namespace quorvel {

BandWorkers::BandWorkers(int threads)
{
    // Starts at 1 because run() handles band 0 itself; a count of 1 or less creates no threads.
    for (int band = 1; band < std::max(1, threads); ++band)
        m_threads.emplace_back([this, band] { loop(band); });
}

BandWorkers::~BandWorkers()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

int BandWorkers::defaultThreadCount()
{
    // More bands than this gain little on a pass bound by memory speed.
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

std::pair<int, int> BandWorkers::bandRows(int rows, int bands, int band)
{
    // Each band ends where the next begins: 10 rows in 3 bands give 0–3, 3–6 and 6–10. The 64-bit
    // product avoids int overflow.
    return {int(std::int64_t(rows) * band / bands), int(std::int64_t(rows) * (band + 1) / bands)};
}

void BandWorkers::run(const std::function<void(int band)> &work)
{
    if (m_threads.empty()) {
        work(0);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_work = &work;
        m_pending = int(m_threads.size());
        ++m_generation;
    }
    m_wake.notify_all();
    work(0);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_pending == 0; });
    m_work = nullptr;
}

void BandWorkers::loop(int band)
{
    unsigned long seen = 0;
    for (;;) {
        const std::function<void(int)> *work = nullptr;
        {
            std::unique_lock lock(m_mutex);
            // Comparing generations catches work published before this thread began waiting, and
            // keeps it from running the same work twice.
            m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
            if (m_stopping)
                return;
            seen = m_generation;
            work = m_work;
        }
        (*work)(band);
        bool last = false;
        {
            std::lock_guard lock(m_mutex);
            last = --m_pending == 0;
        }
        if (last)
            m_done.notify_one();
    }
}

} // namespace quorvel
