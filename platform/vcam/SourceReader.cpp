/*
 * Opens a device's source stream and hands its frames to a caller that polls for them. The
 * connection's callback appends to m_waiting under m_mutex and signals m_arrived, on which next()
 * sleeps. A frame taken with next() belongs to the caller until release(), while overflow is
 * released by the callback itself.
 */
#include "platform/vcam/SourceReader.h"

#include <chrono>

namespace quorvel::vcam {

std::unique_ptr<SourceReader> SourceReader::open(const QString &uid, const QString &name, const QString &streamSuffix,
                                                 QString *error)
{
    const auto device = Registry::find(uid, name);
    if (!device) {
        if (error)
            *error = QStringLiteral("no camera device found");
        return nullptr;
    }
    std::uint32_t stream = 0;
    for (const StreamEntry &entry : device->streams) {
        if (entry.direction != Direction::source)
            continue;
        // A suffix match wins at once; otherwise the first source stream stays chosen. For streams
        // "a-low" and "a-high", "high" picks the second, and "mid" or an empty suffix the first.
        if (!streamSuffix.isEmpty() && entry.name.endsWith(streamSuffix)) {
            stream = entry.objectID;
            break;
        }
        if (!stream)
            stream = entry.objectID;
    }
    if (!stream) {
        if (error)
            *error = QStringLiteral("the device has no source stream");
        return nullptr;
    }
    std::unique_ptr<SourceReader> reader(new SourceReader);
    // Must be set before startSource(), because the frame callback uses m_connection.
    reader->m_connection = Connection::open(*device, error);
    if (!reader->m_connection)
        return nullptr;
    reader->m_stream = stream;
    // The handlers keep this bare pointer, which stays valid when the unique_ptr is moved.
    SourceReader *raw = reader.get();
    reader->m_connection->setClosedHandler([raw] { raw->m_arrived.notify_all(); });
    const bool started = reader->m_connection->startSource(stream, [raw](const ReceivedFrame &frame) {
        std::optional<ReceivedFrame> dropped;
        {
            std::lock_guard lock(raw->m_mutex);
            raw->m_waiting.push_back(frame);
            // With frames 1, 2 and 3 waiting, frame 4 pushes out 1; it is released after the lock
            // is dropped.
            if (raw->m_waiting.size() > maxWaiting) {
                dropped = raw->m_waiting.front();
                raw->m_waiting.pop_front();
            }
        }
        if (dropped)
            raw->m_connection->releaseFrame(dropped->frameID);
        raw->m_arrived.notify_all();
    });
    if (!started) {
        if (error)
            *error = QStringLiteral("the device did not start its source stream");
        return nullptr;
    }
    return reader;
}

// The explicit reset matters: m_connection is declared first and would otherwise outlive the mutex
// and queue its callback uses.
SourceReader::~SourceReader()
{
    if (m_connection && m_connection->isOpen())
        m_connection->stopStream(m_stream);
    // The connection's thread may still deliver until it is gone.
    m_connection.reset();
}

std::optional<ReceivedFrame> SourceReader::next(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                       [&] { return !m_waiting.empty() || !m_connection->isOpen(); });
    // Frames already waiting are still handed out after the connection closes; isOpen() tells a
    // timeout from a closed device.
    if (m_waiting.empty())
        return std::nullopt;
    ReceivedFrame frame = m_waiting.front();
    m_waiting.pop_front();
    return frame;
}

void SourceReader::release(const ReceivedFrame &frame)
{
    m_connection->releaseFrame(frame.frameID);
}

bool SourceReader::isOpen() const
{
    return m_connection && m_connection->isOpen();
}

} // namespace quorvel::vcam
