/*
 * Makes device calls for the caller and turns inotify and poll events into callbacks on one
 * background thread. The watch functions store a callback and a descriptor; run() copies the
 * callback out under m_mutex and calls it with only m_callbackMutex held. An eventfd gets the
 * thread out of poll when the polled descriptor changes or the object is destroyed. Locks are
 * taken in the order m_callbackMutex, then m_mutex. A callback must not call a watch function,
 * since the mutex held around it is not recursive.
 */
#include "platform/loopback/SystemDeviceIo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quorvel {

SystemDeviceIo::SystemDeviceIo(const QString &deviceFolder) : m_folder(deviceFolder)
{
    m_inotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last, because run() reads both descriptors without a lock.
    m_thread = std::thread([this] { run(); });
}

SystemDeviceIo::~SystemDeviceIo()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // The flag is set before the wake, so the woken thread finds it. The descriptors are closed
    // only after the join, as the thread polls them until then.
    wake();
    m_thread.join();
    if (m_inotify >= 0)
        ::close(m_inotify);
    if (m_wake >= 0)
        ::close(m_wake);
}

QStringList SystemDeviceIo::videoNodes()
{
    static const QRegularExpression nodeName(QStringLiteral("^video(\\d+)$"));
    std::vector<std::pair<int, QString>> found;
    const QDir folder(m_folder);
    for (const QString &name : folder.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const auto match = nodeName.match(name);
        if (match.hasMatch())
            found.emplace_back(match.captured(1).toInt(), folder.filePath(name));
    }
    // Sorts by number, so video2 comes before video10; sorting by text would swap them.
    std::sort(found.begin(), found.end());
    QStringList nodes;
    for (const auto &[number, path] : found)
        nodes << path;
    return nodes;
}

int SystemDeviceIo::open(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    // Errors come back as negative errno values: a missing node gives -ENOENT.
    return fd >= 0 ? fd : -errno;
}

int SystemDeviceIo::ioctl(int fd, unsigned long request, void *argument)
{
    int result = 0;
    do
        result = ::ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    // A positive result from the driver is reported as 0 too; data comes back through the
    // argument.
    return result < 0 ? -errno : 0;
}

long SystemDeviceIo::write(int fd, const void *data, std::size_t size)
{
    ssize_t written = 0;
    do
        written = ::write(fd, data, size);
    while (written < 0 && errno == EINTR);
    // A short write is not continued here: the caller gets the smaller count.
    return written < 0 ? -errno : long(written);
}

void SystemDeviceIo::close(int fd)
{
    ::close(fd);
}

void SystemDeviceIo::watchNodes(std::function<void()> changed)
{
    // Waits for a callback that is running, so the old one is not called once this returns.
    std::lock_guard callbacks(m_callbackMutex);
    std::lock_guard lock(m_mutex);
    if (m_folderWatch >= 0)
        inotify_rm_watch(m_inotify, m_folderWatch);
    m_folderWatch = -1;
    m_nodesChanged = std::move(changed);
    if (m_nodesChanged && m_inotify >= 0)
        m_folderWatch
            = inotify_add_watch(m_inotify, QFile::encodeName(m_folder).constData(), IN_CREATE | IN_ATTRIB | IN_ONLYDIR);
}

void SystemDeviceIo::watchAccess(const QString &path, std::function<void(bool opened)> access)
{
    std::lock_guard callbacks(m_callbackMutex);
    std::lock_guard lock(m_mutex);
    if (m_accessWatch >= 0)
        inotify_rm_watch(m_inotify, m_accessWatch);
    m_accessWatch = -1;
    m_access = {};
    // An empty path just ends the current watch.
    if (path.isEmpty() || m_inotify < 0)
        return;
    m_access = std::move(access);
    m_accessWatch = inotify_add_watch(m_inotify, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE);
}

void SystemDeviceIo::watchEvents(int fd, std::function<void()> ready)
{
    {
        std::lock_guard callbacks(m_callbackMutex);
        std::lock_guard lock(m_mutex);
        m_eventFd = fd;
        m_eventReady = fd >= 0 ? std::move(ready) : std::function<void()>();
    }
    // The thread may be in poll with the old descriptor; waking it makes it build a new set.
    wake();
}

void SystemDeviceIo::wake()
{
    // An eventfd takes eight-byte writes and adds them up, so several wakes before a read count as
    // one.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
}

void SystemDeviceIo::run()
{
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        // poll skips negative descriptors, so an unset watch needs no special case.
        pollfd fds[3] = {{m_wake, POLLIN, 0}, {m_inotify, POLLIN, 0}, {-1, POLLPRI, 0}};
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            fds[2].fd = m_eventFd;
        }
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            // Resets the counter; otherwise poll would return at once on each turn.
            [[maybe_unused]] const auto got = ::read(m_wake, &count, sizeof count);
        }
        if (fds[1].revents & POLLIN) {
            for (;;) {
                const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
                if (length <= 0)
                    break;
                for (ssize_t offset = 0; offset < length;) {
                    const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                    // Records vary in length: a fixed header, then len bytes of padded name.
                    offset += ssize_t(sizeof(inotify_event) + event->len);
                    std::lock_guard callbacks(m_callbackMutex);
                    std::function<void()> changed;
                    std::function<void(bool)> access;
                    {
                        std::lock_guard lock(m_mutex);
                        // Events for the folder itself carry no name. A queue overflow arrives
                        // with wd -1, which equals an unset watch; the name and mask tests keep it
                        // out.
                        if (event->wd == m_folderWatch && event->len > 0 && std::strncmp(event->name, "video", 5) == 0)
                            changed = m_nodesChanged;
                        else if (event->wd == m_accessWatch && (event->mask & (IN_OPEN | IN_CLOSE)))
                            access = m_access;
                    }
                    if (changed)
                        changed();
                    if (access)
                        access((event->mask & IN_OPEN) != 0);
                }
            }
        }
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLPRI | POLLERR | POLLHUP))) {
            std::lock_guard callbacks(m_callbackMutex);
            std::function<void()> ready;
            {
                std::lock_guard lock(m_mutex);
                // watchEvents() may have changed the descriptor since poll was set up; the new
                // callback must not run for the old one's event.
                if (m_eventFd == fds[2].fd)
                    ready = m_eventReady;
                // A device that went away keeps reporting an error: stop watching it.
                if (fds[2].revents & (POLLERR | POLLHUP))
                    m_eventFd = -1;
            }
            if (ready)
                ready();
        }
    }
}

} // namespace quorvel
