/*
 * Watches a folder with inotify and reports changes to camera nodes. The notifier wakes readEvents
 * on the event loop, which empties the descriptor, filters names through isVideoNode and emits
 * camerasChanged at most once per wake-up. When setup fails, m_fd is negative and no notifier
 * exists.
 */
#include "platform/camera/CameraWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace quorvel {

namespace {

bool isVideoNode(const char *name)
{
    // video0 and video12 pass; video and video1a do not.
    if (std::strncmp(name, "video", 5) != 0 || name[5] == '\0')
        return false;
    for (const char *c = name + 5; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

} // namespace

CameraWatcher::CameraWatcher(const QString &deviceFolder, QObject *parent) : QObject(parent)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    const QByteArray folder = deviceFolder.toLocal8Bit();
    // IN_ATTRIB: udev sets a node's owner and mode after creating it, and only
    // then can it be opened.
    if (::inotify_add_watch(m_fd, folder.constData(), IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO)
        < 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

CameraWatcher::~CameraWatcher()
{
    // The notifier goes first, so it does not watch a closed descriptor.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void CameraWatcher::readEvents()
{
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            // An event about the folder itself carries no name, and len is then 0.
            if (event->len > 0 && isVideoNode(event->name))
                changed = true;
            // len counts the padding after the name, so this lands on the next event's header.
            offset += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
        }
    }
    if (changed)
        emit camerasChanged();
}

void CameraWatcher::setOnCamerasChanged(std::function<void()> callback)
{
    // Drops the previous callback, so at most one is connected; an empty callback just removes it.
    disconnect(m_callbackConnection);
    if (callback)
        m_callbackConnection = connect(this, &CameraWatcher::camerasChanged, this, std::move(callback));
}

} // namespace quorvel
