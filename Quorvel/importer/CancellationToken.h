#pragma once

#include "Quorvel/model/ImportCancelled.h"

#include <atomic>

namespace quorvel {

// Asked by long work on a worker thread between its steps; cancelled from any
// thread. The work stops at its next check by throwing ImportCancelled.
class CancellationToken {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    void throwIfCancelled() const
    {
        if (isCancelled())
            throw ImportCancelled();
    }

private:
    std::atomic<bool> m_cancelled{false};
};

} // namespace quorvel
