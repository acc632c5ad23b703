#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {

// A few threads kept for splitting one full-frame pass into horizontal bands.
// `run` hands each band to a thread (the caller takes the first) and returns
// when all are done. One caller at a time.
class BandWorkers {
public:
    // `threads` counts the caller: 1 runs every band on the caller.
    explicit BandWorkers(int threads = defaultThreadCount());
    ~BandWorkers();
    BandWorkers(const BandWorkers &) = delete;
    BandWorkers &operator=(const BandWorkers &) = delete;

    int bandCount() const { return int(m_threads.size()) + 1; }
    void run(const std::function<void(int band)> &work);

    // Rows [first, last) of band `band` when `rows` rows are split in `bands`.
    static std::pair<int, int> bandRows(int rows, int bands, int band);
    static int defaultThreadCount();

private:
    void loop(int band);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int)> *m_work = nullptr;
    unsigned long m_generation = 0;
    int m_pending = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace quorvel
