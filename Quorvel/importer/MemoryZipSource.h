#pragma once

#include "Quorvel/importer/ZipSource.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace quorvel {

// An archive already in memory (tests and the fuzz target).
class MemoryZipSource final : public ZipSource {
public:
    // The bytes must outlive the source.
    explicit MemoryZipSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) { }
    // Holds a (shared) copy.
    explicit MemoryZipSource(const QByteArray &bytes)
        : m_owned(bytes),
          m_bytes(reinterpret_cast<const std::uint8_t *>(m_owned.constData()), std::size_t(m_owned.size()))
    { }

    std::uint64_t size() const override { return m_bytes.size(); }
    std::size_t read(std::uint64_t offset, char *into, std::size_t count) override
    {
        if (offset >= m_bytes.size())
            return 0;
        const std::size_t n = std::min<std::uint64_t>(count, m_bytes.size() - offset);
        if (n > 0)
            std::memcpy(into, m_bytes.data() + offset, n);
        return n;
    }

private:
    QByteArray m_owned;
    std::span<const std::uint8_t> m_bytes;
};

} // namespace quorvel
