#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>

namespace quorvel {

// A decoded picture of 8-bit 4:2:0 colour with an alpha plane of its size
// (or none: opaque), the planes as the decoder wrote them: they stay as they
// are while any copy of the picture lives, on any thread. Turned into
// premultiplied BGRA (QImage::Format_ARGB32_Premultiplied) a part at a time.
class YuvaPicture {
public:
    struct Plane {
        const std::uint8_t *data = nullptr;
        int stride = 0;
    };
    // `matrix`: the libyuv YUV constants of the colour (a libyuv::YuvConstants).
    // `keep` holds the planes' memory for as long as the picture lives.
    YuvaPicture(QSize size, Plane y, Plane u, Plane v, Plane alpha, const void *matrix,
                std::shared_ptr<const void> keep = nullptr);

    QSize size() const { return m_size; }
    // Where anything shows (alpha above 0); empty when nothing does.
    QRect shown() const { return m_shown; }
    // The same from an even row and column on, as 4:2:0 colour pairs them.
    QRect area() const { return m_area; }

    // `rect` premultiplied into `out` (rows of `stride` bytes from its
    // top-left pixel, 4-byte aligned). False when libyuv refused it.
    bool writePremultiplied(const QRect &rect, std::uint8_t *out, int stride) const;
    // `rect` as a premultiplied image of its own; null without memory for it.
    QImage premultiplied(const QRect &rect) const;

private:
    QSize m_size;
    Plane m_y, m_u, m_v, m_alpha;
    const void *m_matrix = nullptr;
    QRect m_shown, m_area;
    std::shared_ptr<const void> m_keep;
};

} // namespace quorvel
