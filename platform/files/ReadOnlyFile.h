#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace quorvel::files {

// A regular file read by position. Unlike a memory map, a file that shrinks
// while it is read gives short reads instead of a crash.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(ReadOnlyFile &&other) noexcept;
    ReadOnlyFile &operator=(ReadOnlyFile &&other) noexcept;
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    // Opens without blocking (a FIFO is refused, not waited on). Anything but
    // a regular file fails with EINVAL; other failures give the errno.
    static ReadOnlyFile open(const QString &path, int *error);
    // Whether open's errno says the path names no regular file.
    static bool refusedAsNotRegular(int error);

    bool isOpen() const { return m_fd >= 0; }
    // The size when the file was opened.
    std::uint64_t size() const { return m_size; }
    // Reads up to count bytes at offset; fewer at the end of the file. Returns
    // -1 with the errno in *error on a read failure.
    std::int64_t readAt(std::uint64_t offset, char *into, std::size_t count, int *error) const;

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

} // namespace quorvel::files
