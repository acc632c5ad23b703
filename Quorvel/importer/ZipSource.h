#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace quorvel {

// The bytes of an archive, read by position. Nothing is mapped: a file that
// changes while it is read gives short reads, never a crash.
class ZipSource {
public:
    virtual ~ZipSource() = default;

    virtual std::uint64_t size() const = 0;
    // Reads up to count bytes at offset (fewer at the end); throws ImportError
    // when the underlying file cannot be read.
    virtual std::size_t read(std::uint64_t offset, char *into, std::size_t count) = 0;

    // count bytes at offset, or fewer at the end. Callers pass small fixed or
    // capped counts, never a size an archive declares.
    QByteArray readBytes(std::uint64_t offset, std::size_t count)
    {
        QByteArray bytes(qsizetype(count), Qt::Uninitialized);
        bytes.truncate(qsizetype(read(offset, bytes.data(), count)));
        return bytes;
    }
};

} // namespace quorvel
