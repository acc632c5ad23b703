/*
 * Speaks the camera protocol with one device over a packet socket. A thread of its own reads the
 * incoming messages: replies go to the waiting request() by request id, while property changes,
 * sink events and frames go to handlers or the sink queue. m_mutex guards the shared tables and
 * handlers and is released before a handler runs; m_sendMutex keeps senders apart. Handlers run on
 * the reading thread, so they must not make a call that waits for a reply, which that same thread
 * would have to read.
 */
#include "platform/vcam/Connection.h"

#include "platform/vcam/PacketSocket.h"
#include "platform/vcam/SinkQueue.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quorvel::vcam {

namespace {
// Readers keep the rings of the last few producers mapped.
constexpr std::size_t maxRings = 4;
} // namespace

std::shared_ptr<Connection> Connection::open(const DeviceEntry &device, QString *error, int timeoutMs)
{
    const int fd = PacketSocket::connectTo(device.socketPath, error);
    if (fd < 0)
        return nullptr;
    std::shared_ptr<Connection> connection(new Connection);
    connection->m_self = connection;
    connection->m_device = device;
    connection->m_fd = fd;
    connection->m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The thread must run before Hello is sent, since it delivers the answer. It holds a bare
    // pointer, which stays valid because the destructor joins it.
    connection->m_thread = std::thread([raw = connection.get()] { raw->ioLoop(); });

    Message<HelloBody> hello(MessageType::Hello);
    const auto answer = connection->request(hello.header, &hello, sizeof(hello), timeoutMs);
    if (!answer || Status(answer->status) != Status::ok) {
        if (error)
            *error = answer ? QStringLiteral("device refused the protocol version")
                            : QStringLiteral("device did not answer");
        return nullptr;
    }
    connection->m_deviceObjectID = answer->value;
    return connection;
}

// The order matters: the flag and the wake end the loop, the join waits for a handler still
// running, and the descriptors close only when nothing polls them. With m_stopping set,
// markClosed() leaves the closed handler uncalled. This must not run on the reading thread, which
// cannot join itself.
Connection::~Connection()
{
    m_stopping = true;
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof(one));
    }
    if (m_thread.joinable())
        m_thread.join();
    markClosed();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool Connection::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return !m_closed;
}

void Connection::setClosedHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_closedHandler = std::move(handler);
}

// Takes the two mutexes one after the other, not together, so a slow send does not hold up
// dispatch(). If the connection is marked closed in between, the descriptor is still open, as only
// the destructor closes it.
bool Connection::send(const void *data, std::size_t length, int passFd)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
    }
    std::lock_guard lock(m_sendMutex);
    return PacketSocket::send(m_fd, data, length, passFd);
}

// The header must be the one inside message, since the id is written through it just before the
// bytes go out. Nullopt covers a closed connection, a failed send and a timeout alike.
std::optional<ReplyBody> Connection::request(MessageHeader &header, void *message, std::size_t length, int timeoutMs,
                                             int passFd)
{
    std::uint32_t id;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return std::nullopt;
        id = m_nextRequest++;
        // The empty entry goes in before sending, so a reply that beats the wait is kept and the
        // predicate finds it at once.
        m_pending.emplace(id, std::nullopt);
    }
    header.requestID = id;
    std::unique_lock lock(m_mutex);
    bool sent;
    {
        // send() locks m_mutex itself, so it has to be free here.
        lock.unlock();
        sent = send(message, length, passFd);
        lock.lock();
    }
    if (sent)
        m_replied.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                           [&] { return m_closed || m_pending[id].has_value(); });
    auto answer = m_pending[id];
    // After this a late reply finds no entry and dispatch() drops it.
    m_pending.erase(id);
    return answer;
}

// Answers from the device entry given to open(), without a message; an object that is neither the
// device nor one of its streams has no properties.
bool Connection::hasProperty(std::uint32_t object, std::uint32_t selector) const
{
    const auto lists = [&](const QStringList &properties) {
        return std::any_of(properties.begin(), properties.end(),
                           [&](const QString &name) { return fourCharCode(name) == selector; });
    };
    if (object == m_device.objectID)
        return lists(m_device.properties);
    for (const StreamEntry &stream : m_device.streams)
        if (stream.objectID == object)
            return lists(stream.properties);
    return false;
}

std::optional<QByteArray> Connection::property(std::uint32_t object, std::uint32_t selector, int timeoutMs)
{
    Message<PropertyBody> message(MessageType::GetProperty);
    message.body.object = object;
    message.body.selector = selector;
    const auto answer = request(message.header, &message, sizeof(message), timeoutMs);
    if (!answer || Status(answer->status) != Status::ok)
        return std::nullopt;
    // The length comes from the other side, so it is capped before bytes are copied.
    return QByteArray(answer->text, int(std::min<std::size_t>(answer->textLength, maxPropertyBytes)));
}

bool Connection::addListener(std::uint32_t object, std::uint32_t selector, PropertyHandler handler, int timeoutMs)
{
    {
        std::lock_guard lock(m_mutex);
        // Registered before asking, so a change sent right after the device agrees already finds
        // it. There is one handler per object and selector: a second call replaces the first, and
        // a refusal removes the entry altogether.
        m_listeners[{object, selector}] = std::move(handler);
    }
    Message<PropertyBody> message(MessageType::AddListener);
    message.body.object = object;
    message.body.selector = selector;
    const auto answer = request(message.header, &message, sizeof(message), timeoutMs);
    if (answer && Status(answer->status) == Status::ok)
        return true;
    std::lock_guard lock(m_mutex);
    m_listeners.erase({object, selector});
    return false;
}

void Connection::removeListener(std::uint32_t object, std::uint32_t selector, int timeoutMs)
{
    {
        std::lock_guard lock(m_mutex);
        // Erased first, so changes that arrive while the request waits find no handler; the reply
        // itself is not looked at.
        m_listeners.erase({object, selector});
    }
    Message<PropertyBody> message(MessageType::RemoveListener);
    message.body.object = object;
    message.body.selector = selector;
    request(message.header, &message, sizeof(message), timeoutMs);
}

std::shared_ptr<SinkQueue> Connection::startSink(std::uint32_t stream, std::uint32_t slotCount, QString *error,
                                                 int timeoutMs, std::int32_t *status)
{
    // Stays -1 unless the device answers.
    if (status)
        *status = -1;
    int capacity = 0;
    for (const StreamEntry &entry : m_device.streams)
        if (entry.objectID == stream && entry.direction == Direction::sink)
            capacity = std::max(1, entry.queueSize);
    // A matching stream gets at least 1, even with a queue size of 0, so a capacity still at 0
    // means no such sink.
    if (capacity == 0) {
        if (error)
            *error = QStringLiteral("not a sink stream");
        return nullptr;
    }
    auto ring = FrameRing::create(slotCount, m_device.format.width, m_device.format.height, error);
    if (!ring)
        return nullptr;
    auto sink = std::make_shared<SinkQueue>(m_self, stream, ring, capacity);
    {
        std::lock_guard lock(m_mutex);
        // Set before the request, so sink events that arrive ahead of the reply reach the queue.
        // m_sink does not keep the queue alive; its owner must.
        m_sink = sink;
    }
    Message<StreamBody> message(MessageType::StartStream);
    message.body.object = stream;
    message.body.slotCount = ring->slotCount();
    message.body.width = ring->width();
    message.body.height = ring->height();
    message.body.stride = ring->stride();
    const auto answer = request(message.header, &message, sizeof(message), timeoutMs, ring->fd());
    if (answer && status)
        *status = answer->status;
    if (!answer || Status(answer->status) != Status::ok) {
        if (error)
            *error = answer ? QStringLiteral("device refused the sink start (status %1)").arg(answer->status)
                            : QStringLiteral("device did not answer");
        sink->close();
        return nullptr;
    }
    return sink;
}

bool Connection::startSource(std::uint32_t stream, FrameHandler handler, int timeoutMs)
{
    {
        std::lock_guard lock(m_mutex);
        // Set before the request, because frames may follow the start at once. One handler serves
        // the whole connection, so a later call replaces it.
        m_frameHandler = std::move(handler);
    }
    Message<StreamBody> message(MessageType::StartStream);
    message.body.object = stream;
    const auto answer = request(message.header, &message, sizeof(message), timeoutMs);
    return answer && Status(answer->status) == Status::ok;
}

bool Connection::stopStream(std::uint32_t stream, int timeoutMs)
{
    Message<StreamBody> message(MessageType::StopStream);
    message.body.object = stream;
    const auto answer = request(message.header, &message, sizeof(message), timeoutMs);
    std::shared_ptr<SinkQueue> sink;
    {
        std::lock_guard lock(m_mutex);
        // The local queue closes even when the device refused or did not answer; a sink of another
        // stream is left alone.
        sink = m_sink.lock();
        if (sink && sink->stream() == stream)
            m_sink.reset();
        else
            sink.reset();
    }
    if (sink)
        sink->close();
    return answer && Status(answer->status) == Status::ok;
}

void Connection::releaseFrame(std::uint64_t frameID)
{
    Message<FrameBody> message(MessageType::FrameRelease);
    message.body.frameID = frameID;
    send(&message, sizeof(message));
}

// Reached from both the reading thread and the destructor; the flag under the lock lets only the
// first call through. The handler and the sink are taken out under the lock and used after it, so
// they can call back into this object without a deadlock on m_mutex.
void Connection::markClosed()
{
    std::function<void()> handler;
    std::shared_ptr<SinkQueue> sink;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return;
        m_closed = true;
        handler = std::move(m_closedHandler);
        sink = m_sink.lock();
    }
    // Waiting requests wake now instead of running into their time limits.
    m_replied.notify_all();
    if (sink)
        sink->close();
    if (handler && !m_stopping)
        handler();
}

void Connection::ioLoop()
{
    while (!m_stopping) {
        // m_wakeFd lets the destructor end the wait at once; the 1000 ms limit makes the loop
        // recheck m_stopping in any case.
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {m_fd, POLLIN, 0}};
        const int ready = poll(fds, 2, 1000);
        if (ready < 0 && errno != EINTR)
            break;
        if (m_stopping)
            break;
        if (!(fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
            continue;
        // Reads until the socket is empty. An oversized packet is skipped, but end of stream or
        // any other error closes the connection.
        for (;;) {
            alignas(8) char buffer[1024];
            int fd = -1;
            const ssize_t length = PacketSocket::receive(m_fd, buffer, sizeof(buffer), &fd);
            if (length == 0 || (length < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EMSGSIZE)) {
                markClosed();
                return;
            }
            if (length < 0) {
                if (errno == EMSGSIZE)
                    continue;
                break;
            }
            dispatch(buffer, std::size_t(length), fd);
        }
    }
}

// Takes over fd, which has to be closed whatever the message was. The cases therefore leave by
// break, not return, so that they reach the close at the end.
void Connection::dispatch(const char *data, std::size_t length, int fd)
{
    MessageHeader header;
    if (length < sizeof(header)) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    std::memcpy(&header, data, sizeof(header));
    switch (MessageType(header.type)) {
    case MessageType::Reply: {
        Message<ReplyBody> message;
        if (!decode(data, length, message))
            break;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_pending.find(header.requestID);
            if (it != m_pending.end())
                it->second = message.body;
        }
        m_replied.notify_all();
        break;
    }
    case MessageType::PropertyChanged: {
        Message<PropertyBody> message;
        if (!decode(data, length, message))
            break;
        PropertyHandler handler;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_listeners.find({message.body.object, message.body.selector});
            // Copied so that it can run unlocked, even if the listener is removed meanwhile.
            if (it != m_listeners.end())
                handler = it->second;
        }
        if (handler)
            handler(
                QByteArray(message.body.value, int(std::min<std::size_t>(message.body.valueLength, maxPropertyBytes))));
        break;
    }
    case MessageType::SinkConsumed:
    case MessageType::SinkSlotFree:
    case MessageType::SinkRejected: {
        Message<SinkFrameBody> message;
        if (!decode(data, length, message))
            break;
        std::shared_ptr<SinkQueue> sink;
        {
            std::lock_guard lock(m_mutex);
            // Once its owner has let the queue go, this gives null and late events are dropped.
            sink = m_sink.lock();
        }
        if (!sink)
            break;
        if (MessageType(header.type) == MessageType::SinkConsumed)
            sink->consumed(message.body.sequence, message.body.hostNs);
        else if (MessageType(header.type) == MessageType::SinkSlotFree)
            sink->slotFree(message.body.slot);
        else
            sink->rejected(message.body.slot, message.body.sequence, RejectReason(message.body.reason));
        break;
    }
    case MessageType::StreamStopped: {
        Message<StreamBody> message;
        if (!decode(data, length, message))
            break;
        // The device ended our sink (another producer had replaced it and has
        // stopped): the queue closes and its owner starts the stream again.
        std::shared_ptr<SinkQueue> sink;
        {
            std::lock_guard lock(m_mutex);
            sink = m_sink.lock();
            if (sink && sink->stream() == message.body.object)
                m_sink.reset();
            else
                sink.reset();
        }
        if (sink)
            sink->close();
        break;
    }
    case MessageType::Ring: {
        Message<RingBody> message;
        if (!decode(data, length, message) || fd < 0)
            break;
        auto ring = FrameRing::map(fd, message.body.slotCount, message.body.width, message.body.height,
                                   message.body.stride, false);
        std::lock_guard lock(m_mutex);
        if (ring) {
            // The new ring gets the highest use number, so with maxRings at 4 a fifth ring pushes
            // out one of the older four, not itself.
            m_rings[message.body.ringID] = {ring, ++m_ringUse};
            // The least recently used goes; the device sends a ring again
            // before a frame of it follows one of another ring.
            while (m_rings.size() > maxRings)
                m_rings.erase(std::min_element(m_rings.begin(), m_rings.end(), [](const auto &a, const auto &b) {
                    return a.second.lastUse < b.second.lastUse;
                }));
        }
        break;
    }
    case MessageType::Frame: {
        Message<FrameBody> message;
        if (!decode(data, length, message))
            break;
        ReceivedFrame frame;
        FrameHandler handler;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_rings.find(message.body.ringID);
            // A ring of 3 slots takes 0 to 2; an unknown ring or a slot past the end leaves
            // frame.ring empty.
            if (it != m_rings.end() && message.body.slot < it->second.ring->slotCount()) {
                frame.ring = it->second.ring;
                it->second.lastUse = ++m_ringUse;
            }
            handler = m_frameHandler;
        }
        frame.slot = message.body.slot;
        frame.kind = FrameKind(message.body.kind);
        frame.frameID = message.body.frameID;
        frame.sequence = message.body.sequence;
        frame.ptsNs = message.body.ptsNs;
        frame.hostNs = message.body.hostNs;
        frame.generation = message.body.generation;
        frame.durationValue = message.body.durationValue;
        frame.durationScale = message.body.durationScale;
        // Only a frame nobody takes is released here; one given to the handler stays out until
        // releaseFrame() is called with its id.
        if (frame.ring && handler)
            handler(frame);
        else
            releaseFrame(frame.frameID);
        break;
    }
    default:
        break;
    }
    if (fd >= 0)
        ::close(fd);
}

} // namespace quorvel::vcam
