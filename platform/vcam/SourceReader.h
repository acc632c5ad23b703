#pragma once

#include "platform/vcam/Connection.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvel::vcam {

// Reads a device's source stream the way a call application would: find the
// device, start its source stream, take frames one by one.
class SourceReader {
public:
    // Frames waiting beyond this are released unseen, oldest first.
    static constexpr std::size_t maxWaiting = 3;

    // Finds the device by uid (else by name) and starts the stream whose name
    // ends in `streamSuffix` (else the first source stream).
    static std::unique_ptr<SourceReader> open(const QString &uid, const QString &name, const QString &streamSuffix,
                                              QString *error = nullptr);
    ~SourceReader(); // stops the stream and closes

    // The next frame, waiting at most timeoutMs; none on timeout or when the
    // device went away. Release each frame once done with it.
    std::optional<ReceivedFrame> next(int timeoutMs);
    void release(const ReceivedFrame &frame);
    bool isOpen() const;
    Connection &connection() { return *m_connection; }
    std::uint32_t streamObjectID() const { return m_stream; }

private:
    SourceReader() = default;

    std::shared_ptr<Connection> m_connection;
    std::uint32_t m_stream = 0;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<ReceivedFrame> m_waiting;
};

} // namespace quorvel::vcam
