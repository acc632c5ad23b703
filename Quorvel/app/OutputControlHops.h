#pragma once

#include "Quorvel/app/OutputControl.h"
#include "platform/MainThread.h"

#include <atomic>

namespace quorvel {

// What the callbacks on the services' threads share with the output control.
// They hold it weakly, read the output generation where they run, and reach
// the control only on the main thread, through `control`, which the control
// clears when it goes.
struct OutputControl::Hops {
    // Counts every start and stop of the output, so a picture made before one
    // of them is known when it lands.
    std::atomic<quint64> outputGeneration{0};
    // Main thread only.
    OutputControl *control = nullptr;

    // The callbacks left with the services: each hops to the main thread.
    static void formatChosen(const std::weak_ptr<Hops> &hops, const QString &note, bool effectsPossible);
    static void previewReady(const std::weak_ptr<Hops> &hops, const QImage &image);
    static void snapshotReady(const std::weak_ptr<Hops> &hops, const std::optional<QImage> &image);

    // Runs `work` with the control on the main thread, if it still exists then.
    template<typename Work> static void toMainThread(const std::weak_ptr<Hops> &hops, Work work)
    {
        runOnMainThread(nullptr, [hops, work = std::move(work)]() mutable {
            const std::shared_ptr<Hops> shared = hops.lock();
            if (shared && shared->control)
                work(*shared->control);
        });
    }
};

} // namespace quorvel
