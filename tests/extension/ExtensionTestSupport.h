#pragma once

#include "platform/Clock.h"
#include "platform/vcam/Connection.h"
#include "platform/vcam/SinkQueue.h"
#include "tests/support/RuntimeFolder.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

namespace quorvel::testing {

// Every byte of a frame holds the same value, so any copy or mix shows.
inline void fillFrame(const vcam::SinkQueue::Slot &slot, std::uint8_t value)
{
    for (std::uint32_t y = 0; y < slot.height; ++y)
        std::memset(slot.pixels + std::size_t(y) * slot.stride, value, std::size_t(slot.width) * 4);
}

// An opaque colour over the whole frame.
inline void fillColour(const vcam::SinkQueue::Slot &slot, std::uint8_t blue, std::uint8_t green, std::uint8_t red)
{
    if (slot.height == 0)
        return;
    for (std::uint32_t x = 0; x < slot.width; ++x) {
        slot.pixels[x * 4] = blue;
        slot.pixels[x * 4 + 1] = green;
        slot.pixels[x * 4 + 2] = red;
        slot.pixels[x * 4 + 3] = 255;
    }
    // Row by row copies keep a feeder at 30 frames a second in sanitized builds.
    for (std::uint32_t y = 1; y < slot.height; ++y)
        std::memcpy(slot.pixels + std::size_t(y) * slot.stride, slot.pixels, std::size_t(slot.width) * 4);
}

// 75 % colour bars (white, yellow, cyan, green, magenta, red, blue, black),
// blue, green, red in memory: the classic test of a picture's colours.
inline constexpr std::uint8_t colourBars[8][3]
    = {{191, 191, 191}, {0, 191, 191}, {191, 191, 0}, {0, 191, 0}, {191, 0, 191}, {0, 0, 191}, {191, 0, 0}, {0, 0, 0}};

// The bar a column of a picture `width` wide shows.
inline int colourBarAt(int x, int width)
{
    return x * 8 / width;
}

// Opaque vertical colour bars over a BGRA picture.
inline void fillColourBars(std::uint8_t *pixels, std::uint32_t width, std::uint32_t height, std::size_t stride)
{
    if (height == 0)
        return;
    for (std::uint32_t x = 0; x < width; ++x) {
        const auto &bar = colourBars[colourBarAt(int(x), int(width))];
        std::memcpy(pixels + std::size_t(x) * 4, bar, 3);
        pixels[std::size_t(x) * 4 + 3] = 255;
    }
    for (std::uint32_t y = 1; y < height; ++y)
        std::memcpy(pixels + std::size_t(y) * stride, pixels, std::size_t(width) * 4);
}

inline std::optional<std::uint8_t> uniformValue(const vcam::ReceivedFrame &frame)
{
    const std::uint8_t first = frame.pixels()[0];
    for (std::uint32_t y = 0; y < frame.height(); y += 7)
        for (std::uint32_t x = 0; x < frame.width() * 4; x += 13)
            if (frame.pixels()[std::size_t(y) * frame.stride() + x] != first)
                return std::nullopt;
    return first;
}

inline std::optional<vcam::SinkQueue::Slot> waitForSlot(vcam::SinkQueue &sink, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && sink.isOpen()) {
        if (sink.count() < sink.capacity())
            if (auto slot = sink.acquire())
                return slot;
        QThread::msleep(2);
    }
    return std::nullopt;
}

// Enqueues one uniform frame, waiting for room; false when none came.
inline bool feed(vcam::SinkQueue &sink, std::uint8_t value, std::uint64_t ptsNs)
{
    auto slot = waitForSlot(sink);
    if (!slot)
        return false;
    fillFrame(*slot, value);
    return sink.enqueue(*slot, ptsNs);
}

// A producer that keeps feeding, as the application does: from a thread of
// its own, a frame of the current value whenever its queue has room, every
// 10 ms, until it goes.
class ContinuousFeeder {
public:
    ContinuousFeeder(std::shared_ptr<vcam::SinkQueue> sink, std::uint8_t value)
        : m_sink(std::move(sink)), m_value(value), m_thread([this] { run(); })
    { }
    ~ContinuousFeeder()
    {
        m_stop = true;
        m_thread.join();
    }
    ContinuousFeeder(const ContinuousFeeder &) = delete;
    ContinuousFeeder &operator=(const ContinuousFeeder &) = delete;

    // Returns once no frame of the old value can still be enqueued: a round
    // that read it before the change has ended.
    void setValue(std::uint8_t value)
    {
        m_value = value;
        const std::uint64_t seen = m_rounds;
        while (m_rounds == seen && !m_stop)
            QThread::msleep(1);
    }

private:
    void run()
    {
        while (!m_stop) {
            if (m_sink->count() < m_sink->capacity())
                if (auto slot = m_sink->acquire()) {
                    fillFrame(*slot, m_value);
                    m_sink->enqueue(*slot, hostTimeNanos());
                }
            ++m_rounds;
            QThread::msleep(10);
        }
    }

    std::shared_ptr<vcam::SinkQueue> m_sink;
    std::atomic<std::uint8_t> m_value;
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_rounds{0};
    std::thread m_thread; // last: it runs on everything above
};

} // namespace quorvel::testing
