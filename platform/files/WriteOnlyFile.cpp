/*
 * Owns a descriptor through writing and closing. Calling close by hand reveals a late failure; the
 * destructor then finds -1 and does nothing.
 */
#include "platform/files/WriteOnlyFile.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quorvel::files {

WriteOnlyFile::~WriteOnlyFile()
{
    close();
}

WriteOnlyFile::WriteOnlyFile(WriteOnlyFile &&other) noexcept : m_fd(std::exchange(other.m_fd, -1))
{ }

WriteOnlyFile &WriteOnlyFile::operator=(WriteOnlyFile &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int WriteOnlyFile::write(const char *data, std::size_t size)
{
    if (m_fd < 0)
        return EBADF;
    // A write may be partial: if 60 of 100 bytes go out, the next pass sends the other 40.
    while (size > 0) {
        const ssize_t done = ::write(m_fd, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += done;
        size -= std::size_t(done);
    }
    return 0;
}

int WriteOnlyFile::close()
{
    if (m_fd < 0)
        return 0;
    // Cleared before the result is known: Linux frees the descriptor even when close fails, and a
    // second close could hit a reused number.
    const int result = ::close(std::exchange(m_fd, -1));
    return result == 0 ? 0 : errno;
}

} // namespace quorvel::files
