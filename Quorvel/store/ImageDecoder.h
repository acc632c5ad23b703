#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

class ApngDecoder;
class HeifReader;
class QImageReaderHolder;

// One frame of a picture file: the picture with its orientation applied, in
// premultiplied ARGB32, and how long it is shown.
struct DecodedFrame {
    QImage image;
    // Seconds as written in the file; absent when the format has no timing.
    std::optional<double> delay;
};

// Why the last decode gave nothing.
enum class DecodeError { none, unreadable, tooLarge };

// The one place where picture files are decoded: Qt's readers for PNG, JPEG,
// GIF, WebP, BMP and TIFF, our own splitter for animated PNG, libheif for
// HEIC/HEIF. Decoding is bounded, because pictures come from strangers: no
// side may exceed maxSide pixels and no frame may take more than
// allocationLimitMB. Frames are read in file order; asking for an earlier
// frame than the last starts again from the top.
class ImageDecoder {
public:
    static constexpr int maxSide = 16384;
    static constexpr int allocationLimitMB = 512;
    static constexpr qint64 maxPixels = (qint64(allocationLimitMB) << 20) / 4;

    explicit ImageDecoder(QString path);
    ~ImageDecoder();
    ImageDecoder(const ImageDecoder &) = delete;
    ImageDecoder &operator=(const ImageDecoder &) = delete;

    // The number of frames; 0 when the file does not open as a picture.
    int frameCount();
    // Whether the picture's size, as its header gives it, is within the
    // bounds; reads no pixels. Sets error() when it is not.
    bool fitsBounds();
    // Frame index, or none (error() says why).
    std::optional<DecodedFrame> frame(int index);
    DecodeError error() const { return m_error; }
    // The picture's size as the file gives it, when known; for messages.
    QSize storedSize() const { return m_storedSize; }

private:
    enum class Kind { unknown, missing, qt, apng, heif };

    void open();
    std::optional<DecodedFrame> qtFrame(int index);
    std::optional<DecodedFrame> apngFrame(int index);
    std::optional<DecodedFrame> heifFrame(int index);
    bool sizeAllowed(QSize size);

    QString m_path;
    Kind m_kind = Kind::unknown;
    QByteArray m_data; // whole file, for the kinds that parse it themselves
    DecodeError m_openError = DecodeError::none;
    DecodeError m_error = DecodeError::none;
    QSize m_storedSize;
    int m_count = -1;

    std::unique_ptr<QImageReaderHolder> m_qt;
    std::unique_ptr<ApngDecoder> m_apng;
    std::unique_ptr<HeifReader> m_heif;
    int m_next = 0; // index of the next frame a sequential reader gives
};

} // namespace quorvel
