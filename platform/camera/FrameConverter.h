#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>

namespace quorvel {

// Turns captured frames into the pipeline's pixel format: opaque 32-bit BGRA
// (QImage::Format_ARGB32_Premultiplied). The pixel work is libyuv's.
class FrameConverter {
public:
    static bool isSupported(std::uint32_t pixelFormat);

    // A null image when the format is unknown, the data is too short for the
    // size, or a compressed frame does not decode.
    static QImage toBgra(std::uint32_t pixelFormat, const std::uint8_t *data, std::size_t size, int width, int height,
                         int bytesPerLine);
};

} // namespace quorvel
