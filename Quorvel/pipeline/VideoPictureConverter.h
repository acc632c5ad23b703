#pragma once

#include <QImage>
#include <QRect>

struct AVFrame;
struct SwsContext;

namespace quorvel {

// Turns pictures FFmpeg decoded into premultiplied BGRA
// (QImage::Format_ARGB32_Premultiplied) as the player shows them: BT.601
// video range for YUV, straight alpha premultiplied. The usual formats of
// movies with transparency (ProRes 4444 and QuickTime Animation, as earlier
// conversions wrote them) and of opaque ones go row by row through libyuv;
// the rest through swscale. One per decoding thread.
class VideoPictureConverter {
public:
    VideoPictureConverter() = default;
    ~VideoPictureConverter();
    VideoPictureConverter(const VideoPictureConverter &) = delete;
    VideoPictureConverter &operator=(const VideoPictureConverter &) = delete;

    // Writes `frame` into `target`, which has the frame's size. False when
    // the format cannot be converted.
    bool convert(const AVFrame *frame, QImage &target);

    // The smallest rectangle holding every pixel that is not fully
    // transparent; empty when there is none.
    static QRect coveredArea(const QImage &image);

private:
    SwsContext *m_scaler = nullptr;
};

} // namespace quorvel
