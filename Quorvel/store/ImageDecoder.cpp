/*
 * Decodes picture files one frame at a time, through Qt's reader, the APNG decoder or the HEIF
 * reader, chosen from the file's first bytes. frameCount(), fitsBounds() and frame() each call
 * open() first, which picks the back end once and leaves it in m_kind; frame() then hands over to
 * the matching helper. The Qt and APNG helpers read forward only and share m_next as their
 * position, while HEIF frames are fetched by index. Size checks go through sizeAllowed(), which
 * also fills m_error and m_storedSize, so a refused picture can be described afterwards. Nothing
 * here locks, so calls on one decoder must not overlap.
 */
#include "Quorvel/store/ImageDecoder.h"

#include "Quorvel/store/ApngDecoder.h"
#include "Quorvel/store/HeifReader.h"

#include <QFile>
#include <QImageReader>

namespace quorvel {

class QImageReaderHolder {
public:
    explicit QImageReaderHolder(const QString &path) : reader(path)
    {
        // The content picks the format, so a JPEG named .png still decodes.
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(true);
        reader.setAllocationLimit(ImageDecoder::allocationLimitMB);
    }
    QImageReader reader;
};

namespace {

// Returns the same shared image when the format already fits; otherwise converts, so callers get
// one pixel layout whichever Qt plugin read the file.
QImage premultiplied(const QImage &image)
{
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

ImageDecoder::ImageDecoder(QString path) : m_path(std::move(path))
{ }

// Defaulted here because the unique_ptr members need the complete back-end types to delete them,
// and the header only declares those types.
ImageDecoder::~ImageDecoder() = default;

// Runs once: every path leaves m_kind at something other than unknown. A size refusal is stored in
// m_openError as well, because frame() and fitsBounds() reset m_error from it on each call.
void ImageDecoder::open()
{
    if (m_kind != Kind::unknown)
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_kind = Kind::missing;
        return;
    }
    const QByteArray head = file.peek(64);
    // Qt reports a GIF's first frame size, but decodes onto the whole logical
    // screen; bound that screen here.
    if (head.startsWith("GIF8") && head.size() >= 10) {
        const auto *p = reinterpret_cast<const uchar *>(head.constData());
        // GIF stores both sides as two bytes, low byte first: 0x80 0x02 is 128 + 512 = 640.
        const QSize screen(p[6] | (p[7] << 8), p[8] | (p[9] << 8));
        if (!sizeAllowed(screen)) {
            m_kind = Kind::missing;
            m_openError = DecodeError::tooLarge;
            return;
        }
    }
    const bool png = head.startsWith("\x89PNG\r\n\x1a\n");
    const bool heif = !png && HeifReader::mayBeHeif(head);
    if (png || heif) {
        // These kinds are read into memory whole, so the file itself must fit the limit too: 512
        // << 20 is 536,870,912 bytes.
        if (file.size() > (qint64(allocationLimitMB) << 20)) {
            m_kind = Kind::missing;
            m_openError = DecodeError::tooLarge;
            return;
        }
        m_data = file.readAll();
    }
    if (png && ApngDecoder::isAnimatedPng(m_data)) {
        m_kind = Kind::apng;
        // A broken animation still shows its default image through Qt.
        ApngDecoder probe(m_data, maxSide, allocationLimitMB);
        if (probe.isTooLarge()) {
            m_kind = Kind::missing;
            m_openError = DecodeError::tooLarge;
            m_storedSize = probe.size();
        } else if (!probe.isValid()) {
            m_kind = Kind::qt;
        } else {
            m_storedSize = probe.size();
            m_count = probe.frameCount();
        }
    } else if (heif) {
        m_heif = std::make_unique<HeifReader>(m_data, maxSide);
        if (m_heif->isValid()) {
            m_kind = Kind::heif;
            m_count = m_heif->frameCount();
            m_storedSize = m_heif->frameSize(0);
        } else {
            // Not a HEIF file libheif reads after all: Qt's readers decide.
            m_heif.reset();
            m_kind = Kind::qt;
        }
    } else {
        m_kind = Kind::qt;
    }
    // Only apngFrame() reads m_data again, each time it restarts, so the bytes are dropped for the
    // other kinds.
    m_data = m_kind == Kind::apng ? m_data : QByteArray();
}

// The count is kept in m_count, where -1 means not counted yet. Qt gives 0 for formats without
// animation and may give -1 on error; a readable picture then counts as one frame.
int ImageDecoder::frameCount()
{
    open();
    if (m_count >= 0)
        return m_count;
    if (m_kind != Kind::qt)
        return m_count = 0;
    QImageReaderHolder counter(m_path);
    if (!counter.reader.canRead())
        return m_count = 0;
    m_storedSize = counter.reader.size();
    const int count = counter.reader.imageCount();
    return m_count = count > 0 ? count : 1;
}

bool ImageDecoder::fitsBounds()
{
    open();
    m_error = m_openError;
    if (m_error == DecodeError::tooLarge)
        return false;
    switch (m_kind) {
    case Kind::qt: {
        QImageReaderHolder header(m_path);
        return sizeAllowed(header.reader.size());
    }
    case Kind::heif:
        // One frame over the bounds refuses the whole file.
        for (int i = 0; i < m_heif->frameCount(); ++i) {
            if (!sizeAllowed(m_heif->frameSize(i)))
                return false;
        }
        return true;
    case Kind::apng: // bounded when it was opened
    case Kind::unknown:
    case Kind::missing:
        return true;
    }
    return true;
}

bool ImageDecoder::sizeAllowed(QSize size)
{
    // A header without a size passes here; qtFrame() checks the decoded image again for that case.
    if (!size.isValid())
        return true;
    // Both sides can be within maxSide and still hold too many pixels: 16384 x 8192 is exactly
    // maxPixels (134,217,728) and passes, 16384 x 16384 is twice that and does not.
    if (size.width() > maxSide || size.height() > maxSide || qint64(size.width()) * size.height() > maxPixels) {
        m_storedSize = size;
        m_error = DecodeError::tooLarge;
        return false;
    }
    return true;
}

std::optional<DecodedFrame> ImageDecoder::frame(int index)
{
    open();
    m_error = m_openError;
    std::optional<DecodedFrame> result;
    switch (m_kind) {
    case Kind::qt:
        result = qtFrame(index);
        break;
    case Kind::apng:
        result = apngFrame(index);
        break;
    case Kind::heif:
        result = heifFrame(index);
        break;
    case Kind::unknown:
    case Kind::missing:
        if (m_error == DecodeError::none)
            m_error = DecodeError::unreadable;
        return std::nullopt;
    }
    // A helper that hit a size bound has already set tooLarge; any other empty result becomes
    // unreadable.
    if (!result && m_error == DecodeError::none)
        m_error = DecodeError::unreadable;
    return result;
}

std::optional<DecodedFrame> ImageDecoder::qtFrame(int index)
{
    // After frame 3, m_next is 4: asking for 5 drops frame 4 and goes on, asking for 3 again
    // builds a new reader from the top.
    if (!m_qt || index < m_next) {
        m_qt = std::make_unique<QImageReaderHolder>(m_path);
        m_next = 0;
        if (!m_qt->reader.canRead())
            return std::nullopt;
        if (!sizeAllowed(m_qt->reader.size()))
            return std::nullopt;
    }
    QImageReader &reader = m_qt->reader;
    // Animated formats compose each frame on the ones before, so earlier
    // frames are read and dropped.
    while (m_next < index) {
        QImage skipped;
        // Counted before the read, so a failed read also moves on and a repeated request for that
        // index starts afresh.
        ++m_next;
        if (!reader.read(&skipped))
            return std::nullopt;
    }
    QImage image;
    ++m_next;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    if (!sizeAllowed(image.size()))
        return std::nullopt;
    DecodedFrame frame{premultiplied(image), std::nullopt};
    // Qt gives milliseconds, so 40 becomes 0.04 seconds; still formats keep an absent delay.
    if (reader.supportsAnimation())
        frame.delay = reader.nextImageDelay() / 1000.0;
    return frame;
}

std::optional<DecodedFrame> ImageDecoder::apngFrame(int index)
{
    if (!m_apng || index < m_next) {
        m_apng = std::make_unique<ApngDecoder>(m_data, maxSide, allocationLimitMB);
        m_next = 0;
    }
    if (!sizeAllowed(m_apng->size()))
        return std::nullopt;
    DecodedFrame frame;
    double delay = 0;
    // Each pass overwrites image and delay, so after the loop they belong to the requested index.
    while (m_next <= index) {
        ++m_next;
        if (!m_apng->readNext(frame.image, delay))
            return std::nullopt;
    }
    frame.delay = delay;
    return frame;
}

std::optional<DecodedFrame> ImageDecoder::heifFrame(int index)
{
    if (!m_heif || !m_heif->isValid() || index < 0 || index >= m_heif->frameCount())
        return std::nullopt;
    if (!sizeAllowed(m_heif->frameSize(index)))
        return std::nullopt;
    QImage image = m_heif->decode(index);
    if (image.isNull())
        return std::nullopt;
    return DecodedFrame{std::move(image), std::nullopt};
}

} // namespace quorvel
