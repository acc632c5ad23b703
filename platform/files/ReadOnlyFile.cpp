/*
 * Opens a regular file and reads it at explicit offsets, without moving a shared file position.
 * open examines the descriptor it holds rather than the path, so the file tested is the file read.
 * A handle owns its descriptor, and a move leaves the source at -1 with size 0.
 */
#include "platform/files/ReadOnlyFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

namespace quorvel::files {

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(std::exchange(other.m_size, 0))
{ }

ReadOnlyFile &ReadOnlyFile::operator=(ReadOnlyFile &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

ReadOnlyFile ReadOnlyFile::open(const QString &path, int *error)
{
    ReadOnlyFile file;
    // The type is known only after opening, so the flags must suit any node: O_NONBLOCK returns at
    // once from a FIFO without a writer, O_NOCTTY keeps a terminal from becoming the controlling
    // one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *error = errno;
        return file;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        *error = errno;
        ::close(fd);
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return file;
    }
    file.m_fd = fd;
    file.m_size = std::uint64_t(st.st_size);
    *error = 0;
    return file;
}

// Must stay in step with open, which sets EISDIR for folders and EINVAL for other kinds.
bool ReadOnlyFile::refusedAsNotRegular(int error)
{
    // A socket cannot be opened at all (ENXIO).
    return error == EINVAL || error == EISDIR || error == ENXIO;
}

std::int64_t ReadOnlyFile::readAt(std::uint64_t offset, char *into, std::size_t count, int *error) const
{
    const auto last = std::uint64_t(std::numeric_limits<off_t>::max());
    if (offset > last)
        return 0;
    // Keeps offset + done within off_t: 10 bytes below the maximum, a count of 100 becomes 10.
    count = std::size_t(std::min<std::uint64_t>(count, last - offset));
    std::size_t done = 0;
    while (done < count) {
        // pread may return less than asked, so the loop goes on until count is reached or the file
        // ends. An error after some bytes still returns -1, and those bytes are not reported.
        const ssize_t got = ::pread(m_fd, into + done, count - done, off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return -1;
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return std::int64_t(done);
}

} // namespace quorvel::files
