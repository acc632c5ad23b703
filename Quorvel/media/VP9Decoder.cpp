#include "Quorvel/media/VP9Decoder.h"

#include "Quorvel/media/MediaLimits.h"
#include "Quorvel/media/VP9FrameSize.h"
#include "Quorvel/model/ImportError.h"

#include <libyuv.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <vpx/vpx_frame_buffer.h>

#include <QtEndian>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>

namespace quorvel {

namespace {

// Frame-buffer bytes libvpx needs for a picture of this size at worst
// (4:4:4, 16 bits per sample) with its borders and alignment.
std::size_t frameBufferBytes(std::int64_t width, std::int64_t height)
{
    constexpr std::int64_t border = 160;
    const std::int64_t alignedWidth = (width + 7) & ~std::int64_t(7);
    const std::int64_t alignedHeight = (height + 7) & ~std::int64_t(7);
    const std::int64_t stride = (alignedWidth + 2 * border + 31) & ~std::int64_t(31);
    const std::int64_t plane = (alignedHeight + 2 * border) * stride;
    return std::size_t(plane * 3 * 2 + 4096);
}

struct FrameBuffer {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    bool inUse = false;
};

const libyuv::YuvConstants *matrixFor(const vpx_image_t &image)
{
    const bool full = image.range == VPX_CR_FULL_RANGE;
    switch (image.cs) {
    case VPX_CS_BT_709:
        return full ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
    case VPX_CS_BT_2020:
        return full ? &libyuv::kYuvV2020Constants : &libyuv::kYuv2020Constants;
    default:
        return full ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
    }
}

// One plane as 8-bit samples, converted from high bit depth when needed.
struct Plane8 {
    const std::uint8_t *data = nullptr;
    int stride = 0;
    std::vector<std::uint8_t> storage;
};

Plane8 plane8(const vpx_image_t &image, int index, int width, int height)
{
    Plane8 plane;
    if (!(image.fmt & VPX_IMG_FMT_HIGHBITDEPTH)) {
        plane.data = image.planes[index];
        plane.stride = image.stride[index];
        return plane;
    }
    plane.storage.resize(std::size_t(width) * std::size_t(height));
    // Rounded to the nearest 8-bit level, halves to even so that no level is
    // favoured: cutting the low bits off left every sample about a third of
    // a level low, and red and blue, which add luma and chroma, about a
    // whole level dark.
    const int shift = std::clamp(int(image.bit_depth), 8, 16) - 8;
    const unsigned belowHalf = shift > 0 ? (1u << (shift - 1)) - 1 : 0u;
    const auto *source = reinterpret_cast<const std::uint16_t *>(image.planes[index]);
    const std::ptrdiff_t sourceStride = image.stride[index] / 2;
    for (int y = 0; y < height; ++y) {
        const std::uint16_t *in = source + y * sourceStride;
        std::uint8_t *out = plane.storage.data() + std::ptrdiff_t(y) * width;
        for (int x = 0; x < width; ++x) {
            const unsigned sample = in[x];
            const unsigned odd = (sample >> shift) & 1u;
            out[x] = std::uint8_t(std::min((sample + belowHalf + odd) >> shift, 255u));
        }
    }
    plane.data = plane.storage.data();
    plane.stride = width;
    return plane;
}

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

ImportError decodeFailure(int status)
{
    return ImportError(QStringLiteral("A video frame couldn't be decoded (error %1).").arg(status));
}

} // namespace

struct VP9Decoder::Private {
    vpx_codec_ctx_t codec{};
    bool codecReady = false;
    PixelFormat format = PixelFormat::bgra;
    // The largest sides stated so far, at least the declared ones; frame
    // buffers may be as large as a picture of these sides needs.
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::size_t bufferLimit = 0;
    std::vector<std::unique_ptr<FrameBuffer>> buffers;
    // The last frame's picture, until the next decode.
    const vpx_image_t *image = nullptr;

    static int getBuffer(void *priv, std::size_t minSize, vpx_codec_frame_buffer_t *fb)
    {
        auto *self = static_cast<Private *>(priv);
        if (minSize > self->bufferLimit)
            return -1;
        FrameBuffer *chosen = nullptr;
        for (auto &buffer : self->buffers) {
            if (!buffer->inUse && buffer->size >= minSize) {
                chosen = buffer.get();
                break;
            }
        }
        if (!chosen) {
            auto buffer = std::make_unique<FrameBuffer>();
            // Zeroed: libvpx may read border pixels it never wrote.
            buffer->data.reset(new (std::nothrow) std::uint8_t[minSize]());
            if (!buffer->data)
                return -1;
            buffer->size = minSize;
            chosen = buffer.get();
            self->buffers.push_back(std::move(buffer));
        }
        chosen->inUse = true;
        fb->data = chosen->data.get();
        fb->size = chosen->size;
        fb->priv = chosen;
        return 0;
    }

    static int releaseBuffer(void *, vpx_codec_frame_buffer_t *fb)
    {
        if (fb->priv)
            static_cast<FrameBuffer *>(fb->priv)->inUse = false;
        return 0;
    }
};

VP9Decoder::VP9Decoder(std::int64_t width, std::int64_t height, PixelFormat format, const QString &fileName,
                       int threads)
    : d(std::make_unique<Private>())
{
    if (width < 1 || height < 1 || width > MediaLimits::maxVideoSide || height > MediaLimits::maxVideoSide)
        throw ImportError(QStringLiteral("Couldn't read the video settings in “%1”.").arg(fileName));
    d->format = format;
    d->width = width;
    d->height = height;
    d->bufferLimit = frameBufferBytes(width, height);

    vpx_codec_dec_cfg_t config{};
    constexpr std::int64_t pixelsPerThread = 1920 * 1088;
    if (threads <= 0)
        threads = int(std::min<std::int64_t>((width * height + pixelsPerThread - 1) / pixelsPerThread, 4));
    config.threads = unsigned(std::clamp(threads, 1, 8));
    vpx_codec_err_t status = vpx_codec_dec_init(&d->codec, vpx_codec_vp9_dx(), &config, 0);
    if (status == VPX_CODEC_OK) {
        d->codecReady = true;
        status = vpx_codec_set_frame_buffer_functions(&d->codec, &Private::getBuffer, &Private::releaseBuffer, d.get());
    }
    if (status != VPX_CODEC_OK) {
        throw ImportError(QStringLiteral("Quorvel can't decode the VP9 video in “%1” (error %2). Export it as a MOV "
                                         "(ProRes 4444 or HEVC with transparency) and import that instead.")
                              .arg(fileName, QString::number(int(status))));
    }
}

VP9Decoder::~VP9Decoder()
{
    if (d->codecReady)
        vpx_codec_destroy(&d->codec);
}

std::size_t VP9Decoder::frameBufferLimit() const
{
    return d->bufferLimit;
}

std::optional<QImage> VP9Decoder::decode(std::span<const std::uint8_t> frame)
{
    if (!decodePicture(frame))
        return std::nullopt;
    return picture();
}

bool VP9Decoder::decodePicture(std::span<const std::uint8_t> frame)
{
    // Whatever happens below, the last frame's picture is no longer this one's.
    d->image = nullptr;
    if (frame.empty() || frame.size() > UINT_MAX)
        throw ImportError(QStringLiteral("Couldn't read a video frame."));

    // libvpx sizes its tables from the header before any frame buffer is
    // asked for, so a header that claims a huge picture is stopped here.
    // Streams may grow past their declared size (recordings that switch
    // resolution), so frames are allowed up to the side limit.
    const VP9FrameSize stated = largestVP9FrameSize(frame);
    if (stated.width > MediaLimits::maxVideoSide || stated.height > MediaLimits::maxVideoSide)
        throw decodeFailure(VPX_CODEC_MEM_ERROR);
    if (stated.width > d->width || stated.height > d->height) {
        d->width = std::max(d->width, stated.width);
        d->height = std::max(d->height, stated.height);
        d->bufferLimit = frameBufferBytes(d->width, d->height);
    }

    const vpx_codec_err_t status = vpx_codec_decode(&d->codec, frame.data(), unsigned(frame.size()), nullptr, 0);
    if (status != VPX_CODEC_OK)
        throw decodeFailure(status);

    vpx_codec_iter_t iterator = nullptr;
    const vpx_image_t *image = nullptr;
    while (const vpx_image_t *next = vpx_codec_get_frame(&d->codec, &iterator))
        image = next;
    if (!image)
        return false;
    if (image->d_w < 1 || image->d_h < 1 || image->d_w > MediaLimits::maxVideoSide
        || image->d_h > MediaLimits::maxVideoSide)
        throw decodeFailure(VPX_CODEC_MEM_ERROR);
    d->image = image;
    return true;
}

QImage VP9Decoder::picture() const
{
    if (!d->image)
        return QImage();
    const vpx_image_t *image = d->image;
    const int width = int(image->d_w);
    const int height = int(image->d_h);

    if (d->format == PixelFormat::alphaPlane) {
        QImage alpha(width, height, QImage::Format_Grayscale8);
        if (alpha.isNull())
            throw ImportError(QStringLiteral("Out of memory while decoding video."));
        const Plane8 luma = plane8(*image, VPX_PLANE_Y, width, height);
        libyuv::CopyPlane(luma.data, luma.stride, alpha.bits(), int(alpha.bytesPerLine()), width, height);
        return alpha;
    }

    QImage colour(width, height, QImage::Format_ARGB32);
    if (colour.isNull())
        throw ImportError(QStringLiteral("Out of memory while decoding video."));
    const int shiftX = int(image->x_chroma_shift);
    const int shiftY = int(image->y_chroma_shift);
    const int chromaWidth = (width + shiftX) >> shiftX;
    const int chromaHeight = (height + shiftY) >> shiftY;
    const Plane8 y = plane8(*image, VPX_PLANE_Y, width, height);
    const Plane8 u = plane8(*image, VPX_PLANE_U, chromaWidth, chromaHeight);
    const Plane8 v = plane8(*image, VPX_PLANE_V, chromaWidth, chromaHeight);
    std::uint8_t *out = colour.bits();
    const int outStride = int(colour.bytesPerLine());
    const libyuv::YuvConstants *matrix = matrixFor(*image);

    int result = -1;
    if (shiftX == 1 && shiftY == 1) {
        result = libyuv::I420ToARGBMatrix(y.data, y.stride, u.data, u.stride, v.data, v.stride, out, outStride, matrix,
                                          width, height);
    } else if (shiftX == 1 && shiftY == 0) {
        result = libyuv::I422ToARGBMatrix(y.data, y.stride, u.data, u.stride, v.data, v.stride, out, outStride, matrix,
                                          width, height);
    } else if (shiftX == 0 && shiftY == 0 && image->cs == VPX_CS_SRGB) {
        // RGB streams carry G, B, R in the Y, U, V planes.
        libyuv::MergeARGBPlane(v.data, v.stride, y.data, y.stride, u.data, u.stride, nullptr, 0, out, outStride, width,
                               height);
        result = 0;
    } else if (shiftX == 0 && shiftY == 0) {
        result = libyuv::I444ToARGBMatrix(y.data, y.stride, u.data, u.stride, v.data, v.stride, out, outStride, matrix,
                                          width, height);
    } else if (shiftX == 0 && shiftY == 1) {
        // 4:4:0: stretch the chroma rows to full height, then as 4:4:4.
        std::vector<std::uint8_t> fullU(std::size_t(width) * std::size_t(height));
        std::vector<std::uint8_t> fullV(fullU.size());
        libyuv::ScalePlane(u.data, u.stride, chromaWidth, chromaHeight, fullU.data(), width, width, height,
                           libyuv::kFilterBilinear);
        libyuv::ScalePlane(v.data, v.stride, chromaWidth, chromaHeight, fullV.data(), width, width, height,
                           libyuv::kFilterBilinear);
        result = libyuv::I444ToARGBMatrix(y.data, y.stride, fullU.data(), width, fullV.data(), width, out, outStride,
                                          matrix, width, height);
    }
    if (result != 0)
        throw decodeFailure(VPX_CODEC_UNSUP_FEATURE);
    return colour;
}

std::optional<QRect> VP9Decoder::writePremultiplied(const VP9Decoder *alpha, QImage &target, bool onlyWhereShown) const
{
    const vpx_image_t *colour = d->image;
    const vpx_image_t *plane = alpha ? alpha->d->image : nullptr;
    if (!colour || colour->fmt != VPX_IMG_FMT_I420 || d->format != PixelFormat::bgra || (alpha && !plane)
        || target.format() != QImage::Format_ARGB32_Premultiplied || target.isNull())
        return std::nullopt;
    if (plane && ((plane->fmt & VPX_IMG_FMT_HIGHBITDEPTH) || plane->d_w != colour->d_w || plane->d_h != colour->d_h))
        return std::nullopt;

    const QRect picture(0, 0, std::min(target.width(), int(colour->d_w)), std::min(target.height(), int(colour->d_h)));
    const QRect shown
        = plane ? nonZeroArea(plane->planes[VPX_PLANE_Y], plane->stride[VPX_PLANE_Y], picture.size()) : picture;
    // 4:2:0 chroma is read from even rows and columns.
    const QRect written = onlyWhereShown
        ? QRect(QPoint(shown.left() & ~1, shown.top() & ~1), shown.bottomRight()).intersected(picture)
        : picture;
    if (!written.isEmpty()) {
        const int x = written.left(), y = written.top();
        const auto at = [&](const vpx_image_t *image, int index, int shift) {
            return image->planes[index] + std::ptrdiff_t(y >> shift) * image->stride[index] + (x >> shift);
        };
        std::uint8_t *out = target.scanLine(y) + std::ptrdiff_t(x) * 4;
        const int outStride = int(target.bytesPerLine());
        const libyuv::YuvConstants *matrix = matrixFor(*colour);
        const int converted = plane
            ? libyuv::I420AlphaToARGBMatrix(at(colour, VPX_PLANE_Y, 0), colour->stride[VPX_PLANE_Y],
                                            at(colour, VPX_PLANE_U, 1), colour->stride[VPX_PLANE_U],
                                            at(colour, VPX_PLANE_V, 1), colour->stride[VPX_PLANE_V],
                                            at(plane, VPX_PLANE_Y, 0), plane->stride[VPX_PLANE_Y], out, outStride,
                                            matrix, written.width(), written.height(), 1)
            : libyuv::I420ToARGBMatrix(at(colour, VPX_PLANE_Y, 0), colour->stride[VPX_PLANE_Y],
                                       at(colour, VPX_PLANE_U, 1), colour->stride[VPX_PLANE_U],
                                       at(colour, VPX_PLANE_V, 1), colour->stride[VPX_PLANE_V], out, outStride, matrix,
                                       written.width(), written.height());
        if (converted != 0)
            return std::nullopt;
    }
    if (!onlyWhereShown) {
        // A picture smaller than the target leaves no pixels of an earlier frame.
        for (int y = 0; y < target.height(); ++y) {
            const int from = y < picture.height() ? picture.width() : 0;
            std::fill(target.scanLine(y) + std::ptrdiff_t(from) * 4, target.scanLine(y) + target.bytesPerLine(), 0);
        }
    }
    return shown;
}

} // namespace quorvel
