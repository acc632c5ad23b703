#include "Quorvel/media/YuvaPicture.h"

#include <libyuv.h>

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#endif

namespace quorvel {

namespace {

// Whether 64 bytes are all 0.
bool zeroBlock(const std::uint8_t *bytes)
{
#if defined(__x86_64__) || defined(__i386__)
    const auto at = [bytes](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i)); };
    const __m128i any = _mm_or_si128(_mm_or_si128(at(0), at(16)), _mm_or_si128(at(32), at(48)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xffff;
#else
    std::uint64_t words[8];
    std::memcpy(words, bytes, sizeof words);
    std::uint64_t any = 0;
    for (const std::uint64_t word : words)
        any |= word;
    return any == 0;
#endif
}

// The first and last byte of a row that is not 0, eight at a time; −1 when
// there is none. Blocks of 64 that are all 0 (most of a mostly clear alpha
// plane) are passed over first.
int firstNonZero(const std::uint8_t *row, int count)
{
    int i = 0;
    while (i + 64 <= count && zeroBlock(row + i))
        i += 64;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + i, sizeof word);
        if (word)
            return i + std::countr_zero(qFromLittleEndian(word)) / 8;
    }
    for (; i < count; ++i) {
        if (row[i])
            return i;
    }
    return -1;
}

int lastNonZero(const std::uint8_t *row, int count)
{
    int i = count;
    while (i >= 64 && zeroBlock(row + i - 64))
        i -= 64;
    for (; i >= 8; i -= 8) {
        std::uint64_t word;
        std::memcpy(&word, row + i - 8, sizeof word);
        if (word)
            return i - 1 - std::countl_zero(qFromLittleEndian(word)) / 8;
    }
    for (; i > 0; --i) {
        if (row[i - 1])
            return i - 1;
    }
    return -1;
}

// The smallest rectangle holding every sample of the plane above 0.
QRect nonZeroArea(const std::uint8_t *plane, int stride, QSize size)
{
    int top = -1, bottom = -1, left = size.width(), right = -1;
    for (int y = 0; y < size.height(); ++y) {
        const std::uint8_t *row = plane + std::ptrdiff_t(y) * stride;
        const int first = firstNonZero(row, size.width());
        if (first < 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, first);
        // Only what lies right of the widest row so far can widen it.
        if (const int last = lastNonZero(row + right + 1, size.width() - right - 1); last >= 0)
            right += 1 + last;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

YuvaPicture::YuvaPicture(QSize size, Plane y, Plane u, Plane v, Plane alpha, const void *matrix,
                         std::shared_ptr<const void> keep)
    : m_size(size), m_y(y), m_u(u), m_v(v), m_alpha(alpha), m_matrix(matrix), m_keep(std::move(keep))
{
    m_shown = alpha.data ? nonZeroArea(alpha.data, alpha.stride, size) : QRect(QPoint(0, 0), size);
    // 4:2:0 chroma is read from even rows and columns on.
    if (!m_shown.isEmpty())
        m_area = QRect(QPoint(m_shown.left() & ~1, m_shown.top() & ~1), m_shown.bottomRight());
}

bool YuvaPicture::writePremultiplied(const QRect &rect, std::uint8_t *out, int stride) const
{
    if (rect.isEmpty())
        return true;
    if (rect.left() % 2) {
        // Colour pairs pixels from even columns: the first with the one
        // before it, the rest from the next even column.
        for (int row = 0; row < rect.height(); ++row) {
            auto *line = reinterpret_cast<std::uint32_t *>(out + std::ptrdiff_t(row) * stride);
            std::uint32_t pair[2];
            if (!writePremultiplied(QRect(rect.left() - 1, rect.top() + row, 2, 1),
                                    reinterpret_cast<std::uint8_t *>(pair), int(sizeof pair))
                || !writePremultiplied(QRect(rect.left() + 1, rect.top() + row, rect.width() - 1, 1),
                                       reinterpret_cast<std::uint8_t *>(line + 1), stride))
                return false;
            line[0] = pair[1];
        }
        return true;
    }
    if (rect.top() % 2 && rect.height() > 1) {
        // libyuv pairs the rows from the first on: an odd first row goes alone.
        return writePremultiplied(QRect(rect.left(), rect.top(), rect.width(), 1), out, stride)
            && writePremultiplied(rect.adjusted(0, 1, 0, 0), out + stride, stride);
    }
    const int x = rect.left(), y = rect.top();
    const auto at = [&](const Plane &plane, int shift) {
        return plane.data + std::ptrdiff_t(y >> shift) * plane.stride + (x >> shift);
    };
    const auto *matrix = static_cast<const libyuv::YuvConstants *>(m_matrix);
    const int result = m_alpha.data
        ? libyuv::I420AlphaToARGBMatrix(at(m_y, 0), m_y.stride, at(m_u, 1), m_u.stride, at(m_v, 1), m_v.stride,
                                        at(m_alpha, 0), m_alpha.stride, out, stride, matrix, rect.width(),
                                        rect.height(), 1)
        : libyuv::I420ToARGBMatrix(at(m_y, 0), m_y.stride, at(m_u, 1), m_u.stride, at(m_v, 1), m_v.stride, out, stride,
                                   matrix, rect.width(), rect.height());
    return result == 0;
}

QImage YuvaPicture::premultiplied(const QRect &rect) const
{
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || !writePremultiplied(rect, image.bits(), int(image.bytesPerLine())))
        return QImage();
    return image;
}

} // namespace quorvel
