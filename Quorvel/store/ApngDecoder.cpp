/*
 * Reads an animated PNG in two stages. The constructor walks the chunks once and records where
 * each frame's data lies, without decompressing anything; one broken rule discards all frames.
 * readNext() then rebuilds one frame at a time as a small still PNG in memory, lets Qt decode it
 * and paints it onto a canvas kept between calls. Because a frame is drawn over what earlier ones
 * left, reading goes forward only, and starting again takes a new decoder.
 */
#include "Quorvel/store/ApngDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <zlib.h>

#include <algorithm>

namespace quorvel {

namespace {

const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

// PNG numbers are big-endian. There is no bounds check here: the caller must know that four bytes
// exist at this offset.
quint32 readU32(const QByteArray &data, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint16 readU16(const QByteArray &data, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
    return quint16((p[0] << 8) | p[1]);
}

void appendU32(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// The checksum covers the type and the data but not the length field, so crcStart is taken after
// the length is written.
void appendChunk(QByteArray &out, const char *type, const char *data, qsizetype length)
{
    appendU32(out, quint32(length));
    const qsizetype crcStart = out.size();
    out.append(type, 4);
    out.append(data, length);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(out.constData() + crcStart), uInt(length + 4));
    appendU32(out, quint32(crc));
}

// Walks the chunks; stops (returning false) at the first chunk that does not
// fit inside the data.
template<typename Visit> bool forEachChunk(const QByteArray &data, Visit visit)
{
    if (!data.startsWith(pngSignature))
        return false;
    qsizetype at = pngSignature.size();
    // A chunk takes 12 bytes besides its data: length, type and checksum, four each. A shorter
    // tail is ignored.
    while (at + 12 <= data.size()) {
        const quint32 length = readU32(data, at);
        // Subtracting from the size avoids an overflowing sum, and the loop condition keeps the
        // result from going negative. With 33 bytes and a chunk at 8, up to 13 bytes of data fit.
        if (length > 0x7fffffffu || qsizetype(length) > data.size() - at - 12)
            return false;
        const QByteArray type = data.mid(at + 4, 4);
        // A visitor that stops early still yields true, so it must report its own failure
        // separately, as parse() does with ok.
        if (!visit(type, at + 8, length))
            return true;
        at += 12 + qsizetype(length);
    }
    return true;
}

} // namespace

bool ApngDecoder::isAnimatedPng(const QByteArray &data)
{
    bool animated = false;
    forEachChunk(data, [&](const QByteArray &type, qsizetype, quint32) {
        if (type == "acTL")
            animated = true;
        return !(animated || type == "IDAT" || type == "IEND");
    });
    return animated;
}

ApngDecoder::ApngDecoder(QByteArray data, int maxSide, int allocationLimitMB)
    : m_data(std::move(data)), m_allocationLimitMB(allocationLimitMB)
{
    m_valid = parse(maxSide);
    // parse() may fail with some frames already stored. The size and the too-large mark are kept,
    // so the caller can tell that case apart.
    if (!m_valid)
        m_frames.clear();
}

bool ApngDecoder::parse(int maxSide)
{
    // The animation rules: one acTL, before the image data, whose frame count
    // matches the fcTL chunks; every frame one fcTL and then its data; fcTL
    // and fdAT numbered 0, 1, 2, … in file order; fdAT only after the image
    // data. A file that breaks them shows its default image instead.
    bool haveIhdr = false, haveActl = false, seenIdat = false, seenFdat = false, ok = true;
    int actlCount = 0;
    quint32 declaredFrames = 0;
    quint32 nextSequence = 0;
    // Counts fcTL and fdAT together: fcTL 0, IDAT, fcTL 1, fdAT 2. Callers test the chunk length
    // first, so the four bytes read here exist.
    const auto inSequence = [&](qsizetype offset) { return readU32(m_data, offset) == nextSequence++; };
    Frame *current = nullptr;
    const bool walked = forEachChunk(m_data, [&](const QByteArray &type, qsizetype offset, quint32 length) {
        const Chunk chunk{type, offset, length};
        if (type == "IHDR") {
            if (haveIhdr || length != 13)
                return ok = false;
            haveIhdr = true;
            m_ihdr = chunk;
            const quint32 w = readU32(m_data, offset), h = readU32(m_data, offset + 4);
            if (w == 0 || h == 0)
                return ok = false;
            if (w > quint32(maxSide) || h > quint32(maxSide)) {
                m_tooLarge = true;
                // The limit keeps a width or height beyond the int range from turning negative in
                // QSize.
                m_size = QSize(int(std::min(w, 0x7fffffffu)), int(std::min(h, 0x7fffffffu)));
                return ok = false;
            }
            m_size = QSize(int(w), int(h));
        } else if (type == "acTL") {
            if (++actlCount > 1 || seenIdat || length != 8)
                return ok = false;
            declaredFrames = readU32(m_data, offset);
            haveActl = declaredFrames > 0;
        } else if (type == "fcTL") {
            if (length != 26 || !haveIhdr || !inSequence(offset))
                return ok = false;
            // A frame's control chunk comes once, followed by its data.
            if (current && current->data.empty())
                return ok = false;
            Frame frame;
            frame.width = readU32(m_data, offset + 4);
            frame.height = readU32(m_data, offset + 8);
            frame.x = readU32(m_data, offset + 12);
            frame.y = readU32(m_data, offset + 16);
            frame.delayNum = readU16(m_data, offset + 20);
            frame.delayDen = readU16(m_data, offset + 22);
            frame.dispose = quint8(m_data[offset + 24]);
            frame.blend = quint8(m_data[offset + 25]);
            // A control chunk before the image data makes the default image the first frame;
            // otherwise that image stays out of the animation.
            frame.fromIdat = !seenIdat;
            // Added in 64 bits, because x = 0xffffffff with a width of 2 would wrap to 1 in 32
            // bits and pass the test below.
            const quint64 right = quint64(frame.x) + frame.width, bottom = quint64(frame.y) + frame.height;
            if (frame.width == 0 || frame.height == 0 || right > quint64(m_size.width())
                || bottom > quint64(m_size.height()) || frame.dispose > 2 || frame.blend > 1)
                return ok = false;
            // The default image, when it is the first frame, covers the canvas.
            if (frame.fromIdat
                && (frame.x != 0 || frame.y != 0 || right != quint64(m_size.width())
                    || bottom != quint64(m_size.height())))
                return ok = false;
            m_frames.push_back(frame);
            // Taken anew after each push_back, which may move the frames and leave the old pointer
            // dangling.
            current = &m_frames.back();
        } else if (type == "IDAT") {
            if (seenFdat)
                return ok = false;
            seenIdat = true;
            if (current && current->fromIdat)
                current->data.push_back(chunk);
        } else if (type == "fdAT") {
            if (length < 4 || !seenIdat || !inSequence(offset))
                return ok = false;
            // Frame data without a control chunk of its own.
            if (!current || current->fromIdat)
                return ok = false;
            seenFdat = true;
            // Leaves out the four-byte sequence number, so the rest can be written as ordinary
            // IDAT data.
            current->data.push_back(Chunk{type, offset + 4, length - 4});
        } else if (type == "IEND") {
            return false;
        } else if (!seenIdat
                   && (type == "PLTE" || type == "tRNS" || type == "gAMA" || type == "cHRM" || type == "sRGB"
                       || type == "iCCP" || type == "sBIT")) {
            // Kept in file order and repeated in each rebuilt frame, which needs the palette and
            // colour information to decode alike.
            m_shared.push_back(chunk);
        }
        return true;
    });
    if (!walked || !ok || !haveIhdr || !haveActl || m_frames.size() != declaredFrames)
        return false;
    // Catches a last frame without data; the check at fcTL sees just the frame before it.
    return std::none_of(m_frames.begin(), m_frames.end(), [](const Frame &f) { return f.data.empty(); });
}

QImage ApngDecoder::decodeFrameImage(const Frame &frame) const
{
    QByteArray png = pngSignature;
    // Bit depth, colour type and the other trailing fields stay as in the file; the loop replaces
    // the first eight bytes with the frame's own size. A width of 300 becomes 0, 0, 1, 44.
    QByteArray ihdr = m_data.mid(m_ihdr.offset, 13);
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = char(frame.width >> (24 - 8 * i));
        ihdr[4 + i] = char(frame.height >> (24 - 8 * i));
    }
    appendChunk(png, "IHDR", ihdr.constData(), ihdr.size());
    for (const Chunk &c : m_shared)
        appendChunk(png, c.type.constData(), m_data.constData() + c.offset, c.length);
    for (const Chunk &c : frame.data)
        appendChunk(png, "IDAT", m_data.constData() + c.offset, c.length);
    appendChunk(png, "IEND", nullptr, 0);

    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAllocationLimit(m_allocationLimitMB);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool ApngDecoder::readNext(QImage &frameOut, double &delaySeconds)
{
    if (!m_valid || m_next >= frameCount())
        return false;
    if (m_canvas.isNull()) {
        m_canvas = QImage(m_size, QImage::Format_ARGB32_Premultiplied);
        if (m_canvas.isNull())
            return false;
        m_canvas.fill(Qt::transparent);
    }

    // The previous frame's dispose operation runs before this frame is drawn.
    if (m_pendingDispose == 1) {
        QPainter p(&m_canvas);
        // Source mode overwrites the pixels; with normal blending, a transparent fill would change
        // nothing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(m_pendingRect, Qt::transparent);
    } else if (m_pendingDispose == 2 && !m_saved.isNull()) {
        QPainter p(&m_canvas);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(m_pendingRect.topLeft(), m_saved);
    }

    const Frame &frame = m_frames[size_t(m_next)];
    const QImage image = decodeFrameImage(frame);
    if (image.isNull() || image.width() != int(frame.width) || image.height() != int(frame.height)) {
        // Moves to the end, so later calls return false too instead of drawing on an incomplete
        // canvas.
        m_next = frameCount();
        return false;
    }
    const QRect rect(int(frame.x), int(frame.y), int(frame.width), int(frame.height));
    int dispose = frame.dispose;
    if (dispose == 2 && m_next == 0)
        dispose = 1; // nothing to go back to before the first frame
    // Must be saved before the frame is painted. The frame's rectangle is enough, since nothing
    // outside it changes.
    m_saved = dispose == 2 ? m_canvas.copy(rect) : QImage();
    {
        QPainter p(&m_canvas);
        // Blend 0 replaces the area, transparent pixels included; blend 1 lets the canvas show
        // through them.
        p.setCompositionMode(frame.blend == 0 ? QPainter::CompositionMode_Source
                                              : QPainter::CompositionMode_SourceOver);
        p.drawImage(rect.topLeft(), image);
    }
    // Disposal waits for the next call, because the picture returned now must still show this
    // frame.
    m_pendingDispose = dispose;
    m_pendingRect = rect;

    // A deep copy, so painting the next frame does not alter a picture already handed out.
    frameOut = m_canvas.copy();
    // A denominator of zero counts as hundredths: 5 over 0 gives 0.05 seconds. A numerator of zero
    // is passed on as a delay of 0.
    const double den = frame.delayDen == 0 ? 100.0 : double(frame.delayDen);
    delaySeconds = double(frame.delayNum) / den;
    ++m_next;
    return true;
}

} // namespace quorvel
