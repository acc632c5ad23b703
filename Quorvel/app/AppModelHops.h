#pragma once

#include "Quorvel/app/AppModel.h"
#include "platform/MainThread.h"

#include <atomic>

namespace quorvel {

// What the callbacks on the services' threads share with the model. They hold
// it weakly, read the output generation where they run, and reach the model
// only on the main thread, through `model`, which the model clears when it
// goes.
struct AppModel::Hops {
    // Counts every start and stop of the output, so a picture made before one
    // of them is known when it lands.
    std::atomic<quint64> outputGeneration{0};
    // Main thread only.
    AppModel *model = nullptr;

    // The callbacks left with the services: each hops to the main thread.
    static void formatChosen(const std::weak_ptr<Hops> &hops, const QString &note, bool effectsPossible);
    static void previewReady(const std::weak_ptr<Hops> &hops, const QImage &image);
    static void snapshotReady(const std::weak_ptr<Hops> &hops, const std::optional<QImage> &image);

    // Runs `work` with the model on the main thread, if it still exists then.
    template<typename Work> static void toMainThread(const std::weak_ptr<Hops> &hops, Work work)
    {
        runOnMainThread(nullptr, [hops, work = std::move(work)]() mutable {
            const std::shared_ptr<Hops> shared = hops.lock();
            if (shared && shared->model)
                work(*shared->model);
        });
    }
};

} // namespace quorvel
