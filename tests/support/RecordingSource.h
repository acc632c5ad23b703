#pragma once

#include "platform/vcam/Provider.h"

#include <QByteArray>
#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>

namespace quorvel::testing {

// One stream of a virtual-camera device in a test: records which clients the
// provider starts and stops, and answers the client-count property with a
// text the test sets, after an optional delay. Safe from any thread.
class RecordingSource final : public vcam::StreamSource {
public:
    void startStream(vcam::ClientID client) override
    {
        std::lock_guard lock(m_mutex);
        m_started.push_back(client);
    }
    void stopStream(vcam::ClientID client) override
    {
        std::lock_guard lock(m_mutex);
        m_stopped.push_back(client);
    }
    std::optional<QByteArray> propertyValue(std::uint32_t selector) override
    {
        if (const double delay = delaySeconds; delay > 0)
            QThread::msleep(unsigned(delay * 1000));
        if (selector != vcam::selectorClientCount)
            return std::nullopt;
        std::lock_guard lock(m_mutex);
        return m_countText;
    }

    void setCount(int count) { setCountText(QByteArray::number(count)); }
    void setCountText(const QByteArray &text)
    {
        std::lock_guard lock(m_mutex);
        m_countText = text;
    }

    std::vector<vcam::ClientID> startedClients() const
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    std::vector<vcam::ClientID> stoppedClients() const
    {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }
    std::size_t startCount() const { return startedClients().size(); }
    std::size_t stopCount() const { return stoppedClients().size(); }
    // The client started last, 0 before any.
    vcam::ClientID lastStarted() const
    {
        std::lock_guard lock(m_mutex);
        return m_started.empty() ? 0 : m_started.back();
    }

    // How long answering the property takes.
    std::atomic<double> delaySeconds{0};

private:
    mutable std::mutex m_mutex;
    std::vector<vcam::ClientID> m_started;
    std::vector<vcam::ClientID> m_stopped;
    QByteArray m_countText = "0";
};

} // namespace quorvel::testing
