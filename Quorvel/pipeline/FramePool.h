#pragma once

#include <QImage>
#include <QSize>

#include <memory>

namespace quorvel {

// Reuses large output frames. A frame returns to the pool when the last copy
// of it is gone (the pipeline's, the sink queue's), so it is never drawn into
// while someone still reads it.
class FramePool {
public:
    FramePool(QSize size, int maximumCount);
    ~FramePool();

    // A premultiplied BGRA frame of the pool's size that nobody else holds,
    // or a null image when every buffer is in use. Contents are undefined.
    QImage acquire();

    QSize size() const { return m_size; }
    int allocatedCount() const;
    int inUseCount() const;

private:
    struct State;
    QSize m_size;
    std::shared_ptr<State> m_state;
};

} // namespace quorvel
