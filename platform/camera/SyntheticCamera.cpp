/*
 * Draws colour bars with a white block moving over them and hands the frames to a handler from a
 * serial queue. startStreaming queues the first produce call, and each call that passes its check
 * delivers a frame and schedules the next. A run is known by its generation number: stopping or
 * losing the camera raises it, and a produce call with an old number returns without a frame.
 * m_mutex guards the state shared between callers and the queue, while the frame buffers are
 * touched on the queue alone.
 */
#include "platform/camera/SyntheticCamera.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cstring>

namespace quorvel {

namespace {

QImage colourBars()
{
    static const QRgb colours[]
        = {0xffc0c0c0, 0xffc0c000, 0xff00c0c0, 0xff00c000, 0xffc000c0, 0xffc00000, 0xff0000c0, 0xff101010};
    QImage bars(SyntheticCamera::frameWidth, SyntheticCamera::frameHeight, QImage::Format_ARGB32_Premultiplied);
    // 1280 / 8 gives bars 160 pixels wide, so x / barWidth runs from 0 to 7 and stays inside the
    // eight colours.
    const int barWidth = SyntheticCamera::frameWidth / 8;
    for (int y = 0; y < bars.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(bars.scanLine(y));
        for (int x = 0; x < bars.width(); ++x)
            row[x] = colours[x / barWidth];
    }
    return bars;
}

const QString lostError = QStringLiteral("No such device");

constexpr int blockSize = 160;
// (720 - 160) / 2 puts the block on rows 280 to 439.
constexpr int blockTop = (SyntheticCamera::frameHeight - blockSize) / 2;
constexpr std::size_t maxBuffers = 4;

const QImage &bars()
{
    static const QImage image = colourBars();
    return image;
}

int blockLeft(std::uint64_t index)
{
    // The offset wraps at 1280 - 160 = 1120, so the block never crosses the right edge: index 139
    // gives 1112, index 140 starts again at 0.
    return int((index * 8) % std::uint64_t(SyntheticCamera::frameWidth - blockSize));
}

} // namespace

SyntheticCamera::SyntheticCamera(const QString &uniqueID, const QString &name, SyntheticCameraBehaviour behaviour)
    : m_uniqueID(uniqueID), m_name(name), m_behaviour(std::move(behaviour))
{ }

SyntheticCamera::~SyntheticCamera()
{
    // m_queue is the last member declared and so the first destroyed, ahead of the mutex and
    // buffers its blocks use.
    stopStreaming();
}

CameraFormat SyntheticCamera::nativeFormat()
{
    CameraFormat format;
    format.width = frameWidth;
    format.height = frameHeight;
    format.pixelFormat = bgraPixelFormat;
    format.frameRateRanges = {{frameRate, frameRate}};
    return format;
}

QImage SyntheticCamera::pattern(std::uint64_t index)
{
    // A deep copy, so that drawing the block leaves the shared bars as they are.
    QImage frame = bars().copy();
    const int left = blockLeft(index);
    for (int y = blockTop; y < blockTop + blockSize; ++y) {
        auto *row = reinterpret_cast<QRgb *>(frame.scanLine(y));
        std::fill(row + left, row + left + blockSize, 0xffffffffu);
    }
    return frame;
}

bool SyntheticCamera::open(QString *error)
{
    std::lock_guard lock(m_mutex);
    // Counted before the checks, so failed attempts count too.
    ++m_openCount;
    if (m_lost) {
        if (error)
            *error = lostError;
        return false;
    }
    if (!m_behaviour.openError.isEmpty()) {
        if (error)
            *error = m_behaviour.openError;
        return false;
    }
    m_open = true;
    return true;
}

bool SyntheticCamera::isUsable() const
{
    std::lock_guard lock(m_mutex);
    return m_open && m_behaviour.usable;
}

std::vector<CameraFormat> SyntheticCamera::formats() const
{
    // No lock is needed here: m_behaviour is const after construction.
    if (m_behaviour.formats.empty())
        return {nativeFormat()};
    return m_behaviour.formats;
}

bool SyntheticCamera::setActiveFormat(const CameraFormat &format, std::optional<double> frameRate, QString *error)
{
    std::lock_guard lock(m_mutex);
    if (!m_behaviour.formatError.isEmpty()) {
        if (error)
            *error = m_behaviour.formatError;
        return false;
    }
    m_active = format;
    m_frameRate = frameRate;
    return true;
}

CameraFormat SyntheticCamera::activeFormat() const
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

bool SyntheticCamera::startStreaming(FrameHandler handler, QString *error)
{
    std::uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        // A lost camera reports its loss ahead of any configured stream error; an empty text means
        // the start may go on.
        const QString failure = m_lost ? lostError : m_behaviour.streamError;
        if (!failure.isEmpty()) {
            if (error)
                *error = failure;
            return false;
        }
        // A second start succeeds but keeps the first handler and drops the new one.
        if (m_streaming)
            return true;
        m_streaming = true;
        ++m_streamStarts;
        m_handler = std::move(handler);
        generation = ++m_generation;
    }
    const auto now = std::chrono::steady_clock::now();
    m_queue.async([this, generation, now] { produce(generation, now); });
    return true;
}

void SyntheticCamera::stopStreaming()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_streaming)
            return;
        m_streaming = false;
        ++m_generation;
        m_handler = nullptr;
    }
    // The lock is released by now because produce takes m_mutex too; waiting for it with the lock
    // held would deadlock.
    m_queue.sync([] {}); // a frame being handed out finishes first
}

bool SyntheticCamera::isStreaming() const
{
    std::lock_guard lock(m_mutex);
    return m_streaming;
}

bool SyntheticCamera::isLost() const
{
    std::lock_guard lock(m_mutex);
    return m_lost;
}

void SyntheticCamera::markLost()
{
    // Unlike stopStreaming this does not wait, so a frame whose handler was already copied can
    // still arrive after the return.
    std::lock_guard lock(m_mutex);
    m_lost = true;
    ++m_generation; // no more frames; the stream stays "on" until stopped, as a real device's does
}

int SyntheticCamera::openCount() const
{
    std::lock_guard lock(m_mutex);
    return m_openCount;
}

int SyntheticCamera::streamStarts() const
{
    std::lock_guard lock(m_mutex);
    return m_streamStarts;
}

std::optional<double> SyntheticCamera::chosenFrameRate() const
{
    std::lock_guard lock(m_mutex);
    return m_frameRate;
}

QImage SyntheticCamera::nextFrame(std::uint64_t index)
{
    const int left = blockLeft(index);
    for (Buffer &buffer : m_buffers) {
        // A shared image is still held by some receiver, and redrawing it would change a frame
        // already delivered.
        if (!buffer.image.isDetached())
            continue;
        // Only the block's rows change: the bars come back where it was.
        for (int y = blockTop; y < blockTop + blockSize; ++y) {
            auto *row = reinterpret_cast<QRgb *>(buffer.image.scanLine(y));
            const auto *barsRow = reinterpret_cast<const QRgb *>(bars().constScanLine(y));
            // The bars must come back before the white is drawn, since the two places can overlap:
            // from left 0 to 8, pixels 0 to 159 are restored, then 8 to 167 turn white.
            std::copy(barsRow + buffer.blockLeft, barsRow + buffer.blockLeft + blockSize, row + buffer.blockLeft);
            std::fill(row + left, row + left + blockSize, 0xffffffffu);
        }
        buffer.blockLeft = left;
        return buffer.image;
    }
    QImage frame = pattern(index);
    // The kept image shares its pixels with the returned one, so the buffer is free again once the
    // receivers let go. With four buffers in the pool, further frames are drawn whole and not
    // kept.
    if (m_buffers.size() < maxBuffers)
        m_buffers.push_back({frame, left});
    return frame;
}

void SyntheticCamera::produce(std::uint64_t generation, SerialQueue::TimePoint due)
{
    FrameHandler handler;
    std::uint64_t index;
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation)
            return;
        // Copied so that the handler runs without the lock and may call the methods that take it.
        handler = m_handler;
        // The index is not reset on a new start, so the pattern carries on where it stopped.
        index = m_frameIndex++;
    }
    if (handler)
        handler(nextFrame(index), mediaTime());

    const auto period
        = std::chrono::duration_cast<SerialQueue::TimePoint::duration>(std::chrono::duration<double>(1.0 / frameRate));
    // Counted from the due time, not from now, so small delays do not add up: a frame due at 0 ms
    // and done at 10 ms is followed at about 33 ms, one done at 50 ms at once.
    auto next = due + period;
    const auto now = std::chrono::steady_clock::now();
    if (next < now)
        next = now; // behind: carry on from now rather than burst
    m_queue.asyncAt(next, [this, generation, next] { produce(generation, next); });
}

} // namespace quorvel
