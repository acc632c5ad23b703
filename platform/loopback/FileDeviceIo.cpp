/*
 * Answers the camera writer's device calls with a plain file. Only the one configured path opens,
 * capability and format requests get fixed answers, and frames go to the file's start. The watches
 * do nothing, so no callback ever fires.
 */
#include "platform/loopback/FileDeviceIo.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <unistd.h>

namespace quorvel {

FileDeviceIo::FileDeviceIo(const QString &path, const QString &card) : m_path(path), m_card(card.toUtf8())
{ }

int FileDeviceIo::open(const QString &path)
{
    if (path != m_path)
        return -ENOENT;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    return fd >= 0 ? fd : -errno;
}

int FileDeviceIo::ioctl(int, unsigned long request, void *argument)
{
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto *caps = static_cast<v4l2_capability *>(argument);
        *caps = {};
        // The structure was zeroed and one byte is held back, so a long label is cut but stays
        // terminated.
        std::strncpy(reinterpret_cast<char *>(caps->driver), "v4l2 loopback", sizeof caps->driver - 1);
        std::strncpy(reinterpret_cast<char *>(caps->card), m_card.constData(), sizeof caps->card - 1);
        caps->capabilities = V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_READWRITE | V4L2_CAP_DEVICE_CAPS;
        caps->device_caps = V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_READWRITE;
        return 0;
    }
    // Accepted without changing the argument, so the caller reads back the format it asked for.
    case VIDIOC_S_FMT:
    case VIDIOC_S_PARM:
        return 0;
    default:
        return -EINVAL;
    }
}

long FileDeviceIo::write(int fd, const void *data, std::size_t size)
{
    // Writing at offset 0 keeps the file from growing with each frame.
    const ssize_t written = ::pwrite(fd, data, size, 0);
    return written < 0 ? -errno : long(written);
}

void FileDeviceIo::close(int fd)
{
    ::close(fd);
}

} // namespace quorvel
