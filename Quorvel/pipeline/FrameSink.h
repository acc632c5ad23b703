#pragma once

#include <QImage>
#include <QSize>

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
    // A frame of `size` to draw the next output into, which enqueue then
    // takes without copying; a null image when the sink has none that may
    // go out now (the caller draws into a frame of its own). Contents are
    // undefined. Dropping it unsent gives it back. None by default.
    virtual QImage acquireFrame(QSize size)
    {
        Q_UNUSED(size);
        return QImage();
    }
};

} // namespace quorvel
