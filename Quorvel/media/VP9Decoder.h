#pragma once

#include <QImage>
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
        bgra,       // the colour picture: QImage::Format_ARGB32, opaque
        alphaPlane, // the luma plane, values unchanged: QImage::Format_Grayscale8
    };

    // Throws ImportError.
    VP9Decoder(std::int64_t width, std::int64_t height, PixelFormat format, const QString &fileName);
    ~VP9Decoder();
    VP9Decoder(const VP9Decoder &) = delete;
    VP9Decoder &operator=(const VP9Decoder &) = delete;

    // The frame's picture; absent when the decoder took the frame but showed
    // nothing for it. Throws ImportError.
    std::optional<QImage> decode(std::span<const std::uint8_t> frame);

    // Bytes libvpx may ask for one frame buffer of this decoder: enough for
    // the largest picture stated so far, at least the declared size.
    std::size_t frameBufferLimit() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorvel
