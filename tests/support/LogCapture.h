#pragma once

#include "platform/Logger.h"

#include <QStringList>

#include <mutex>

namespace quorvel::testing {

// Log lines written from any thread while a test runs.
class LogCapture {
public:
    LogCapture()
    {
        Logger::setSink([this](const QString &line) {
            std::lock_guard lock(m_mutex);
            m_lines << line;
        });
    }
    ~LogCapture() { Logger::setSink({}); }
    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

} // namespace quorvel::testing
