/*
 * Feeds VP9 packets to libvpx and turns the newest image into pixels: a QImage copy, a write into
 * a caller's premultiplied image, or a YuvaPicture that points into the decoder's own buffers.
 * decodePicture checks the stated size, raises the buffer limit, decodes and keeps a pointer to
 * the image, which the output methods then read. libvpx gets its memory through callbacks from a
 * pool, where a buffer is reused only when neither libvpx nor a held picture has it. Transparency
 * takes two decoders, colour and alpha, and both must have decoded their frame before the two are
 * joined.
 */
#include "Quorvel/media/VP9Decoder.h"

#include "Quorvel/media/MediaLimits.h"
#include "Quorvel/media/VP9FrameSize.h"
#include "Quorvel/media/YuvaPicture.h"
#include "Quorvel/model/ImportError.h"

#include <libyuv.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <vpx/vpx_frame_buffer.h>

#include <algorithm>
#include <atomic>
#include <climits>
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
    // Rounds the row up to a multiple of 32. For 1920x1080 it is 1920 + 320 = 2240, already a
    // multiple, so a plane takes (1080 + 320) * 2240 = 3,136,000 bytes at one byte per sample.
    const std::int64_t stride = (alignedWidth + 2 * border + 31) & ~std::int64_t(31);
    const std::int64_t plane = (alignedHeight + 2 * border) * stride;
    // Three full-size planes at two bytes per sample, plus slack: 1920x1080 comes to 18,820,096
    // bytes.
    return std::size_t(plane * 3 * 2 + 4096);
}

struct FrameBuffer {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    bool inUse = false; // by libvpx
    std::atomic<int> held{0}; // by pictures handed out, on any thread
};

// Picks the libyuv coefficients by colour space and range. Spaces without a case of their own,
// unknown ones included, get BT.601, whose full-range form is the JPEG set.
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

// 8-bit planes come back as a view into libvpx's memory, valid only as long as the image is;
// deeper ones are converted into storage the result owns.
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
    // One less than half a step; adding the level's lowest bit makes it half a step for odd levels
    // only. At 10 bits (shift 2, belowHalf 1), 514 is 128.5 levels and gives 515 >> 2 = 128, while
    // 518 is 129.5 and gives 520 >> 2 = 130.
    const unsigned belowHalf = shift > 0 ? (1u << (shift - 1)) - 1 : 0u;
    const auto *source = reinterpret_cast<const std::uint16_t *>(image.planes[index]);
    // libvpx states strides in bytes, but the pointer steps in 16-bit samples.
    const std::ptrdiff_t sourceStride = image.stride[index] / 2;
    for (int y = 0; y < height; ++y) {
        const std::uint16_t *in = source + y * sourceStride;
        std::uint8_t *out = plane.storage.data() + std::ptrdiff_t(y) * width;
        for (int x = 0; x < width; ++x) {
            const unsigned sample = in[x];
            const unsigned odd = (sample >> shift) & 1u;
            // The cap is needed at the top of the range: 1023 at 10 bits rounds to (1023 + 1 + 1)
            // >> 2 = 256, which would wrap to 0 in a byte.
            out[x] = std::uint8_t(std::min((sample + belowHalf + odd) >> shift, 255u));
        }
    }
    // Points into the struct's own vector. Returning or moving the struct keeps this valid,
    // because a moved vector keeps its heap block; a copy would still point at the original's
    // storage.
    plane.data = plane.storage.data();
    plane.stride = width;
    return plane;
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
    // Fixed at construction, unlike width and height, which grow with the stream; heldPicture
    // compares against these.
    std::int64_t declaredWidth = 0;
    std::int64_t declaredHeight = 0;
    std::size_t bufferLimit = 0;
    // Shared with the pictures handed out, which may outlive the decoder.
    std::vector<std::shared_ptr<FrameBuffer>> buffers;
    // The last frame's picture, until the next decode.
    const vpx_image_t *image = nullptr;

    // Called by libvpx during decoding whenever it needs a frame buffer. Prefers a free buffer
    // from the pool that is large enough and allocates otherwise; a non-zero return makes libvpx
    // fail the frame.
    static int getBuffer(void *priv, std::size_t minSize, vpx_codec_frame_buffer_t *fb)
    {
        auto *self = static_cast<Private *>(priv);
        if (minSize > self->bufferLimit)
            return -1;
        FrameBuffer *chosen = nullptr;
        for (auto &buffer : self->buffers) {
            // The acquire load pairs with the release decrement in heldPicture's Hold: once the
            // count reads 0, the other thread's reads of the pixels are over and libvpx may
            // overwrite them.
            if (!buffer->inUse && buffer->held.load(std::memory_order_acquire) == 0 && buffer->size >= minSize) {
                chosen = buffer.get();
                break;
            }
        }
        if (!chosen) {
            auto buffer = std::make_shared<FrameBuffer>();
            // Zeroed: libvpx may read border pixels it never wrote.
            buffer->data.reset(new (std::nothrow) std::uint8_t[minSize]());
            if (!buffer->data)
                return -1;
            buffer->size = minSize;
            chosen = buffer.get();
            // The pool owns the buffer from here on. `chosen` stays valid because moving the
            // shared_ptr does not move the FrameBuffer itself.
            self->buffers.push_back(std::move(buffer));
        }
        chosen->inUse = true;
        fb->data = chosen->data.get();
        fb->size = chosen->size;
        // Comes back in releaseBuffer, and as fb_priv of the decoded image, which is how bufferOf
        // finds the buffer again.
        fb->priv = chosen;
        return 0;
    }

    // Only ends libvpx's claim and frees nothing. The buffer stays in the pool, and getBuffer
    // still passes over it while a picture holds it.
    static int releaseBuffer(void *, vpx_codec_frame_buffer_t *fb)
    {
        if (fb->priv)
            static_cast<FrameBuffer *>(fb->priv)->inUse = false;
        return 0;
    }

    // The buffer libvpx wrote `image` into; null if it is not one of ours.
    std::shared_ptr<FrameBuffer> bufferOf(const vpx_image_t &image) const
    {
        for (const auto &buffer : buffers) {
            if (buffer.get() == image.fb_priv)
                return buffer;
        }
        return nullptr;
    }
};

namespace {

// The usual layout of VP9 with alpha as a picture: 8-bit 4:2:0 colour and
// an alpha picture of its size. None for anything else.
std::optional<YuvaPicture> pictureOf(const vpx_image_t *colour, const vpx_image_t *alpha, QSize size,
                                     std::shared_ptr<const void> keep = nullptr)
{
    // This format value stands for 8-bit samples only, so high bit depth colour is turned away
    // here as well.
    if (!colour || colour->fmt != VPX_IMG_FMT_I420)
        return std::nullopt;
    // Only the luma of the alpha image is used, so its chroma layout doesn't matter, but its size
    // must match because one `size` serves both images.
    if (alpha && ((alpha->fmt & VPX_IMG_FMT_HIGHBITDEPTH) || alpha->d_w != colour->d_w || alpha->d_h != colour->d_h))
        return std::nullopt;
    const auto plane = [](const vpx_image_t *image, int index) {
        return image ? YuvaPicture::Plane{image->planes[index], image->stride[index]} : YuvaPicture::Plane{};
    };
    return YuvaPicture(size, plane(colour, VPX_PLANE_Y), plane(colour, VPX_PLANE_U), plane(colour, VPX_PLANE_V),
                       plane(alpha, VPX_PLANE_Y), matrixFor(*colour), std::move(keep));
}

} // namespace

VP9Decoder::VP9Decoder(std::int64_t width, std::int64_t height, PixelFormat format, const QString &fileName,
                       int threads)
    : d(std::make_unique<Private>())
{
    if (width < 1 || height < 1 || width > MediaLimits::maxVideoSide || height > MediaLimits::maxVideoSide)
        throw ImportError(QStringLiteral("Couldn't read the video settings in “%1”.").arg(fileName));
    d->format = format;
    d->width = d->declaredWidth = width;
    d->height = d->declaredHeight = height;
    d->bufferLimit = frameBufferBytes(width, height);

    vpx_codec_dec_cfg_t config{};
    constexpr std::int64_t pixelsPerThread = 1920 * 1088;
    // Rounds up to whole 1080p frames: 1920x1080 gets 1 thread, 2560x1440 gets 2 and 3840x2160
    // gets 4. The height of 1088 is 1080 rounded up to whole 64-pixel halves, so a padded 1080p
    // picture still counts as one.
    if (threads <= 0)
        threads = int(std::min<std::int64_t>((width * height + pixelsPerThread - 1) / pixelsPerThread, 4));
    config.threads = unsigned(std::clamp(threads, 1, 8));
    vpx_codec_err_t status = vpx_codec_dec_init(&d->codec, vpx_codec_vp9_dx(), &config, 0);
    if (status == VPX_CODEC_OK) {
        d->codecReady = true;
        // Must come before the first decode. libvpx keeps the raw pointer to Private, which stays
        // good when `d` is handled because the object lives on the heap.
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
    // Runs before `d` itself is destroyed, so release callbacks made while libvpx closes still
    // find their FrameBuffers alive.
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
    // vpx_codec_decode takes the length as an unsigned int, so a longer frame would be cut off by
    // the cast below.
    if (frame.empty() || frame.size() > UINT_MAX)
        throw ImportError(QStringLiteral("Couldn't read a video frame."));

    // libvpx sizes its tables from the header before any frame buffer is
    // asked for, so a header that claims a huge picture is stopped here.
    // Streams may grow past their declared size (recordings that switch
    // resolution), so frames are allowed up to the side limit.
    const VP9FrameSize stated = largestVP9FrameSize(frame);
    if (stated.width > MediaLimits::maxVideoSide || stated.height > MediaLimits::maxVideoSide)
        throw decodeFailure(VPX_CODEC_MEM_ERROR);
    // Each side grows on its own and never shrinks: a decoder made for 1280x720 that meets a
    // 720x1280 frame then allows for 1280x1280. This has to precede vpx_codec_decode, since
    // getBuffer refuses anything above the limit while that call runs.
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
    // Empties the iterator and keeps the last image. The image belongs to the codec and lasts
    // until its next decode call, hence the reset at the top.
    while (const vpx_image_t *next = vpx_codec_get_frame(&d->codec, &iterator))
        image = next;
    // Not an error: a frame may be decoded only as a reference for later ones.
    if (!image)
        return false;
    // Checks what libvpx really produced, because the header scan reports 0x0 for a frame that
    // takes its size from a reference.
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
        // The samples are copied as they are, with no widening of limited range, and the copy
        // makes the QImage independent of libvpx's buffer.
        const Plane8 luma = plane8(*image, VPX_PLANE_Y, width, height);
        libyuv::CopyPlane(luma.data, luma.stride, alpha.bits(), int(alpha.bytesPerLine()), width, height);
        return alpha;
    }

    QImage colour(width, height, QImage::Format_ARGB32);
    if (colour.isNull())
        throw ImportError(QStringLiteral("Out of memory while decoding video."));
    const int shiftX = int(image->x_chroma_shift);
    const int shiftY = int(image->y_chroma_shift);
    // Rounds odd sizes up: a width of 1921 with shift 1 has 961 chroma samples. With shift 0 the
    // size is unchanged.
    const int chromaWidth = (width + shiftX) >> shiftX;
    const int chromaHeight = (height + shiftY) >> shiftY;
    const Plane8 y = plane8(*image, VPX_PLANE_Y, width, height);
    const Plane8 u = plane8(*image, VPX_PLANE_U, chromaWidth, chromaHeight);
    const Plane8 v = plane8(*image, VPX_PLANE_V, chromaWidth, chromaHeight);
    std::uint8_t *out = colour.bits();
    const int outStride = int(colour.bytesPerLine());
    const libyuv::YuvConstants *matrix = matrixFor(*image);

    // Stays -1 when no branch fits the chroma layout, which ends in the unsupported-feature error
    // below.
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
        // MergeARGBPlane returns nothing, so success is set by hand.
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
    if (!colour || d->format != PixelFormat::bgra || (alpha && !plane)
        || target.format() != QImage::Format_ARGB32_Premultiplied || target.isNull())
        return std::nullopt;
    // The part both the target and the picture cover. It is also the size given to pictureOf, so
    // the YuvaPicture never reaches past the target.
    const QRect whole(0, 0, std::min(target.width(), int(colour->d_w)), std::min(target.height(), int(colour->d_h)));
    const std::optional<YuvaPicture> picture = pictureOf(colour, plane, whole.size());
    if (!picture)
        return std::nullopt;
    const QRect written = onlyWhereShown ? picture->area() : whole;
    const int stride = int(target.bytesPerLine());
    // An empty area is no failure: nothing is written and the result is still returned. The
    // pointer starts at the area's top-left pixel, four bytes per pixel.
    if (!written.isEmpty()
        && !picture->writePremultiplied(written, target.scanLine(written.top()) + std::ptrdiff_t(written.left()) * 4,
                                        stride))
        return std::nullopt;
    if (!onlyWhereShown) {
        // A picture smaller than the target leaves no pixels of an earlier frame.
        for (int y = 0; y < target.height(); ++y) {
            // For an 80x40 picture in a 100x50 target, rows 0 to 39 are cleared from x = 80 and
            // rows 40 to 49 from x = 0.
            const int from = y < whole.height() ? whole.width() : 0;
            std::fill(target.scanLine(y) + std::ptrdiff_t(from) * 4, target.scanLine(y) + target.bytesPerLine(), 0);
        }
    }
    return picture->shown();
}

std::optional<YuvaPicture> VP9Decoder::heldPicture(const VP9Decoder *alpha) const
{
    const vpx_image_t *colour = d->image;
    const vpx_image_t *plane = alpha ? alpha->d->image : nullptr;
    if (!colour || d->format != PixelFormat::bgra || (alpha && !plane) || colour->d_w != std::uint64_t(d->declaredWidth)
        || colour->d_h != std::uint64_t(d->declaredHeight))
        return std::nullopt;
    // Both buffers stay out of libvpx's hands until the picture is gone.
    struct Hold {
        // Sharing ownership keeps the pixel memory alive even after the decoder and its pool are
        // gone; the `held` counts are what keep a living decoder from reusing it.
        std::shared_ptr<FrameBuffer> colour, alpha;
        ~Hold()
        {
            for (FrameBuffer *buffer : {colour.get(), alpha.get()}) {
                if (buffer)
                    buffer->held.fetch_sub(1, std::memory_order_release);
            }
        }
    };
    std::shared_ptr<FrameBuffer> colourBuffer = d->bufferOf(*colour);
    std::shared_ptr<FrameBuffer> alphaBuffer = plane ? alpha->d->bufferOf(*plane) : nullptr;
    if (!colourBuffer || (plane && !alphaBuffer))
        return std::nullopt;
    // Counted before the picture is handed out, so the next decode already sees the hold. Relaxed
    // order is enough, since taking a hold publishes no pixel data; only giving it up must follow
    // the reads.
    for (FrameBuffer *buffer : {colourBuffer.get(), alphaBuffer.get()}) {
        if (buffer)
            buffer->held.fetch_add(1, std::memory_order_relaxed);
    }
    // From here the Hold's destructor undoes the counts. If pictureOf refuses the layout, its
    // `keep` argument is the last reference, so both buffers are free again at once.
    std::shared_ptr<const Hold> hold(new Hold{std::move(colourBuffer), std::move(alphaBuffer)});
    return pictureOf(colour, plane, QSize(int(colour->d_w), int(colour->d_h)), std::move(hold));
}

} // namespace quorvel
