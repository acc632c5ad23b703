#pragma once

#include "Quorvel/media/VP9Decoder.h"
#include "Quorvel/media/VP9FrameHeader.h"
#include "Quorvel/media/WebMParser.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace quorvel {

// Opens a VP9 WebM or Matroska file for conversion or playing and hands out
// its frames decoded, in file order: colour and alpha merged into
// premultiplied BGRA of the track's declared size.
class WebMFrameReader {
public:
    struct Frame {
        std::int64_t index = 0; // position in file order
        std::int64_t time = 0; // the frame's own time, units of 1/timeScale s
        std::int64_t presentationTime = 0; // time minus the first frame's time
        // frameDuration(index).
        std::int64_t duration = 0;
        bool isKey = false;
        // The colour frame gave a picture; without one the frame is to be
        // dropped.
        bool decoded = false;
        // An alpha picture was decoded and merged into the picture.
        bool hasAlpha = false;
        // The part of the target where anything shows (alpha above 0), when
        // it was learnt while writing it (for the usual layouts).
        std::optional<QRect> shown;
    };
    struct DecodedFrame : Frame {
        // QImage::Format_ARGB32_Premultiplied, or QImage::Format_ARGB32 with
        // straight alpha (setStraightAlpha); absent when the colour frame
        // could not be decoded.
        std::optional<QImage> image;
    };

    static constexpr std::int32_t timeScale = WebMParser::timeScale;
    // A frame at 30 per second, for a lone frame of a track without a
    // default duration.
    static constexpr std::int64_t fallbackFrameDuration = timeScale / 30;

    // Reads the file (bounded) and prepares the decoders, each with
    // `decodeThreads` threads (0: as many as VP9Decoder finds useful). Throws
    // ImportError.
    explicit WebMFrameReader(const QString &path, int decodeThreads = 0);
    // For bytes already in memory; fileName is used in messages.
    WebMFrameReader(QByteArray bytes, const QString &fileName, int decodeThreads = 0);
    ~WebMFrameReader();

    const WebMParser::Movie &movie() const { return m_movie; }
    std::int64_t width() const { return m_movie.width; }
    std::int64_t height() const { return m_movie.height; }
    std::int64_t frameCount() const { return std::int64_t(m_movie.frames.size()); }
    // Some frame carries an alpha frame; the movie is to be written with
    // alpha even when the alpha decoder could not be made.
    bool hasAlpha() const { return m_hasAlpha; }
    // The bytes of a range of the file, such as a frame's.
    std::span<const std::uint8_t> bytesOf(const WebMParser::Range &range) const;
    // Colour layout of the first key frame (or the default one).
    const VP9FrameHeader &colourHeader() const { return m_colourHeader; }

    // How long frame `index` (file order) is shown, units of 1/timeScale s:
    // until the next frame in file order. The last frame, or one that the
    // next does not follow in time, lasts the track's default duration, else
    // as long as the frame before it, else fallbackFrameDuration. Positive
    // for every frame of the file.
    std::int64_t frameDuration(std::int64_t index) const;

    // Hands out frames with straight alpha, the colour as the source holds
    // it: premultiplying to 8 bits and dividing again would turn the colour
    // of faint pixels into noise.
    void setStraightAlpha(bool straight) { m_straightAlpha = straight; }

    // Leaves the alpha frames undecoded (frames come out opaque): for a
    // reader that only checks which frames decode.
    void setDecodesAlpha(bool decodes) { m_decodesAlpha = decodes; }

    bool atEnd() const { return m_next >= frameCount(); }
    // Decodes the next frame in file order. Frame-level trouble only leaves
    // the image absent; it never throws.
    DecodedFrame decodeNext();
    // The same into `target`, which keeps its size (the track's, or a frame
    // is cropped and padded to it) and its format
    // (QImage::Format_ARGB32_Premultiplied, else QImage::Format_ARGB32 with
    // straight alpha); written only when the frame was decoded. With
    // `onlyWhereShown`, where the frame's `shown` part is known only that
    // part is written. Without a target the frame is only decoded, which
    // keeps the decoders in step. With `held`, a picture of the usual
    // layout at the track's size is handed out there as the decoders hold
    // it (VP9Decoder::heldPicture) instead of written.
    Frame decodeNext(QImage *target, bool onlyWhereShown = false, std::optional<YuvaPicture> *held = nullptr);

    // The frame decodeNext reads next (file order).
    std::int64_t nextIndex() const { return m_next; }
    // Goes on from frame `index`. A frame that is a key frame of the colour
    // and of any alpha stream starts both decoders afresh; before any other
    // the decoders are made again, as they were for the first frame. Throws
    // ImportError when they cannot be.
    void seek(std::int64_t index);
    // The last key frame of the colour and of any alpha stream at or before
    // `index`; 0 when there is none.
    std::int64_t keyFrameBefore(std::int64_t index) const;

private:
    void open();
    void makeDecoders();
    bool startsBothStreams(const WebMParser::Frame &frame) const;

    QByteArray m_bytes;
    QString m_fileName;
    WebMParser::Movie m_movie;
    VP9FrameHeader m_colourHeader;
    bool m_hasAlpha = false;
    bool m_straightAlpha = false;
    bool m_decodesAlpha = true;
    int m_decodeThreads = 0;
    std::unique_ptr<VP9Decoder> m_colourDecoder;
    std::unique_ptr<VP9Decoder> m_alphaDecoder;
    std::int64_t m_next = 0;
};

} // namespace quorvel
