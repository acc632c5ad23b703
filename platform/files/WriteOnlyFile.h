#pragma once

#include <cstddef>

namespace quorvel::files {

// A file descriptor opened for writing, closed when dropped.
class WriteOnlyFile {
public:
    WriteOnlyFile() = default;
    explicit WriteOnlyFile(int fd) : m_fd(fd) { }
    ~WriteOnlyFile();
    WriteOnlyFile(WriteOnlyFile &&other) noexcept;
    WriteOnlyFile &operator=(WriteOnlyFile &&other) noexcept;
    WriteOnlyFile(const WriteOnlyFile &) = delete;
    WriteOnlyFile &operator=(const WriteOnlyFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Writes all bytes; returns the errno of a failure, else 0.
    int write(const char *data, std::size_t size);
    // Closes and reports a failure of the final flush (errno), else 0.
    int close();

private:
    int m_fd = -1;
};

} // namespace quorvel::files
