#pragma once

#include <QImage>

namespace quorvel {

// Where finished output frames go: the virtual camera's sink stream in the
// application, a recorder in tests.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual bool isConnected() const = 0;
    // Takes a 2560 × 1440 premultiplied BGRA frame, or drops it when the
    // queue has no room. Never blocks the caller for long.
    virtual void enqueue(const QImage &frame) = 0;
};

} // namespace quorvel
