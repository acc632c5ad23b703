/*
 * Builds picture files byte by byte, or through Qt and libheif where an ordinary encoder is
 * enough. The PNG side rests on one pair of operations: splitting a file into chunks, and writing
 * chunks with a fresh length and checksum. Animated PNGs are made by letting Qt encode each frame
 * and moving its compressed data into a new file. GIF, EXIF and HEIF parts are written or patched
 * directly, so that tests can hold details an encoder would not offer.
 */
#include "tests/store/TestPictures.h"

#include <QBuffer>
#include <QFile>

#include <libheif/heif.h>
#include <zlib.h>

#include <algorithm>

namespace testpictures {

namespace {

// GIF stores its numbers with the low byte first, PNG with the high byte first, hence the two
// writers.
void u16le(QByteArray &out, int v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void u32be(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// The caller makes sure that four bytes are left at this position.
quint32 readU32(const QByteArray &data, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The length counts the data alone, while the checksum covers type and data. For an empty IEND the
// length is 0 and the checksum runs over the four letters.
void chunk(QByteArray &out, const char *type, const QByteArray &data)
{
    u32be(out, quint32(data.size()));
    QByteArray body(type, 4);
    body += data;
    out += body;
    u32be(out, quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
}

struct PngParts {
    QByteArray ihdr;
    QByteArray idat;
};

// Every image is brought to the same pixel format first, because an animated PNG has a single IHDR
// that must describe the data of all its frames.
PngParts pngParts(const QImage &image)
{
    const QByteArray png = encoded(image.convertToFormat(QImage::Format_ARGB32), "PNG");
    PngParts parts;
    // Skips the 8-byte signature. A chunk takes 12 bytes besides its data: length, type and
    // checksum.
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = readU32(png, at);
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray data = png.mid(at + 8, length);
        if (type == "IHDR")
            parts.ihdr = data;
        else if (type == "IDAT")
            parts.idat += data;
        at += 12 + length;
    }
    return parts;
}

} // namespace

QRgb gifColour(int index)
{
    static const QRgb colours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    return colours[index & 3];
}

// Both lists are read with the same index, so delays needs an entry for each colour. A delay of 10
// stands for a tenth of a second.
QByteArray gif(QSize size, const std::vector<int> &colours, const std::vector<std::optional<int>> &delays)
{
    QByteArray out("GIF89a");
    u16le(out, size.width());
    u16le(out, size.height());
    // The flags announce a global palette of 2^(1+1) = 4 entries, which the loop below has to
    // supply exactly.
    out.append(char(0xF1)).append(char(0)).append(char(0));
    for (int i = 0; i < 4; ++i) {
        const QRgb c = gifColour(i);
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    // The length is given because the block holds zero bytes, which would end a C string early.
    // The loop count of 0 means repeat forever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (size_t f = 0; f < colours.size(); ++f) {
        // Without a delay the whole graphic control block is left out, which differs from a block
        // with a delay of 0.
        if (delays[f]) {
            out.append("\x21\xF9\x04\x00", 4);
            u16le(out, *delays[f]);
            out.append(char(0)).append(char(0));
        }
        out.append(char(0x2C));
        u16le(out, 0);
        u16le(out, 0);
        u16le(out, size.width());
        u16le(out, size.height());
        out.append(char(0));
        out.append(char(2)); // minimum code size
        // A clear code before every pixel keeps the code width at 3 bits.
        QByteArray bits;
        quint32 acc = 0;
        int nbits = 0;
        // Packs 3-bit codes with the lowest bits first: 0 to 3 are colours, 4 clears, 5 ends. A
        // single pixel of colour 1 sends 4, 1, 5, which add up to 4 + 8 + 320 = 0x14C. The byte 4C
        // goes out at once, and the last bit follows as 01 in the flush below.
        auto put = [&](int code) {
            acc |= quint32(code) << nbits;
            nbits += 3;
            while (nbits >= 8) {
                bits.append(char(acc & 0xff));
                acc >>= 8;
                nbits -= 8;
            }
        };
        for (int p = 0; p < size.width() * size.height(); ++p) {
            put(4);
            put(colours[f] & 3);
        }
        put(5);
        if (nbits > 0)
            bits.append(char(acc & 0xff));
        // Image data travels in blocks of at most 255 bytes, each led by its size, with a zero
        // size as the end. 300 bytes become blocks of 255 and 45.
        for (qsizetype at = 0; at < bits.size(); at += 255) {
            const QByteArray block = bits.mid(at, 255);
            out.append(char(block.size()));
            out += block;
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

// Without a default image there must be at least one frame, since the first one then supplies the
// header and the IDAT data.
QByteArray apng(QSize canvas, const std::vector<ApngFrame> &frames, const QImage &defaultImage)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    const bool separateDefault = !defaultImage.isNull();
    const PngParts first = pngParts(separateDefault ? defaultImage : frames.front().image);
    QByteArray ihdr = first.ihdr;
    // Drops the width and height of the encoded image, so that the canvas size takes their place.
    // The five bytes after them, such as bit depth and colour type, are kept.
    ihdr.replace(0, 8, QByteArray());
    QByteArray sized;
    u32be(sized, quint32(canvas.width()));
    u32be(sized, quint32(canvas.height()));
    chunk(out, "IHDR", sized + ihdr);
    QByteArray actl;
    // A separate default image is not counted here.
    u32be(actl, quint32(frames.size()));
    u32be(actl, 0);
    chunk(out, "acTL", actl);

    // One counter runs through fcTL and fdAT chunks together. Two frames without a default image
    // give fcTL 0, IDAT, fcTL 1, fdAT 2.
    quint32 sequence = 0;
    auto fctl = [&](const ApngFrame &f) {
        QByteArray d;
        u32be(d, sequence++);
        u32be(d, quint32(f.image.width()));
        u32be(d, quint32(f.image.height()));
        u32be(d, quint32(f.x));
        u32be(d, quint32(f.y));
        d.append(char(f.delayNum >> 8)).append(char(f.delayNum & 0xff));
        d.append(char(f.delayDen >> 8)).append(char(f.delayDen & 0xff));
        d.append(char(f.dispose)).append(char(f.blend));
        chunk(out, "fcTL", d);
    };
    size_t next = 0;
    // An IDAT with no fcTL before it stays outside the animation. With one before it, the same
    // data serves as the first frame.
    if (separateDefault) {
        chunk(out, "IDAT", first.idat);
    } else {
        fctl(frames.front());
        chunk(out, "IDAT", first.idat);
        next = 1;
    }
    for (; next < frames.size(); ++next) {
        fctl(frames[next]);
        QByteArray d;
        u32be(d, sequence++);
        chunk(out, "fdAT", d + pngParts(frames[next].image).idat);
    }
    chunk(out, "IEND", QByteArray());
    return out;
}

QByteArray jpegWithOrientation(const QImage &image, int orientation)
{
    const QByteArray jpeg = encoded(image, "JPEG");
    QByteArray exif("Exif\0\0", 6);
    // Big-endian TIFF header: the first directory starts 8 bytes in, directly behind this header.
    exif += QByteArray("MM\0*\0\0\0\x08", 8);
    exif += QByteArray("\0\x01", 2); // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // orientation, short, 1
    // A short value sits at the front of its four-byte field, so two bytes of padding follow.
    exif.append(char(0)).append(char(orientation)).append(2, char(0));
    exif += QByteArray(4, char(0)); // no next directory
    QByteArray app1("\xFF\xE1", 2);
    // The segment length includes its own two bytes but not the marker. The EXIF part has 32
    // bytes, so 34 is written.
    app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff));
    app1 += exif;
    // The segment goes directly behind the two-byte start marker of the JPEG.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

QByteArray heic(const QImage &picture)
{
    heif_init(nullptr);
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    QByteArray bytes;
    // The chain stops at the first step that fails. The result then stays empty, and the cleanup
    // below releases just what was created.
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
            == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code == heif_error_Ok) {
        heif_encoder_set_lossy_quality(encoder, 95);
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // Copied row by row because libheif may pad its rows beyond width times 3 bytes.
        for (int y = 0; y < rgb.height(); ++y)
            memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok) {
            heif_writer writer{};
            writer.writer_api_version = 1;
            // libheif calls this with the pointer handed to heif_context_write, here the address
            // of bytes, perhaps several times.
            writer.write = [](heif_context *, const void *data, size_t size, void *target) {
                static_cast<QByteArray *>(target)->append(static_cast<const char *>(data), qsizetype(size));
                return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
            };
            heif_context_write(context, &writer, &bytes);
        }
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return bytes;
}

// Checksums are not verified or kept. If the last chunk claims more data than there is, it gets
// what is left and the loop ends.
std::vector<PngChunk> pngChunks(const QByteArray &png)
{
    std::vector<PngChunk> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = readU32(png, at);
        chunks.push_back({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

QByteArray pngFromChunks(const std::vector<PngChunk> &chunks)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    for (const PngChunk &c : chunks)
        chunk(out, c.type.constData(), c.data);
    return out;
}

QByteArray withBrands(QByteArray heif, const char *majorBrand, bool compatibleHeic)
{
    // The file-type box: size, "ftyp", major brand, minor version, compatible brands.
    if (heif.size() < 16 || heif.mid(4, 4) != "ftyp")
        return {};
    const auto *p = reinterpret_cast<const uchar *>(heif.constData());
    const qsizetype boxSize = qsizetype(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    heif.replace(8, 4, QByteArray(majorBrand, 4));
    // The list of compatible brands starts at 16, after size, type, major brand and minor version.
    // The replacement has four letters as well, so neither the box size nor any later offset
    // changes.
    for (qsizetype at = 16; !compatibleHeic && at + 4 <= std::min(boxSize, heif.size()); at += 4) {
        if (heif.mid(at, 4) == "heic")
            heif.replace(at, 4, "miaf");
    }
    return heif;
}

// Lets a test claim 60000 x 60000 pixels, which would need about 14 GB at four bytes each, without
// ever holding such a picture.
QByteArray pngHeaderOnly(QSize size)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    u32be(ihdr, quint32(size.width()));
    u32be(ihdr, quint32(size.height()));
    ihdr.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    chunk(out, "IEND", QByteArray());
    return out;
}

QImage solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Full JPEG quality keeps colours close enough for pixel checks; -1 leaves other formats at
    // their default. The comparison goes through QByteArray so that it looks at the text, not at
    // the pointer.
    image.save(&buffer, format, format == QByteArray("JPEG") ? 100 : -1);
    return bytes;
}

// True only if the file took the full number of bytes.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace testpictures
