#pragma once

#include "platform/loopback/DeviceIo.h"

#include <mutex>
#include <thread>

namespace quorvel {

// The real device calls, with inotify for the watches and one thread that
// waits on them.
class SystemDeviceIo final : public DeviceIo {
public:
    explicit SystemDeviceIo(const QString &deviceFolder = QStringLiteral("/dev"));
    ~SystemDeviceIo() override;

    QStringList videoNodes() override;
    int open(const QString &path) override;
    int ioctl(int fd, unsigned long request, void *argument) override;
    long write(int fd, const void *data, std::size_t size) override;
    void close(int fd) override;

    void watchNodes(std::function<void()> changed) override;
    void watchAccess(const QString &path, std::function<void(bool opened)> access) override;
    void watchEvents(int fd, std::function<void()> ready) override;

private:
    void run();
    void wake();

    const QString m_folder;
    int m_inotify = -1;
    int m_wake = -1;
    std::mutex m_mutex;
    // Held while a callback runs, so a watch that was ended calls no more.
    std::mutex m_callbackMutex;
    int m_folderWatch = -1;
    int m_accessWatch = -1;
    int m_eventFd = -1;
    std::function<void()> m_nodesChanged;
    std::function<void(bool)> m_access;
    std::function<void()> m_eventReady;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace quorvel
