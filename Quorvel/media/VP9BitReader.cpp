/*
 * Takes bits singly from a byte span and advances one shared position.
 */
#include "Quorvel/media/VP9BitReader.h"

namespace quorvel {

std::uint64_t VP9BitReader::readBits(int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        const std::int64_t byte = m_position / 8;
        if (byte >= std::int64_t(m_data.size())) {
            m_failed = true;
            // The position stays at the end, so later reads fail too.
            return value;
        }
        const int bit = (m_data[size_t(byte)] >> (7 - m_position % 8)) & 1;
        value = value * 2 + std::uint64_t(bit);
        ++m_position;
    }
    return value;
}

} // namespace quorvel
