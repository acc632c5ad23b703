#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>

namespace quorvel {

// The device calls of the loopback camera writer, so tests can stand in for
// the kernel. Failures come back as a negative errno, like the system calls.
// Watch callbacks run on the implementation's own thread.
class DeviceIo {
public:
    virtual ~DeviceIo() = default;

    // The video nodes (/dev/videoN), in number order.
    virtual QStringList videoNodes() = 0;
    // Opened for writing; the descriptor or -errno.
    virtual int open(const QString &path) = 0;
    // 0 or -errno.
    virtual int ioctl(int fd, unsigned long request, void *argument) = 0;
    // Bytes written or -errno.
    virtual long write(int fd, const void *data, std::size_t size) = 0;
    virtual void close(int fd) = 0;

    // A video node appeared or changed (its permissions are often set just
    // after it appears). An empty function ends the watch.
    virtual void watchNodes(std::function<void()> changed) = 0;
    // Anyone opened (true) or closed (false) the node at `path`, ours
    // included. An empty path ends the watch.
    virtual void watchAccess(const QString &path, std::function<void(bool opened)> access) = 0;
    // The descriptor has an event to dequeue; fd < 0 ends the watch.
    virtual void watchEvents(int fd, std::function<void()> ready) = 0;
};

} // namespace quorvel
