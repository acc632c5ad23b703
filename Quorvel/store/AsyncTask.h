#pragma once

#include <QFuture>
#include <QPromise>

#include <exception>
#include <memory>
#include <thread>
#include <type_traits>

namespace quorvel {

// Runs work on a thread of its own and returns its future. An exception the
// work throws reaches the caller of result() unchanged (an ImportError stays
// an ImportError). A thread per task, because the work may itself wait for
// other tasks, which must not starve a shared pool.
template<typename Work> auto runDetached(Work work) -> QFuture<std::invoke_result_t<Work>>
{
    using T = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    std::thread([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    }).detach();
    return future;
}

} // namespace quorvel
