/*
 * Feeds drawn frames to the virtual camera device and reports who is reading from it. connect
 * finds the device, starts its sink stream and publishes the connection and queue under m_lock;
 * the other methods copy those pointers under the lock and work outside it, so a disconnect
 * meanwhile cannot free them. A frame goes out either by drawing into a slot from acquireFrame,
 * which enqueue recognises by its pixel address, or by being copied into a fresh slot. Listeners
 * on the device's properties report changes on the main thread.
 */
#include "Quorvel/pipeline/VirtualCameraSink.h"

#include "platform/Clock.h"
#include "platform/Logger.h"
#include "platform/MainThread.h"
#include "platform/vcam/Connection.h"
#include "platform/vcam/Registry.h"
#include "platform/vcam/SinkQueue.h"
#include "platform/vcam/VcamProtocol.h"

#include <cstring>
#include <limits>
#include <map>

namespace quorvel {

namespace {

std::optional<vcam::DeviceEntry> findDeviceEntry()
{
    const QString uid = virtualCameraDeviceIDText();
    for (const vcam::DeviceEntry &entry : vcam::Registry::devices()) {
        // Either match is enough, and the first entry that fits wins. The comparison is
        // case-sensitive; uid is the upper-case form without braces.
        if (entry.uid == uid || entry.name == virtualCameraName)
            return entry;
    }
    return std::nullopt;
}

// The frame's pixels as premultiplied BGRA in memory.
QImage asDeviceFormat(const QImage &frame)
{
    // RGB32 has the same byte layout with an alpha byte of 0xFF, so it already counts as
    // premultiplied and needs no conversion.
    if (frame.format() == QImage::Format_ARGB32_Premultiplied || frame.format() == QImage::Format_RGB32)
        return frame;
    return frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Slots lent out as frames: found again by their pixels when enqueued, given
// back when dropped unsent.
struct SlotLeases {
    struct Lease {
        // The lease holds the table and the queue, so a frame still in use after a disconnect, or
        // after the sink is gone, can return its slot.
        std::shared_ptr<SlotLeases> owner;
        std::shared_ptr<vcam::SinkQueue> queue;
        vcam::SinkQueue::Slot slot;
        // Guarded by the owner's mutex, as is the map.
        bool sent = false;
    };
    std::mutex mutex;
    std::map<const uchar *, Lease *> out;

    static void release(void *info)
    {
        // Runs as the QImage's cleanup function, when the last image sharing the pixels goes away,
        // on whichever thread that happens.
        auto *lease = static_cast<Lease *>(info);
        bool sent = false;
        {
            std::lock_guard lock(lease->owner->mutex);
            lease->owner->out.erase(lease->slot.pixels);
            sent = lease->sent;
        }
        if (!sent)
            lease->queue->recycle(lease->slot);
        // Deleted only after the lock scope has closed: the lease may hold the last reference to
        // the table, and with it the mutex.
        delete lease;
    }
    // The lease of a frame's pixels, marked sent; none when the frame is no
    // slot of `queue`.
    std::optional<vcam::SinkQueue::Slot> take(const uchar *pixels, const vcam::SinkQueue *queue)
    {
        std::lock_guard lock(mutex);
        const auto it = out.find(pixels);
        // The sent check keeps a slot from being queued twice; the queue check turns away a slot
        // leased before a reconnect.
        if (it == out.end() || it->second->sent || it->second->queue.get() != queue)
            return std::nullopt;
        it->second->sent = true;
        return it->second->slot;
    }
};

VirtualCameraSink::VirtualCameraSink()
    : m_leases(std::make_shared<SlotLeases>()), m_self(std::make_shared<VirtualCameraSink *>(this))
{ }

VirtualCameraSink::~VirtualCameraSink()
{
    disconnect();
    // Callbacks already posted to the main thread find m_self expired and do nothing. This relies
    // on the sink being destroyed on that same thread.
    m_self.reset();
}

std::optional<std::uint32_t> VirtualCameraSink::findDevice()
{
    if (const auto entry = findDeviceEntry())
        return entry->objectID;
    return std::nullopt;
}

bool VirtualCameraSink::connect()
{
    bool ended = false;
    {
        std::lock_guard lock(m_lock);
        if (m_queue && m_queue->isOpen())
            return true;
        // Only noted here, because disconnect takes m_lock itself and must run after this scope.
        ended = m_queue != nullptr;
    }
    // The device ended the sink stream (another producer had taken it over
    // and has stopped) or went away: start afresh.
    if (ended)
        disconnect();
    const auto device = findDeviceEntry();
    // One stream takes our frames and another serves the readers, so fewer than two cannot work.
    if (!device || device->streams.size() < 2)
        return false;

    int sink = -1;
    int source = -1;
    for (int i = 0; i < device->streams.size(); ++i) {
        const QString &name = device->streams[i].name;
        if (name.endsWith(QStringLiteral(".Sink")))
            sink = i;
        else if (name.endsWith(QStringLiteral(".Video")))
            source = i;
    }
    // Names decide first, then position: stream 1 as sink, stream 0 as source. If only stream 0 is
    // recognised, as a sink, the source falls back to 0 as well and the check below refuses the
    // device.
    if (sink < 0)
        sink = 1;
    if (source < 0)
        source = 0;
    // The fallbacks can name one stream for both roles; feeding the stream
    // call applications read, or counting readers on the sink, is no camera.
    if (sink == source)
        return false;
    const std::uint32_t sinkStream = device->streams[sink].objectID;
    const std::uint32_t sourceStream = device->streams[source].objectID;

    QString error;
    auto connection = vcam::Connection::open(*device, &error);
    if (!connection) {
        Logger::log(QStringLiteral("Cannot connect to the virtual camera at %1: %2").arg(device->socketPath, error));
        return false;
    }
    auto queue = connection->startSink(sinkStream, slotCount, &error);
    if (!queue) {
        Logger::log(QStringLiteral("The virtual camera at %1 did not start its sink stream: %2")
                        .arg(device->socketPath, error));
        return false;
    }
    {
        // Published together and only once the stream has started, so a failed connect leaves no
        // half-set state and other threads see IDs that belong to this connection.
        std::lock_guard lock(m_lock);
        m_deviceID = device->objectID;
        m_sinkStreamID = sinkStream;
        m_sourceStreamID = sourceStream;
        m_connection = connection;
        m_queue = queue;
    }
    observeClientCount(connection, sourceStream);
    observeBridges(connection);
    return true;
}

void VirtualCameraSink::disconnect()
{
    // Listeners go first, while the connection is still there to remove them from. With nothing
    // connected, this and the steps below have no effect.
    removeClientCountObserver();
    removeBridgesObserver();
    std::shared_ptr<vcam::Connection> connection;
    std::shared_ptr<vcam::SinkQueue> queue;
    std::uint32_t sinkStream = 0;
    {
        // The pointers are moved out under the lock and the stream is stopped after it, so enqueue
        // is not held up while the device answers.
        std::lock_guard lock(m_lock);
        connection = std::move(m_connection);
        queue = std::move(m_queue);
        sinkStream = m_sinkStreamID;
        m_connection.reset();
        m_queue.reset();
        m_deviceID = 0;
        m_sinkStreamID = 0;
        m_sourceStreamID = 0;
    }
    // A device that does not answer counts as stopped; closing the connection
    // stops the stream in any case.
    if (queue && connection)
        connection->stopStream(sinkStream, vcam::Connection::propertyTimeoutMs);
}

void VirtualCameraSink::enqueue(const QImage &frame)
{
    std::shared_ptr<vcam::SinkQueue> queue;
    {
        std::lock_guard lock(m_lock);
        queue = m_queue;
    }
    if (!queue || frame.isNull())
        return;
    // A slot of ours is already drawn: it goes as it is. When the queue has
    // no room it is free again at once.
    if (frame.format() == QImage::Format_ARGB32_Premultiplied) {
        // The lookup works only while the image still has the slot's own pixels. One that has
        // detached has another address and takes the copying path below.
        if (const auto slot = m_leases->take(frame.constBits(), queue.get())) {
            queue->enqueue(*slot, hostTimeNanos());
            return;
        }
    }
    // A full queue drops the frame: the output tick never waits.
    if (queue->count() >= queue->capacity())
        return;
    // Taken before the copy, so the time spent copying does not shift the frame's timestamp.
    const std::uint64_t ptsNs = hostTimeNanos();
    const auto slot = queue->acquire();
    if (!slot)
        return;
    // The device takes one frame size only.
    if (int(slot->width) != frame.width() || int(slot->height) != frame.height()) {
        // An acquired slot must end up either enqueued or recycled, or the queue would lose it.
        queue->recycle(*slot);
        return;
    }
    const QImage pixels = asDeviceFormat(frame);
    const std::size_t rowBytes = std::size_t(slot->width) * 4;
    // Without padding on either side one copy does: at 1920 × 1080 both strides are 7680 bytes,
    // 8294400 in all. Otherwise rows are copied singly and the padding is left alone.
    if (std::size_t(pixels.bytesPerLine()) == rowBytes && slot->stride == rowBytes) {
        std::memcpy(slot->pixels, pixels.constBits(), rowBytes * slot->height);
    } else {
        for (std::uint32_t y = 0; y < slot->height; ++y)
            std::memcpy(slot->pixels + std::size_t(y) * slot->stride, pixels.constScanLine(int(y)), rowBytes);
    }
    queue->enqueue(*slot, ptsNs);
}

QImage VirtualCameraSink::acquireFrame(QSize size)
{
    std::shared_ptr<vcam::SinkQueue> queue;
    {
        std::lock_guard lock(m_lock);
        queue = m_queue;
    }
    // No slot while the frame could not go out anyway.
    if (!queue || !queue->isOpen() || queue->count() >= queue->capacity())
        return QImage();
    const auto slot = queue->acquire();
    if (!slot)
        return QImage();
    // QImage needs a stride that holds a full row of 4-byte pixels; a slot that does not fit goes
    // back, and the null image tells the caller there is none.
    if (int(slot->width) != size.width() || int(slot->height) != size.height()
        || slot->stride < std::size_t(slot->width) * 4) {
        queue->recycle(*slot);
        return QImage();
    }
    // Owned by the returned image, whose cleanup function deletes it. It is entered in the table
    // before the image exists, so enqueue and release can find it.
    auto *lease = new SlotLeases::Lease{m_leases, queue, *slot, false};
    {
        std::lock_guard lock(m_leases->mutex);
        m_leases->out[slot->pixels] = lease;
    }
    return QImage(slot->pixels, int(slot->width), int(slot->height), qsizetype(slot->stride),
                  QImage::Format_ARGB32_Premultiplied, SlotLeases::release, lease);
}

bool VirtualCameraSink::isConnected() const
{
    std::lock_guard lock(m_lock);
    return m_queue && m_queue->isOpen();
}

std::uint32_t VirtualCameraSink::connectedDeviceID() const
{
    std::lock_guard lock(m_lock);
    // Keeps its value after the device has closed the queue, until disconnect sets it to 0;
    // isConnected is already false by then.
    return m_deviceID;
}

std::optional<qint64> VirtualCameraSink::clientCount() const
{
    std::shared_ptr<vcam::Connection> connection;
    std::uint32_t source = 0;
    {
        std::lock_guard lock(m_lock);
        connection = m_connection;
        source = m_sourceStreamID;
    }
    // None means the count is unknown, which differs from a count of 0. The property is asked for
    // outside m_lock, since the device has to answer.
    if (!connection || source == 0 || !connection->hasProperty(source, vcam::selectorClientCount))
        return std::nullopt;
    const auto text = connection->property(source, vcam::selectorClientCount);
    if (!text)
        return std::nullopt;
    return parseClientCount(*text);
}

std::optional<vcam::BridgeState> VirtualCameraSink::bridgeState() const
{
    std::shared_ptr<vcam::Connection> connection;
    std::uint32_t device = 0;
    {
        std::lock_guard lock(m_lock);
        connection = m_connection;
        device = m_deviceID;
    }
    // Bridges are a property of the device object, not of the source stream as the client count
    // is.
    if (!connection || device == 0 || !connection->hasProperty(device, vcam::selectorBridges))
        return std::nullopt;
    const auto text = connection->property(device, vcam::selectorBridges);
    if (!text)
        return std::nullopt;
    return vcam::BridgeState::fromText(*text);
}

std::optional<qint64> VirtualCameraSink::parseClientCount(const QByteArray &text)
{
    // Accepts an optional sign and then digits to the very end: empty text, a lone sign, spaces or
    // a trailing newline give none.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulated negatively so that the most negative value fits too.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        // Tests for overflow before it happens; division rounds toward zero. At value
        // -922337203685477580 the digit 8 passes and reaches lowest exactly, while 9 gives a limit
        // of -922337203685477579 and is refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // Negating lowest would overflow: 9223372036854775808 is refused without a minus sign and
    // accepted with one.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

void VirtualCameraSink::observeClientCount(const std::shared_ptr<vcam::Connection> &connection, std::uint32_t stream)
{
    observe(m_countListener, connection, stream, vcam::selectorClientCount);
}

void VirtualCameraSink::removeClientCountObserver()
{
    stopObserving(m_countListener);
}

void VirtualCameraSink::observeBridges(const std::shared_ptr<vcam::Connection> &connection)
{
    observe(m_bridgesListener, connection, connection->device().objectID, vcam::selectorBridges);
}

void VirtualCameraSink::removeBridgesObserver()
{
    stopObserving(m_bridgesListener);
}

void VirtualCameraSink::observe(Listener &listener, const std::shared_ptr<vcam::Connection> &connection,
                                std::uint32_t object, std::uint32_t selector)
{
    stopObserving(listener);
    if (!connection->hasProperty(object, selector))
        return;
    // Lives as long as this registration. The handler holds it and the sink weakly, so a
    // notification posted before stopObserving is dropped when it reaches the main thread.
    auto active = std::make_shared<bool>(true);
    std::weak_ptr<VirtualCameraSink *> self = m_self;
    std::weak_ptr<bool> alive = active;
    auto handler = [self, alive](const QByteArray &) {
        runOnMainThread(nullptr, [self, alive] {
            const auto sink = self.lock();
            if (!sink || !alive.lock())
                return;
            // Both the client count and the bridges report through this one callback, and the new
            // value is not passed along.
            if ((*sink)->onClientCountChange)
                (*sink)->onClientCountChange();
        });
    };
    // On failure the listener stays empty, so stopObserving will not try to remove what was never
    // added.
    if (!connection->addListener(object, selector, handler))
        return;
    listener = Listener{std::move(active), object, selector, connection};
}

void VirtualCameraSink::stopObserving(Listener &listener)
{
    if (listener.active) {
        if (auto connection = listener.connection.lock())
            connection->removeListener(listener.object, listener.selector);
    }
    // Dropping active also silences callbacks already on their way, even when the connection is
    // gone and there was nothing to remove.
    listener = Listener{};
}

} // namespace quorvel
