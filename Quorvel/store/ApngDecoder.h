#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <vector>

namespace quorvel {

// Splits an animated PNG into its frames: each frame's data becomes a PNG of
// its own, which Qt decodes, and is then composed onto the canvas with the
// frame's blend and dispose operations. Every length, offset and size in the
// file is checked before it is used, because packs come from strangers.
class ApngDecoder {
public:
    // Whether the bytes are a PNG that announces an animation (an acTL chunk
    // before the image data).
    static bool isAnimatedPng(const QByteArray &data);

    // maxSide bounds the canvas (larger files are refused as too large);
    // allocationLimitMB bounds what one frame's decode may allocate.
    ApngDecoder(QByteArray data, int maxSide, int allocationLimitMB);

    bool isValid() const { return m_valid; }
    bool isTooLarge() const { return m_tooLarge; }
    QSize size() const { return m_size; }
    int frameCount() const { return int(m_frames.size()); }

    // Decodes the next frame onto the canvas. Returns false after the last
    // frame, or when a frame cannot be decoded (the animation stops there).
    bool readNext(QImage &frame, double &delaySeconds);

private:
    struct Chunk {
        QByteArray type;
        qsizetype offset = 0; // start of the chunk's data
        quint32 length = 0;
    };
    struct Frame {
        quint32 width = 0, height = 0, x = 0, y = 0;
        quint16 delayNum = 0, delayDen = 0;
        quint8 dispose = 0, blend = 0;
        bool fromIdat = false;
        std::vector<Chunk> data; // IDAT or fdAT chunks
    };

    bool parse(int maxSide);
    QImage decodeFrameImage(const Frame &frame) const;

    QByteArray m_data;
    int m_allocationLimitMB = 0;
    QSize m_size;
    bool m_valid = false;
    bool m_tooLarge = false;
    Chunk m_ihdr;
    std::vector<Chunk> m_shared; // palette, transparency and colour chunks
    std::vector<Frame> m_frames;

    int m_next = 0;
    QImage m_canvas;
    QImage m_saved; // the canvas before the current frame, for "dispose to previous"
    int m_pendingDispose = 0;
    QRect m_pendingRect;
};

} // namespace quorvel
