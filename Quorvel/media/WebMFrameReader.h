#pragma once

#include "Quorvel/media/VP9Decoder.h"
#include "Quorvel/media/VP9FrameHeader.h"
#include "Quorvel/media/WebMParser.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace quorvel {

// Opens a VP9 WebM or Matroska file for conversion and hands out its frames
// decoded, in file order: colour and alpha merged into premultiplied BGRA of
// the track's declared size.
class WebMFrameReader {
public:
    struct DecodedFrame {
        std::int64_t index = 0;           // position in file order
        std::int64_t time = 0;            // the frame's own time, units of 1/timeScale s
        std::int64_t presentationTime = 0; // time minus the first frame's time
        // frameDuration(index).
        std::int64_t duration = 0;
        bool isKey = false;
        // QImage::Format_ARGB32_Premultiplied, or QImage::Format_ARGB32 with
        // straight alpha (setStraightAlpha); absent when the colour frame
        // could not be decoded (the frame is to be dropped).
        std::optional<QImage> image;
        // An alpha picture was decoded and merged into image.
        bool hasAlpha = false;
    };

    static constexpr std::int32_t timeScale = WebMParser::timeScale;
    // A frame at 30 per second, for a lone frame of a track without a
    // default duration.
    static constexpr std::int64_t fallbackFrameDuration = timeScale / 30;

    // Reads the file (bounded) and prepares the decoders. Throws ImportError.
    explicit WebMFrameReader(const QString &path);
    // For bytes already in memory; fileName is used in messages.
    WebMFrameReader(QByteArray bytes, const QString &fileName);
    ~WebMFrameReader();

    const WebMParser::Movie &movie() const { return m_movie; }
    std::int64_t width() const { return m_movie.width; }
    std::int64_t height() const { return m_movie.height; }
    std::int64_t frameCount() const { return std::int64_t(m_movie.frames.size()); }
    // Some frame carries an alpha frame; the movie is to be written with
    // alpha even when the alpha decoder could not be made.
    bool hasAlpha() const { return m_hasAlpha; }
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

    bool atEnd() const { return m_next >= frameCount(); }
    // Decodes the next frame in file order. Frame-level trouble only leaves
    // the image absent; it never throws.
    DecodedFrame decodeNext();

private:
    void open();
    std::span<const std::uint8_t> bytesOf(const WebMParser::Range &range) const;

    QByteArray m_bytes;
    QString m_fileName;
    WebMParser::Movie m_movie;
    VP9FrameHeader m_colourHeader;
    bool m_hasAlpha = false;
    bool m_straightAlpha = false;
    std::unique_ptr<VP9Decoder> m_colourDecoder;
    std::unique_ptr<VP9Decoder> m_alphaDecoder;
    std::int64_t m_next = 0;
};

} // namespace quorvel
