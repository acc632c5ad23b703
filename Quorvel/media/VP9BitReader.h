#pragma once

#include <cstdint>
#include <span>

namespace quorvel {

// Reads a VP9 uncompressed header most significant bit first. A read past the
// end sets failed() and returns only the bits it got.
class VP9BitReader {
public:
    explicit VP9BitReader(std::span<const std::uint8_t> data) : m_data(data) { }

    std::uint64_t readBits(int count);
    bool failed() const { return m_failed; }
    std::int64_t position() const { return m_position; }

private:
    std::span<const std::uint8_t> m_data;
    std::int64_t m_position = 0;
    bool m_failed = false;
};

} // namespace quorvel
