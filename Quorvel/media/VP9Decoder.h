#pragma once

#include "Quorvel/media/YuvaPicture.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace quorvel {

// One VP9 stream decoded with libvpx, a frame at a time, in file order.
// Pictures may differ from the size the decoder was made for (streams that
// switch resolution); a picture with a side past the media side limit is
// refused before anything is allocated for it.
class VP9Decoder {
public:
    enum class PixelFormat {
        bgra, // the colour picture: QImage::Format_ARGB32, opaque
        alphaPlane, // the luma plane, values unchanged: QImage::Format_Grayscale8
    };

    // Throws ImportError. `threads`: libvpx's decoding threads; 0 for one
    // per 1080p frame's worth of pixels (at most four), since its threads
    // share out a frame's rows and tiles at a cost: at 1080p two threads
    // take a third more processor time than one.
    VP9Decoder(std::int64_t width, std::int64_t height, PixelFormat format, const QString &fileName, int threads = 0);
    ~VP9Decoder();
    VP9Decoder(const VP9Decoder &) = delete;
    VP9Decoder &operator=(const VP9Decoder &) = delete;

    // The frame's picture; absent when the decoder took the frame but showed
    // nothing for it. Throws ImportError.
    std::optional<QImage> decode(std::span<const std::uint8_t> frame);

    // Decodes the frame and keeps its picture, as the decoder holds it, until
    // the next call: true when there is one. Throws ImportError.
    bool decodePicture(std::span<const std::uint8_t> frame);
    // The kept picture in the decoder's pixel format. Throws ImportError.
    QImage picture() const;
    // Writes the kept colour picture into `target` (QImage::Format_ARGB32_Premultiplied)
    // in one pass: the luma of `alpha`'s kept picture as its alpha (none:
    // opaque), premultiplied; cropped to the target, which it fills from its
    // top-left corner, the rest transparent. Returns the part of the target
    // where anything shows (alpha above 0). With `onlyWhereShown` only that
    // part is written, and the rest of the target keeps what it held. Only
    // for the layout of nearly every VP9 stream with alpha: 8-bit 4:2:0
    // colour, and an alpha picture of its size. None, with nothing written,
    // for anything else.
    std::optional<QRect> writePremultiplied(const VP9Decoder *alpha, QImage &target, bool onlyWhereShown = false) const;
    // The kept colour picture with `alpha`'s as its alpha (none: opaque), as
    // the decoders hold them, for the same layout as writePremultiplied and
    // only at the size the decoder was made for. Its buffers are not decoded
    // into again while it lives. None for anything else.
    std::optional<YuvaPicture> heldPicture(const VP9Decoder *alpha) const;

    // Bytes libvpx may ask for one frame buffer of this decoder: enough for
    // the largest picture stated so far, at least the declared size.
    std::size_t frameBufferLimit() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorvel
