/*
 * Checks a captured frame against its stated size and layout, then converts it into a new QImage
 * that owns its pixels. YUYV and NV12 go straight through libyuv, MJPEG passes through planar I420
 * in mjpegToBgra, and BGRA rows are copied. A nonzero result from a conversion gives a null image.
 */
#include "platform/camera/FrameConverter.h"

#include "platform/camera/CameraFormat.h"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>

#include <linux/videodev2.h>

#include <cstring>
#include <vector>

namespace quorvel {

namespace {

// JPEG colour is full-range BT.601, which libyuv's one-step MJPEG path reads
// as video range (crushed blacks and whites); go through I420 and convert
// with the JPEG matrix instead.
int mjpegToBgra(const std::uint8_t *data, std::size_t size, std::uint8_t *dst, int dstStride, int width, int height)
{
    // Chroma sides are halved and rounded up: a 5x3 frame has 3x2 chroma planes, so the buffer
    // takes 15 + 2 * 6 = 27 bytes.
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    // Kept per thread so that frames of the same size reuse the memory without locking.
    thread_local std::vector<std::uint8_t> planes;
    planes.resize(std::size_t(width) * std::size_t(height) + 2 * std::size_t(chromaWidth) * std::size_t(chromaHeight));
    std::uint8_t *y = planes.data();
    std::uint8_t *u = y + std::size_t(width) * std::size_t(height);
    std::uint8_t *v = u + std::size_t(chromaWidth) * std::size_t(chromaHeight);
    if (libyuv::MJPGToI420(data, size, y, width, u, chromaWidth, v, chromaWidth, width, height, width, height) != 0)
        return -1;
    return libyuv::J420ToARGB(y, width, u, chromaWidth, v, chromaWidth, dst, dstStride, width, height);
}

} // namespace

bool FrameConverter::isSupported(std::uint32_t pixelFormat)
{
    return pixelFormat == V4L2_PIX_FMT_YUYV || pixelFormat == V4L2_PIX_FMT_NV12 || pixelFormat == V4L2_PIX_FMT_MJPEG
        || pixelFormat == bgraPixelFormat;
}

QImage FrameConverter::toBgra(std::uint32_t pixelFormat, const std::uint8_t *data, std::size_t size, int width,
                              int height, int bytesPerLine)
{
    if (!data || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return {};
    const std::size_t rows = std::size_t(height);
    // A missing or negative stride becomes 0 and fails the row checks below; MJPEG has no rows and
    // ignores it.
    const std::size_t stride = bytesPerLine > 0 ? std::size_t(bytesPerLine) : 0;

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    std::uint8_t *dst = image.bits();
    const int dstStride = int(image.bytesPerLine());

    int result = -1;
    switch (pixelFormat) {
    case V4L2_PIX_FMT_YUYV:
        // libyuv is not told the buffer's size, so it is checked first: 640x480 needs a stride of
        // at least 1280 and, at that stride, 614400 bytes.
        if (stride < std::size_t(width) * 2 || size < stride * rows)
            return {};
        result = libyuv::YUY2ToARGB(data, int(stride), dst, dstStride, width, height);
        break;
    case V4L2_PIX_FMT_NV12: {
        // The interleaved chroma rows follow the luma rows at the same stride: 640x480 at stride
        // 640 needs 640 * (480 + 240) = 460800 bytes.
        const std::size_t chromaRows = (rows + 1) / 2;
        if (stride < std::size_t(width) || size < stride * (rows + chromaRows))
            return {};
        result
            = libyuv::NV12ToARGB(data, int(stride), data + stride * rows, int(stride), dst, dstStride, width, height);
        break;
    }
    case V4L2_PIX_FMT_MJPEG:
        if (size == 0)
            return {};
        result = mjpegToBgra(data, size, dst, dstStride, width, height);
        break;
    case bgraPixelFormat:
        if (stride < std::size_t(width) * 4 || size < stride * rows)
            return {};
        // Copied row by row because the source and the image may pad their rows differently.
        for (int y = 0; y < height; ++y)
            std::memcpy(dst + std::size_t(y) * std::size_t(dstStride), data + std::size_t(y) * stride,
                        std::size_t(width) * 4);
        result = 0;
        break;
    default:
        return {};
    }
    return result == 0 ? image : QImage();
}

} // namespace quorvel
