/*
 * Brings decoded FFmpeg frames of differing pixel formats to one 32-bit premultiplied layout, and
 * finds the part of such an image that is not transparent. convert switches on the frame's pixel
 * format: the listed formats have their own libyuv routes, and the rest go through a swscale
 * context kept between calls. That context is the only state, so one converter must not convert on
 * two threads at once. coveredArea needs no converter and reads only the image it is given.
 */
#include "Quorvel/pipeline/VideoPictureConverter.h"

#include "Quorvel/pipeline/PixelRows.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <libyuv/convert_argb.h>
#include <libyuv/planar_functions.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quorvel {

namespace {

const std::uint16_t *row16(const AVFrame *frame, int plane, int y)
{
    // linesize counts bytes, so the row offset is added to the byte pointer before the cast;
    // qsizetype keeps the product from overflowing an int.
    return reinterpret_cast<const std::uint16_t *>(frame->data[plane] + qsizetype(y) * frame->linesize[plane]);
}

const std::uint8_t *row8(const AVFrame *frame, int plane, int y)
{
    return frame->data[plane] + qsizetype(y) * frame->linesize[plane];
}

// 4:4:4 with alpha at 10 to 16 bits, as ProRes 4444 decodes: each row
// brought to 10 bits, then converted and premultiplied in one pass.
void convertDeep444Alpha(const AVFrame *frame, int depth, QImage &target)
{
    const int w = frame->width, h = frame->height;
    // Scratch for one row of each of the four planes, laid end to end and used again for the next
    // row. At 10 bits it stays untouched, since the frame's rows are read in place.
    std::vector<std::uint16_t> rows(4 * std::size_t(w));
    std::uint16_t *planes[4];
    for (int p = 0; p < 4; ++p)
        planes[p] = rows.data() + std::size_t(p) * std::size_t(w);
    for (int y = 0; y < h; ++y) {
        const std::uint16_t *source[4];
        for (int p = 0; p < 4; ++p) {
            // 12 bits shift by 2 and 16 bits by 6, so full scale, 4095 or 65535, becomes 1023
            // either way.
            if (depth == 10) {
                source[p] = row16(frame, p, y);
            } else {
                // Keeps the top 10 of `depth` bits.
                pixelrows::shiftRight(row16(frame, p, y), planes[p], w, depth - 10);
                source[p] = planes[p];
            }
        }
        // With a height of 1 the strides of 0 play no part; the last argument asks for
        // premultiplying.
        libyuv::I410AlphaToARGBMatrix(source[0], 0, source[1], 0, source[2], 0, source[3], 0, target.scanLine(y), 0,
                                      &libyuv::kYuvI601Constants, w, 1, 1);
    }
}

} // namespace

VideoPictureConverter::~VideoPictureConverter()
{
    sws_freeContext(m_scaler);
}

bool VideoPictureConverter::convert(const AVFrame *frame, QImage &target)
{
    const int w = frame->width, h = frame->height;
    // The conversions write through raw pointers, so a buffer of another size or format is turned
    // away before anything is written.
    if (target.size() != QSize(w, h) || target.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    uchar *out = target.bits();
    const int stride = int(target.bytesPerLine());
    const libyuv::YuvConstants *bt601 = &libyuv::kYuvI601Constants;
    switch (AVPixelFormat(frame->format)) {
    case AV_PIX_FMT_YUVA444P10LE:
        convertDeep444Alpha(frame, 10, target);
        return true;
    case AV_PIX_FMT_YUVA444P12LE:
        convertDeep444Alpha(frame, 12, target);
        return true;
    case AV_PIX_FMT_YUVA444P16LE:
        convertDeep444Alpha(frame, 16, target);
        return true;
    case AV_PIX_FMT_YUVA420P:
        // libyuv returns 0 on success; the 1 after the height asks it to premultiply.
        return libyuv::I420AlphaToARGBMatrix(row8(frame, 0, 0), frame->linesize[0], row8(frame, 1, 0),
                                             frame->linesize[1], row8(frame, 2, 0), frame->linesize[2],
                                             row8(frame, 3, 0), frame->linesize[3], out, stride, bt601, w, h, 1)
            == 0;
    case AV_PIX_FMT_YUVA444P:
        return libyuv::I444AlphaToARGBMatrix(row8(frame, 0, 0), frame->linesize[0], row8(frame, 1, 0),
                                             frame->linesize[1], row8(frame, 2, 0), frame->linesize[2],
                                             row8(frame, 3, 0), frame->linesize[3], out, stride, bt601, w, h, 1)
            == 0;
    case AV_PIX_FMT_YUV420P:
        return libyuv::I420ToARGBMatrix(row8(frame, 0, 0), frame->linesize[0], row8(frame, 1, 0), frame->linesize[1],
                                        row8(frame, 2, 0), frame->linesize[2], out, stride, bt601, w, h)
            == 0;
    case AV_PIX_FMT_YUV444P:
        return libyuv::I444ToARGBMatrix(row8(frame, 0, 0), frame->linesize[0], row8(frame, 1, 0), frame->linesize[1],
                                        row8(frame, 2, 0), frame->linesize[2], out, stride, bt601, w, h)
            == 0;
    case AV_PIX_FMT_ARGB: // QuickTime Animation: A, R, G, B in memory
        for (int y = 0; y < h; ++y) {
            uchar *line = target.scanLine(y);
            // libyuv names formats by the little-endian word: its BGRA is A, R, G, B in memory,
            // and its ARGB is B, G, R, A, the target's layout.
            libyuv::BGRAToARGB(row8(frame, 0, y), 0, line, 0, w, 1);
            libyuv::ARGBAttenuate(line, 0, line, 0, w, 1);
        }
        return true;
    case AV_PIX_FMT_BGRA:
        return libyuv::ARGBAttenuate(row8(frame, 0, 0), frame->linesize[0], out, stride, w, h) == 0;
    default:
        break;
    }
    const auto format = AVPixelFormat(frame->format);
    // The context is reused while size and format stay the same. When they change the call frees
    // the old one, so m_scaler must take the result even if it is null.
    m_scaler
        = sws_getCachedContext(m_scaler, w, h, format, w, h, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return false;
    uint8_t *planes[4] = {out, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    sws_scale(m_scaler, frame->data, frame->linesize, 0, h, planes, strides);
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(format);
    if (desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA)) {
        // Decoders give straight alpha; the compositor wants premultiplied.
        libyuv::ARGBAttenuate(out, stride, out, stride, w, h);
    }
    return true;
}

QRect VideoPictureConverter::coveredArea(const QImage &image)
{
    // The starting values lie outside the image, so the first row with a visible pixel sets all
    // four. Rows covered from 3 to 7 and from 5 to 9 give left 3 and right 9.
    int top = -1, bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(image.constScanLine(y));
        // Premultiplied: a transparent pixel is all zero.
        const int first = pixelrows::firstNonZero(row, image.width());
        if (first < 0)
            continue;
        const int last = pixelrows::lastNonZero(row, image.width());
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0)
        return QRect();
    // This constructor takes both corners as inclusive: left 3 and right 9 make a width of 7.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace quorvel
