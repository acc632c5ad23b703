/*
 * Lends out pixel buffers wrapped as QImages and takes them back through the image's cleanup
 * function. acquire reuses a free buffer or allocates one up to the maximum, and releaseLease
 * marks it free when Qt destroys the last copy. The mutex guards the list, while inUse is atomic
 * because releases come without the lock, from whichever thread drops the image.
 */
#include "Quorvel/pipeline/FramePool.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace quorvel {

namespace {
struct Buffer {
    std::unique_ptr<uchar[]> data;
    std::atomic<bool> inUse{false};
};
} // namespace

struct FramePool::State {
    std::mutex mutex;
    int maximumCount = 0;
    std::vector<std::unique_ptr<Buffer>> buffers;
};

namespace {
struct Lease {
    std::shared_ptr<void> keepAlive; // buffers outlive the pool while frames are out
    Buffer *buffer;
};

void releaseLease(void *info)
{
    auto *lease = static_cast<Lease *>(info);
    // Clear the flag before the delete: the lease may be the last hold on the state, and its
    // buffers go with it.
    lease->buffer->inUse = false;
    delete lease;
}
} // namespace

FramePool::FramePool(QSize size, int maximumCount) : m_size(size), m_state(std::make_shared<State>())
{
    m_state->maximumCount = maximumCount;
}

FramePool::~FramePool() = default;

QImage FramePool::acquire()
{
    // Four bytes a pixel: 2560 × 1440 takes 10240 bytes a row and 14745600 in all.
    const qsizetype bytesPerLine = qsizetype(m_size.width()) * 4;
    const qsizetype byteCount = bytesPerLine * m_size.height();
    if (byteCount <= 0)
        return QImage();

    std::lock_guard lock(m_state->mutex);
    Buffer *chosen = nullptr;
    for (auto &buffer : m_state->buffers) {
        if (!buffer->inUse) {
            chosen = buffer.get();
            break;
        }
    }
    if (!chosen) {
        if (int(m_state->buffers.size()) >= m_state->maximumCount)
            return QImage();
        auto buffer = std::make_unique<Buffer>();
        buffer->data.reset(new (std::nothrow) uchar[size_t(byteCount)]);
        if (!buffer->data)
            return QImage();
        chosen = buffer.get();
        m_state->buffers.push_back(std::move(buffer));
    }
    // Still under the mutex, so no other acquire can pick the same buffer.
    chosen->inUse = true;
    auto *lease = new Lease{m_state, chosen};
    return QImage(chosen->data.get(), m_size.width(), m_size.height(), bytesPerLine,
                  QImage::Format_ARGB32_Premultiplied, releaseLease, lease);
}

int FramePool::allocatedCount() const
{
    std::lock_guard lock(m_state->mutex);
    return int(m_state->buffers.size());
}

int FramePool::inUseCount() const
{
    std::lock_guard lock(m_state->mutex);
    int count = 0;
    for (const auto &buffer : m_state->buffers)
        count += buffer->inUse ? 1 : 0;
    return count;
}

} // namespace quorvel
