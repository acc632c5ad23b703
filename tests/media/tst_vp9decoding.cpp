/*
 * Tests VP9 support from single header bits up to whole WebM clips. The lower tests feed
 * hand-built bytes to the bit reader, header parser, configuration record writer and alpha merge;
 * the upper ones parse fixture files, pass each frame's colour and alpha byte ranges to decoders,
 * and check pixels, sizes, times and error texts. Expected results are mostly compared as short
 * strings, so a failure prints the whole picture or header instead of one number. Decoders keep
 * state between frames, so the clips are decoded from the first frame onwards and in stream order.
 * No test relies on another: each builds its own readers, decoders and images.
 */
#include "Quorvel/media/AlphaMerge.h"
#include "Quorvel/media/MediaFile.h"
#include "Quorvel/media/VP9BitReader.h"
#include "Quorvel/media/VP9Decoder.h"
#include "Quorvel/media/VP9FrameHeader.h"
#include "Quorvel/media/WebMFrameReader.h"
#include "Quorvel/media/WebMParser.h"
#include "Quorvel/model/ImportError.h"
#include "tests/media/EbmlWriter.h"
#include "tests/media/MediaTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
namespace ebml = quorvel::test::ebml;
using quorvel::test::bytesOf;
using quorvel::test::fixture;
using quorvel::test::fixturePath;

namespace {

// Bytes of one pixel in memory order: "b g r a".
QString pixel(const QImage &image, int x, int y)
{
    // Four bytes per pixel are assumed, so this works for the 32-bit formats but not for the grey
    // planes made further down. On a little-endian machine the word 0xFF3366CC lies in memory as
    // 204 102 51 255.
    const uchar *p = image.constScanLine(y) + x * 4;
    return QStringLiteral("%1 %2 %3 %4").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]);
}

// Compares each of the four bytes separately, alpha included, because lossy coding and the YUV
// conversion shift values by a few levels. A mismatch logs the real pixel, since the QVERIFY
// around the call would report just a false condition.
bool near(const QImage &image, int x, int y, std::array<int, 4> expected, int tolerance)
{
    const uchar *p = image.constScanLine(y) + x * 4;
    for (int i = 0; i < 4; ++i) {
        if (std::abs(int(p[i]) - expected[size_t(i)]) > tolerance) {
            qWarning("pixel %d,%d is %s", x, y, qPrintable(pixel(image, x, y)));
            return false;
        }
    }
    return true;
}

// Writes VP9 header bits most significant first.
class BitWriter {
public:
    // Appends the low count bits of value, highest first, and returns the writer so that fields
    // can be chained in header order. The first put(2, 2) on an empty writer gives the bits 1 0,
    // which leaves the byte 0x80.
    BitWriter &put(std::uint64_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            // m_bit is the position of the next bit within the last byte. At 0 that byte is full
            // or does not exist yet, so a zero byte is added; zero bits then need no write and an
            // unfinished last byte is padded with zeros.
            if (m_bit == 0)
                m_bytes.append('\0');
            if ((value >> i) & 1)
                m_bytes[m_bytes.size() - 1] = char(std::uint8_t(m_bytes.back()) | (0x80 >> m_bit));
            m_bit = (m_bit + 1) % 8;
        }
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_bit = 0;
};

// A profile-0 key frame header stating a picture size, padded with zeros.
QByteArray keyFrameOfSize(int width, int height)
{
    BitWriter writer;
    // Frame marker 2, profile 0, no repeat of an existing frame, key frame, shown, not error
    // resilient. Together the bits are 1000 0010, the 0x82 that also begins the hand-written
    // headers in keyFrameHeader_data.
    writer.put(2, 2).put(0, 2).put(0, 1).put(0, 1).put(1, 1).put(0, 1);
    // The key frame sync code, then colour space 0 and limited range. Profile 0 states neither bit
    // depth nor subsampling, so the size follows directly.
    writer.put(0x498342, 24).put(0, 3).put(0, 1);
    // Sizes are stored minus one in 16 bits, so width and height must lie between 1 and 65536. The
    // fields add up to 68 bits, which makes 9 bytes before the padding.
    writer.put(std::uint64_t(width - 1), 16).put(std::uint64_t(height - 1), 16);
    return writer.bytes() + QByteArray(64, '\0');
}

// Folds a header into one line such as "p0 8-bit cs2 limited 1/1", the last pair being horizontal
// and vertical subsampling. A header that was not accepted becomes "none", so good and bad input
// can share one expected column.
QString headerSummary(const std::optional<VP9FrameHeader> &header)
{
    if (!header)
        return QStringLiteral("none");
    return QStringLiteral("p%1 %2-bit cs%3 %4 %5/%6")
        .arg(header->profile)
        .arg(header->bitDepth)
        .arg(header->colorSpace)
        .arg(header->fullRange ? "full" : "limited")
        .arg(header->subsamplingX)
        .arg(header->subsamplingY);
}

// Runs the action and returns the text of the ImportError it throws. Finishing normally gives "no
// error", which matches no expected message, so a missing exception fails the comparison. Other
// exception types are not caught here and end the test.
QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ImportError &error) {
        return error.message();
    }
    return QStringLiteral("no error");
}

// The value is stored as the raw pixel word without conversion, so for a premultiplied format it
// has to be premultiplied already.
QImage filled(int width, int height, QImage::Format format, QRgb value)
{
    QImage image(width, height, format);
    image.fill(value);
    return image;
}

// Builds a grey image from values listed row by row; the list needs at least width × height
// entries.
QImage plane(int width, int height, const QList<int> &values)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar(values.at(y * width + x));
    // Rows are addressed through scanLine because QImage pads each one to a multiple of four
    // bytes. With the three-column plane in merge_data, the second row starts at byte 4, not byte
    // 3.
    return image;
}

// The alpha bytes of every pixel, row by row.
QString alphas(const QImage &image)
{
    // Gives text such as "0 64 128 255 / 1 2 3 4" for a 4 × 2 image. Byte 3 of each pixel is its
    // alpha, so the image must be in a 32-bit format.
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QStringList row;
        for (int x = 0; x < image.width(); ++x)
            row << QString::number(image.constScanLine(y)[x * 4 + 3]);
        rows << row.join(' ');
    }
    return rows.join(" / ");
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot named like a test with
// _data added fills that test's table, and the test then runs once per row; renaming one of the
// pair breaks the link.
class TestVP9Decoding : public QObject {
    Q_OBJECT

private slots:
    void bitReader();
    void keyFrameHeader_data();
    void keyFrameHeader();
    void codecConfiguration_data();
    void codecConfiguration();
    void fixtureHeaders();
    void decoderRefusesSizes_data();
    void decoderRefusesSizes();
    void decodesFixtureFrames();
    void framesLargerThanDeclared();
    void badFramesFailWithoutCrash_data();
    void badFramesFailWithoutCrash();
    void merge_data();
    void merge();
    void mergeIntoStraightOutput();
    void mergeClearsWhatColourDoesNotCover();
    void readerMessages_data();
    void readerMessages();
    void alphaPixels();
    void opaqueFramesAndTimes();
    void otherLayouts_data();
    void otherLayouts();
    void tenBitSamplesAreRounded();
    void undecodableFramesAreDropped();
    void switchedSizeIsCroppedToTheTrack();
    void heldPicturesMatchTheWrittenFrames_data();
    void heldPicturesMatchTheWrittenFrames();
    void fileReading();
};

void TestVP9Decoding::bitReader()
{
    const std::uint8_t byte = 0xB7;
    VP9BitReader reader({&byte, 1});
    // Reading no bits returns 0 and leaves the position where it was.
    QCOMPARE(reader.readBits(0), 0u);
    QCOMPARE(reader.position(), 0);
    // 0xB7 is 1011 0111, so the first six bits, 101101, are 45.
    QCOMPARE(reader.readBits(6), 45u);
    QVERIFY(!reader.failed());
    // Two bits, 11, are left when four are asked for. The result is 3, so the missing bits are not
    // shifted in as zeros, which would have given 12. The failure is kept in a flag instead of
    // being thrown.
    QCOMPARE(reader.readBits(4), 3u);
    QVERIFY(reader.failed());
    // Once the data has run out, reads return 0 and the position stays at 8, the end of the single
    // byte.
    QCOMPARE(reader.readBits(3), 0u);
    QCOMPARE(reader.position(), 8);
}

void TestVP9Decoding::keyFrameHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // 0x82 opens a shown key frame of profile 0, 49 83 42 is the sync code, and 0x40 is 010 0
    // followed by padding: colour space 2, limited range. The 8 bits and 1/1 subsampling follow
    // from the profile.
    QTest::newRow("profile 0, BT.709") << QByteArray::fromHex("8249834240") << "p0 8-bit cs2 limited 1/1";
    // 0x86 differs from 0x82 in the frame type bit and 0x88 in the next row in the show-existing
    // bit. Both are legal VP9 frames, but neither carries a key frame header to read.
    QTest::newRow("inter frame") << QByteArray::fromHex("8649834240") << "none";
    QTest::newRow("show existing frame") << QByteArray::fromHex("8849834240") << "none";
    QTest::newRow("wrong sync code") << QByteArray::fromHex("8249834340") << "none";
    QTest::newRow("wrong frame marker") << QByteArray::fromHex("4249834240") << "none";
    // The sync code is complete but there is no bit left for the colour space, so the result is
    // none rather than a header filled with zeros.
    QTest::newRow("cut before colour config") << QByteArray::fromHex("82498342") << "none";
    QTest::newRow("empty") << QByteArray() << "none";
    // The profile is written low bit first, so 0x92, or 10 0 1 0010, is profile 2. From profile 2
    // on, one bit selects 12 or 10 bits ahead of the colour space: 0xA0 is 1 010 0, and 0x20 in
    // the next row is 0 010 0.
    QTest::newRow("profile 2, 12-bit") << QByteArray::fromHex("92498342A0") << "p2 12-bit cs2 limited 1/1";
    QTest::newRow("profile 2, 10-bit") << QByteArray::fromHex("9249834220") << "p2 10-bit cs2 limited 1/1";
    // 0xA2 has the low profile bit set, giving profile 1, and 0xE0 starts with colour space 7,
    // RGB. RGB has no range or subsampling fields to read here; it is full range with no
    // subsampling.
    QTest::newRow("profile 1, RGB") << QByteArray::fromHex("A2498342E0") << "p1 8-bit cs7 full 0/0";
    // 0x58 is 010 1 1 0: colour space 2, full range, halved horizontally, not halved vertically.
    // Profile 1 is where subsampling is read from the stream.
    QTest::newRow("profile 1, 4:2:2 full range") << QByteArray::fromHex("A249834258") << "p1 8-bit cs2 full 1/0";
    // Profile 3 has a reserved bit after the profile, which shifts the rest.
    QTest::newRow("profile 3, 12-bit RGB") << BitWriter()
                                                  .put(2, 2)
                                                  .put(1, 1)
                                                  .put(1, 1)
                                                  .put(0, 1)
                                                  .put(0, 1)
                                                  .put(0, 1)
                                                  .put(1, 1)
                                                  .put(0, 1)
                                                  .put(0x498342, 24)
                                                  .put(1, 1)
                                                  .put(7, 3)
                                                  .bytes()
                                           << "p3 12-bit cs7 full 0/0";
}

void TestVP9Decoding::keyFrameHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(headerSummary(parseVP9KeyFrameHeader(bytesOf(bytes))), expected);
}

void TestVP9Decoding::codecConfiguration_data()
{
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<QByteArray>("expected");
    // In the 12 bytes, 01 is the version and three zero flag bytes follow. Then come profile 0,
    // level 0x29 = 41, and 0x82, which packs bit depth 8, subsampling code 1 and limited range.
    // The three colour codes and a two-byte zero length end the record.
    QTest::newRow("1080p BT.709") << 1920LL << 1080LL << 2 << 8 << QByteArray::fromHex("010000000029820101010000");
    QTest::newRow("720p is level 31") << 1280LL << 720LL << 2 << 8
                                      << QByteArray::fromHex("00000000001f820101010000").replace(0, 1, "\x01");
    QTest::newRow("2160p is level 51") << 3840LL << 2160LL << 2 << 8 << QByteArray::fromHex("010000000033820101010000");
    QTest::newRow("4320p is level 61") << 7680LL << 4320LL << 2 << 8 << QByteArray::fromHex("01000000003d820101010000");
    // Two fields move with the header here: the depth nibble makes 0x82 into 0xA2, and the colour
    // codes become 9, 14 and 9. The profile byte stays 0 because the test sets just colour space
    // and bit depth.
    QTest::newRow("BT.2020 10-bit") << 1920LL << 1080LL << 5 << 10 << QByteArray::fromHex("010000000029a2090e090000");
    // At 64 × 64 the level is still 0x1F = 31, the same as for 720p.
    QTest::newRow("RGB codes") << 64LL << 64LL << 7 << 8 << QByteArray::fromHex("01000000001f82010d000000");
    // The hex text holds 13 bytes, so it is cut to the 12 that the test compares.
    QTest::newRow("BT.601") << 64LL << 64LL << 1 << 8 << QByteArray::fromHex("01000000001f82060606000000").left(12);
    QTest::newRow("unknown colour space")
        << 64LL << 64LL << 0 << 8 << QByteArray::fromHex("01000000001f82020202000000").left(12);
    // The product of these two sides does not fit in 64 bits. The result has to stay at level 61,
    // not wrap round to a small area and a low level.
    QTest::newRow("overflowing size saturates") << qint64(INT64_MAX) << qint64(INT64_MAX) << 0 << 8
                                                << QByteArray::fromHex("01000000003d82020202000000").left(12);
}

void TestVP9Decoding::codecConfiguration()
{
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(int, colorSpace);
    QFETCH(int, bitDepth);
    QFETCH(QByteArray, expected);
    VP9FrameHeader header;
    header.colorSpace = colorSpace;
    header.bitDepth = bitDepth;
    const auto record = makeVPCodecConfiguration(width, height, header);
    // Twelve bytes are read straight from the record, so it must hold at least that many.
    // Comparing hex text makes the differing byte visible when a row fails.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(record.data()), 12).toHex(), expected.toHex());
}

void TestVP9Decoding::fixtureHeaders()
{
    const QByteArray data = fixture("alpha.webm");
    const auto movie = WebMParser::parse(bytesOf(data), "alpha.webm");
    const auto &first = movie.frames.front();
    // The parser gives each frame as offsets into the file's bytes, so the ranges are cut from the
    // same data that was parsed. Colour and alpha are two separate VP9 streams, and each begins
    // with a key frame of its own.
    QCOMPARE(headerSummary(parseVP9KeyFrameHeader(
                 bytesOf(data).subspan(size_t(first.colour.start), size_t(first.colour.size())))),
             QStringLiteral("p0 8-bit cs0 limited 1/1"));
    QCOMPARE(headerSummary(parseVP9KeyFrameHeader(
                 bytesOf(data).subspan(size_t(first.alpha->start), size_t(first.alpha->size())))),
             QStringLiteral("p0 8-bit cs0 limited 1/1"));
}

void TestVP9Decoding::decoderRefusesSizes_data()
{
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::newRow("zero width") << 0LL << 64LL;
    QTest::newRow("negative height") << 64LL << -1LL;
    // One more than 8192, the largest side in use here.
    QTest::newRow("beyond the side limit") << 8193LL << 64LL;
    // Narrowed to 32 bits, 1 << 32 would become 0 and INT64_MAX would become -1, so these rows
    // need the check to happen on the full 64-bit value.
    QTest::newRow("beyond 32 bits") << 64LL << qint64(1LL << 32);
    QTest::newRow("largest 64-bit") << qint64(INT64_MAX) << qint64(INT64_MAX);
}

void TestVP9Decoding::decoderRefusesSizes()
{
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    // The constructor itself must throw; nothing is decoded. The file name passed in is there for
    // the message.
    QCOMPARE(messageOf([&] { VP9Decoder(width, height, VP9Decoder::PixelFormat::bgra, "big.webm"); }),
             QStringLiteral("Couldn't read the video settings in “big.webm”."));
}

void TestVP9Decoding::decodesFixtureFrames()
{
    const QByteArray data = fixture("opaque.webm");
    const auto movie = WebMParser::parse(bytesOf(data), "opaque.webm");
    VP9Decoder decoder(movie.width, movie.height, VP9Decoder::PixelFormat::bgra, "opaque.webm");
    // A second decoder reads the same colour frames as a grey plane. It needs to be a separate
    // object because later frames refer to pictures decoded earlier, and each decoder holds its
    // own.
    VP9Decoder luma(movie.width, movie.height, VP9Decoder::PixelFormat::alphaPlane, "opaque.webm");
    int pictures = 0;
    for (const auto &frame : movie.frames) {
        const auto bytes = bytesOf(data).subspan(size_t(frame.colour.start), size_t(frame.colour.size()));
        const auto image = decoder.decode(bytes);
        const auto plane = luma.decode(bytes);
        // An empty result would mean no picture for this frame; this clip must give one for each
        // of its six frames in both output formats.
        QVERIFY(image && plane);
        QCOMPARE(image->size(), QSize(64, 64));
        QCOMPARE(image->format(), QImage::Format_ARGB32);
        QCOMPARE(plane->format(), QImage::Format_Grayscale8);
        QCOMPARE(plane->size(), QSize(64, 64));
        // VP9 itself carries no alpha, so the decoder has to fill in full opacity.
        QCOMPARE(image->pixel(10, 10) >> 24, 0xFFu);
        ++pictures;
    }
    QCOMPARE(pictures, 6);
}

// A stream that switches to a larger size mid-way keeps decoding at the
// frames' own size; the buffers grow with the pictures, not before.
void TestVP9Decoding::framesLargerThanDeclared()
{
    const QByteArray data = fixture("resized.webm");
    const auto movie = WebMParser::parse(bytesOf(data), "resized.webm");
    QCOMPARE(movie.frames.size(), size_t(6));
    VP9Decoder decoder(movie.width, movie.height, VP9Decoder::PixelFormat::bgra, "resized.webm");
    VP9Decoder alpha(movie.width, movie.height, VP9Decoder::PixelFormat::alphaPlane, "resized.webm");
    // Taken before the first frame, so that it reflects the declared track size alone.
    const std::size_t declaredLimit = decoder.frameBufferLimit();
    QStringList sizes;
    for (const auto &frame : movie.frames) {
        const auto image
            = decoder.decode(bytesOf(data).subspan(size_t(frame.colour.start), size_t(frame.colour.size())));
        const auto plane = alpha.decode(bytesOf(data).subspan(size_t(frame.alpha->start), size_t(frame.alpha->size())));
        QVERIFY(image && plane);
        QCOMPARE(plane->size(), image->size());
        sizes << QStringLiteral("%1x%2").arg(image->width()).arg(image->height());
    }
    // The track declares one size, yet each picture comes out at the size its own frame states.
    // Cropping to the track is left to the reader, as switchedSizeIsCroppedToTheTrack shows.
    QCOMPARE(sizes.join(' '), QStringLiteral("64x36 64x36 64x36 128x72 128x72 128x72"));
    QVERIFY(decoder.frameBufferLimit() > declaredLimit);
    // The limit must rise to let the 128 × 72 pictures in but stay under 4 MiB, so one modest
    // growth step does not open the way to huge buffers.
    QVERIFY(decoder.frameBufferLimit() < 4u << 20);
}

void TestVP9Decoding::badFramesFailWithoutCrash_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("expected");
    const QString failed = QStringLiteral("A video frame couldn't be decoded (error %1).");
    // Empty input has a text of its own without an error number.
    QTest::newRow("empty") << QByteArray() << QStringLiteral("Couldn't read a video frame.");
    // 0x5A begins with the bits 01, not the frame marker 10, so the data is not recognised as VP9.
    QTest::newRow("garbage") << QByteArray(40, '\x5A') << failed.arg(5); // VPX_CODEC_UNSUP_BITSTREAM
    // Error 2 is libvpx's VPX_CODEC_MEM_ERROR, the code expected wherever a frame states a size
    // that is too large.
    QTest::newRow("key frame of 65535 × 65535") << keyFrameOfSize(65535, 65535) << failed.arg(2);
    // This row and the next exceed the limit on one side and keep the other at 64. The area is
    // small, so a check on the pixel count alone would let them through.
    QTest::newRow("key frame wider than the side limit") << keyFrameOfSize(8193, 64) << failed.arg(2);
    QTest::newRow("key frame taller than the side limit") << keyFrameOfSize(64, 8193) << failed.arg(2);
    // Two frames in a superframe: the second states the huge size.
    const QByteArray small = keyFrameOfSize(64, 64).left(20);
    const QByteArray huge = keyFrameOfSize(60000, 60000).left(20);
    // The index at the end of a superframe starts and ends with the same marker byte. 0xC1 means
    // one byte per size and two frames, so the index is C1 14 14 C1, with 0x14 = 20 for each part.
    // Cutting to 20 bytes keeps the whole 9-byte header.
    QTest::newRow("superframe hiding a huge frame") << small + huge + QByteArray::fromHex("c1")
            + QByteArray(1, char(small.size())) + QByteArray(1, char(huge.size()))
            + QByteArray::fromHex("c1") << failed.arg(2);
    // A shown, error-resilient inter frame: 8 bits of refresh flags, then 12 bits naming three
    // references. The three zero bits refuse the size of each reference, so an explicit one
    // follows, 40001 × 10 after adding one. This size appears without any key frame header.
    QTest::newRow("inter frame with its own huge size") << BitWriter()
                                                               .put(2, 2)
                                                               .put(0, 2)
                                                               .put(0, 1)
                                                               .put(1, 1)
                                                               .put(1, 1)
                                                               .put(1, 1)
                                                               .put(0, 8)
                                                               .put(0, 12)
                                                               .put(0, 3)
                                                               .put(40000, 16)
                                                               .put(9, 16)
                                                               .bytes()
            + QByteArray(32, '\0') << failed.arg(2);
}

void TestVP9Decoding::badFramesFailWithoutCrash()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, expected);
    // A fresh decoder per row, so the bad frame is the first thing it sees.
    VP9Decoder decoder(64, 64, VP9Decoder::PixelFormat::bgra, "clip.webm");
    // Comfortably below what one 65535 × 65535 picture would take.
    QVERIFY(decoder.frameBufferLimit() < 4u << 20);
    QCOMPARE(messageOf([&] { decoder.decode(bytesOf(frame)); }), expected);
}

void TestVP9Decoding::merge_data()
{
    QTest::addColumn<QImage>("colour");
    QTest::addColumn<QImage>("alpha");
    QTest::addColumn<bool>("alphaGiven");
    QTest::addColumn<QString>("expectedAlphas");
    QTest::addColumn<QString>("firstPixel");

    const QImage white = filled(4, 2, QImage::Format_ARGB32, 0xFFFFFFFF);
    // White makes premultiplying easy to read: each colour byte ends up equal to the alpha.
    QTest::newRow("same size") << white << plane(4, 2, {0, 64, 128, 255, 1, 2, 3, 4}) << true
                               << "0 64 128 255 / 1 2 3 4"
                               << "0 0 0 0";
    // The plane is stretched by picking the nearest earlier sample, column x × 2 / 4 rounded down,
    // so columns 0 to 3 read samples 0 0 1 1. No blending takes place.
    QTest::newRow("half size") << white << plane(2, 1, {10, 20}) << true << "10 10 20 20 / 10 10 20 20"
                               << "10 10 10 10";
    // x × 3 / 4 rounded down gives columns 0 0 1 2, so the first sample is the one repeated.
    QTest::newRow("three columns for four") << white << plane(3, 2, {1, 2, 3, 4, 5, 6}) << true << "1 1 2 3 / 4 4 5 6"
                                            << "1 1 1 1";
    // A larger plane is thinned by the same rule: x × 8 / 4 reads columns 0 2 4 6, and y × 4 / 2
    // reads rows 0 and 2, hence 16 18 20 22 in the second row.
    QTest::newRow("larger plane") << white
                                  << plane(8, 4, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                  16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31})
                                  << true << "0 2 4 6 / 16 18 20 22"
                                  << "0 0 0 0";
    // The colour picture has alpha 0 here, and the result is still opaque: alpha stored in the
    // colour input is ignored.
    QTest::newRow("no alpha") << filled(4, 2, QImage::Format_ARGB32, 0x00336699) << QImage() << false
                              << "255 255 255 255 / 255 255 255 255"
                              << "153 102 51 255";
    // A null image passed by pointer must act like no pointer at all. The next rows' plane without
    // rows is treated the same, as there is no sample to pick and scaling would have nothing to
    // read.
    QTest::newRow("alpha missing for this frame")
        << filled(4, 2, QImage::Format_ARGB32, 0xFF336699) << QImage() << true << "255 255 255 255 / 255 255 255 255"
        << "153 102 51 255";
    QTest::newRow("zero-row plane") << white << QImage(4, 0, QImage::Format_Grayscale8) << true
                                    << "255 255 255 255 / 255 255 255 255"
                                    << "255 255 255 255";
    const QImage wide = filled(8, 4, QImage::Format_ARGB32, 0xFFFFFFFF);
    QList<int> ramp;
    for (int i = 0; i < 32; ++i)
        ramp << i;
    // The plane is scaled against the colour picture, not the output. Both are 8 wide, so columns
    // 0 1 2 3 are read and the cropped part keeps its own alpha; scaling to the 4 × 2 output would
    // have given 0 2 4 6.
    QTest::newRow("larger colour is cropped with its alpha")
        << wide << plane(8, 4, ramp) << true << "0 1 2 3 / 8 9 10 11"
        << "0 0 0 0";
    // Here the plane is half the colour size: x × 4 / 8 reads 0 0 1 1, and output row 1 still
    // falls on plane row 1 × 2 / 4 = 0.
    QTest::newRow("larger colour, alpha at half its size")
        << wide << plane(4, 2, {10, 20, 30, 40, 50, 60, 70, 80}) << true << "10 10 20 20 / 10 10 20 20"
        << "10 10 10 10";
    // Products are rounded down: 204 × 64 / 255 = 51.2 gives 51, 102 gives 25.6 and so 25, and 51
    // gives 12.8 and so 12.
    QTest::newRow("premultiplied by alpha")
        << filled(4, 2, QImage::Format_ARGB32, 0xFF3366CC) << plane(4, 2, {64, 64, 64, 64, 255, 255, 255, 255}) << true
        << "64 64 64 64 / 255 255 255 255"
        << "51 25 12 64";
}

void TestVP9Decoding::merge()
{
    QFETCH(QImage, colour);
    QFETCH(QImage, alpha);
    QFETCH(bool, alphaGiven);
    QFETCH(QString, expectedAlphas);
    QFETCH(QString, firstPixel);
    // The output starts as opaque green, so a pixel that the merge fails to write shows up in the
    // comparison.
    QImage output = filled(4, 2, QImage::Format_ARGB32_Premultiplied, 0xFF00FF00);
    // alphaGiven separates a track without alpha, passed as a null pointer, from a frame whose
    // alpha picture is missing, passed as a pointer to a null image.
    mergeAlphaPlane(colour, alphaGiven ? &alpha : nullptr, output);
    QCOMPARE(alphas(output), expectedAlphas);
    QCOMPARE(pixel(output, 0, 0), firstPixel);
}

void TestVP9Decoding::mergeIntoStraightOutput()
{
    // The format of the output image decides the result: ARGB32 receives straight colour, where
    // the premultiplied format in merge receives scaled colour.
    QImage output = filled(4, 2, QImage::Format_ARGB32, 0xFF00FF00);
    mergeAlphaPlane(filled(4, 2, QImage::Format_ARGB32, 0xFF3366CC), nullptr, output);
    QCOMPARE(pixel(output, 0, 0), QStringLiteral("204 102 51 255"));
    // The colour stays as it is under any alpha.
    const QImage alpha = plane(4, 2, {64, 64, 64, 64, 0, 0, 0, 0});
    mergeAlphaPlane(filled(4, 2, QImage::Format_ARGB32, 0xFF3366CC), &alpha, output);
    QCOMPARE(output.format(), QImage::Format_ARGB32);
    QCOMPARE(pixel(output, 0, 0), QStringLiteral("204 102 51 64"));
    // Alpha 0 keeps its colour too, which a premultiplied image could not hold.
    QCOMPARE(pixel(output, 3, 1), QStringLiteral("204 102 51 0"));
}

void TestVP9Decoding::mergeClearsWhatColourDoesNotCover()
{
    QImage output = filled(4, 3, QImage::Format_ARGB32_Premultiplied, 0xFF00FF00);
    // The colour covers the left two columns of the top two rows. The rest has to be overwritten
    // with transparent pixels, or content already in the output would show through.
    mergeAlphaPlane(filled(2, 2, QImage::Format_ARGB32, 0xFFFFFFFF), nullptr, output);
    QCOMPARE(alphas(output), QStringLiteral("255 255 0 0 / 255 255 0 0 / 0 0 0 0"));
    QCOMPARE(pixel(output, 3, 2), QStringLiteral("0 0 0 0"));

    // An empty colour picture leaves a fully cleared frame.
    mergeAlphaPlane(QImage(), nullptr, output);
    QCOMPARE(alphas(output), QStringLiteral("0 0 0 0 / 0 0 0 0 / 0 0 0 0"));
    QCOMPARE(pixel(output, 0, 0), QStringLiteral("0 0 0 0"));
}

void TestVP9Decoding::readerMessages_data()
{
    using namespace ebml;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");

    QTest::newRow("VP8")
        << "vp8.webm" << fixture("vp8.webm")
        << "“vp8.webm” uses the older VP8 video format, which Quorvel can't decode. Export it again as VP9 "
           "WebM, or as a MOV (ProRes 4444 or HEVC with transparency), and import that instead.";
    QTest::newRow("audio only") << "audio.webm" << fixture("audio.webm")
                                << "“audio.webm” isn't a WebM video Quorvel can read.";
    // These rows build tiny files in memory. The payload "abc" is no VP9 frame, which does not
    // matter as the reader has to give up before decoding anything.
    QTest::newRow("other codec") << "av1.mkv"
                                 << file({tracks({trackEntry(1, 1, "V_AV1")}),
                                          cluster(0, {simpleBlock(1, 0, 0x80, "abc")})})
                                 << "“av1.mkv” uses a video format Quorvel can't convert (V_AV1). Export it as VP9 "
                                    "WebM or as a MOV and try again.";
    // The codec name comes from the file, so bytes outside printable ASCII appear as \x escapes,
    // including the three UTF-8 bytes of a right-to-left override. The backslash itself becomes
    // \x5C, so it can't be mistaken for an escape. %1 and %2 must survive: filling in the name and
    // codec one after the other would replace the %1 in the file name.
    QTest::newRow("other codec with control and direction bytes, named with %1")
        << "av%1.mkv"
        << file({tracks({trackEntry(1, 1, QByteArray("V_\x1b[2J\xe2\x80\xae\\X%2"))}),
                 cluster(0, {simpleBlock(1, 0, 0x80, "abc")})})
        << "“av%1.mkv” uses a video format Quorvel can't convert (V_\\x1B[2J\\xE2\\x80\\xAE\\x5CX%2). Export it "
           "as VP9 WebM or as a MOV and try again.";
    QTest::newRow("no frames") << "empty.webm" << file({vp9Tracks()})
                               << "“empty.webm” doesn't contain any video frames.";
    // A track of 0 × 0 counts as having no video, even though the file holds a block for it.
    QTest::newRow("no size") << "nosize.webm"
                             << file({tracks({trackEntry(1, 1, "V_VP9", 0, 0)}),
                                      cluster(0, {simpleBlock(1, 0, 0x80, "abc")})})
                             << "“nosize.webm” doesn't contain any video frames.";
    // 65535 fits the container but exceeds the decoder's side limit, so the text is the one
    // checked in decoderRefusesSizes.
    QTest::newRow("declared size too large")
        << "huge.webm"
        << file({tracks({trackEntry(1, 1, "V_VP9", 65535, 65535)}), cluster(0, {simpleBlock(1, 0, 0x80, "abc")})})
        << "Couldn't read the video settings in “huge.webm”.";
}

void TestVP9Decoding::readerMessages()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    // The constructor alone must raise the error, so a file that can't be used is turned away
    // before any call to decodeNext.
    QCOMPARE(messageOf([&] { WebMFrameReader(data, name); }), expected);
}

void TestVP9Decoding::alphaPixels()
{
    WebMFrameReader reader(fixturePath("alpha.webm"));
    QVERIFY(reader.hasAlpha());
    QCOMPARE(reader.frameCount(), 4);
    // The header found in this clip equals a default-constructed one, so changing a default in
    // VP9FrameHeader also breaks this line.
    QCOMPARE(reader.colourHeader(), VP9FrameHeader{});
    int frames = 0;
    while (!reader.atEnd()) {
        const auto frame = reader.decodeNext();
        QVERIFY(frame.image);
        QVERIFY(frame.hasAlpha);
        QCOMPARE(frame.image->format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(frame.image->size(), QSize(64, 64));
        // Times are in nanoseconds and indexes start at 0, so the four frames begin at 0, 100, 200
        // and 300 ms.
        QCOMPARE(frame.presentationTime, frame.index * 100'000'000);
        QCOMPARE(frame.duration, 100'000'000);
        // #3166CC (decoded back from limited-range BT.601), opaque on the
        // left and alpha 64 on the right, premultiplied.
        QVERIFY(near(*frame.image, 8, 8, {201, 100, 49, 255}, 4));
        QVERIFY(near(*frame.image, 8, 56, {201, 100, 49, 255}, 4));
        // The right half is the left half's colour times 64 / 255: 201 gives 50, 100 gives 25 and
        // 49 gives 12. Premultiplied errors shrink as well, so the tolerance is tighter.
        QVERIFY(near(*frame.image, 56, 8, {50, 25, 12, 64}, 3));
        QVERIFY(near(*frame.image, 56, 56, {50, 25, 12, 64}, 3));
        ++frames;
    }
    QCOMPARE(frames, 4);

    // Straight alpha keeps the colour as decoded under any alpha.
    WebMFrameReader straight(fixturePath("alpha.webm"));
    // Set before the first decodeNext, so that frame already comes out unscaled.
    straight.setStraightAlpha(true);
    const auto frame = straight.decodeNext();
    QVERIFY(frame.image);
    QCOMPARE(frame.image->format(), QImage::Format_ARGB32);
    QVERIFY(near(*frame.image, 8, 8, {201, 100, 49, 255}, 4));
    QVERIFY(near(*frame.image, 56, 8, {201, 100, 49, 64}, 4));
}

void TestVP9Decoding::opaqueFramesAndTimes()
{
    for (const QString name : {"opaque.webm", "start2s.webm", "clip.mkv"}) {
        WebMFrameReader reader(fixturePath(name));
        QVERIFY(!reader.hasAlpha());
        const std::int64_t first = reader.movie().frames.front().time;
        while (!reader.atEnd()) {
            const auto frame = reader.decodeNext();
            QVERIFY2(frame.image, qPrintable(name));
            QVERIFY(!frame.hasAlpha);
            // time keeps the clock of the file, while presentationTime counts from the first
            // frame. In start2s.webm the first frame has time 2 s and presentationTime 0.
            QCOMPARE(frame.time, first + frame.presentationTime);
            QCOMPARE(frame.presentationTime, frame.index * 100'000'000);
            QCOMPARE(frame.duration, 100'000'000);
            // Steps of 9 run 0, 9 and so on to 63, so the 64 samples per frame include all four
            // edges.
            for (int y = 0; y < 64; y += 9)
                for (int x = 0; x < 64; x += 9)
                    QCOMPARE(frame.image->constScanLine(y)[x * 4 + 3], uchar(255));
        }
        if (name == QLatin1String("start2s.webm"))
            QCOMPARE(first, 2'000'000'000);
    }
}

void TestVP9Decoding::otherLayouts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("header");
    QTest::newRow("4:4:4") << "profile1.webm"
                           << "p1 8-bit cs0 limited 0/0";
    QTest::newRow("10 bits") << "profile2.webm"
                             << "p2 10-bit cs0 limited 1/1";
}

// The flat colour of alpha.webm comes out the same from other sample layouts.
void TestVP9Decoding::otherLayouts()
{
    QFETCH(QString, name);
    QFETCH(QString, header);
    WebMFrameReader reader(fixturePath(name));
    QCOMPARE(headerSummary(reader.colourHeader()), header);
    int frames = 0;
    while (!reader.atEnd()) {
        const auto frame = reader.decodeNext();
        QVERIFY(frame.image);
        // The tolerance is one level wider than for alpha.webm, since these clips go through other
        // sample layouts.
        QVERIFY(near(*frame.image, 20, 20, {201, 100, 49, 255}, 5));
        ++frames;
    }
    QCOMPARE(frames, 2);
}

// Ten-bit samples are rounded to eight bits, not cut: cutting left every
// sample about a third of a level low, and red and blue, which add luma and
// chroma, about a level darker than the reference decoder's picture.
void TestVP9Decoding::tenBitSamplesAreRounded()
{
    const QByteArray data = fixture("gradient10.webm");
    const auto movie = WebMParser::parse(bytesOf(data), "gradient10.webm");
    QCOMPARE(movie.frames.size(), size_t(1));
    const auto frame
        = bytesOf(data).subspan(size_t(movie.frames[0].colour.start), size_t(movie.frames[0].colour.size()));

    // The stream is lossless, so its luma samples are known: 64 + 13x + y,
    // rounded with halves to even.
    VP9Decoder luma(64, 64, VP9Decoder::PixelFormat::alphaPlane, "gradient10.webm");
    const auto plane = luma.decode(frame);
    QVERIFY(plane);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int sample = 64 + 13 * x + y;
            // Adding 2 before dividing by 4 rounds halves up; the next line takes one off when a
            // half landed on an odd number. Sample 66 is 16.5: (66 + 2) / 4 = 17 is odd, so 16 is
            // expected. Sample 70 is 17.5 and stays at 18.
            const int rounded = (sample + 2) / 4;
            const int expected = std::min(255, sample % 4 == 2 && rounded % 2 == 1 ? rounded - 1 : rounded);
            QVERIFY2(
                plane->constScanLine(y)[x] == expected,
                qPrintable(
                    QStringLiteral("%1 at %2,%3, not %4").arg(plane->constScanLine(y)[x]).arg(x).arg(y).arg(expected)));
        }
    }

    // Colour against Debian's ffmpeg decoding the same frame at full
    // precision: no bias, and no pixel far off.
    VP9Decoder decoder(64, 64, VP9Decoder::PixelFormat::bgra, "gradient10.webm");
    const auto image = decoder.decode(frame);
    QVERIFY(image);
    const QByteArray reference = fixture("gradient10-ffmpeg.bgra");
    // The reference is bare pixels with no header, four bytes each in the order b g r a, so its
    // size has to match before it is indexed.
    QCOMPARE(reference.size(), 64 * 64 * 4);
    // Channels 0 to 2 are blue, green and red; alpha is left out.
    for (int channel = 0; channel < 3; ++channel) {
        double sum = 0;
        int largest = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // QByteArray yields plain char, which is signed on many platforms. Without the
                // cast to an unsigned byte, a reference value of 200 would be read as -56.
                const int difference = int(image->constScanLine(y)[x * 4 + channel])
                    - int(std::uint8_t(reference.at((y * 64 + x) * 4 + channel)));
                sum += difference;
                largest = std::max(largest, std::abs(difference));
            }
        }
        const double mean = sum / (64 * 64);
        // The two limits catch different errors. A small shift in the same direction everywhere
        // stays within 2 levels per pixel but moves the mean, while a few wrong pixels hardly move
        // the mean but exceed 2.
        QVERIFY2(std::abs(mean) < 0.3 && largest <= 2,
                 qPrintable(
                     QStringLiteral("%1: mean difference %2, largest %3").arg("bgr"[channel]).arg(mean).arg(largest)));
    }
}

void TestVP9Decoding::undecodableFramesAreDropped()
{
    using namespace ebml;
    // Garbage colour frames, and alpha frames of a real stream spliced in.
    const QByteArray real = fixture("alpha.webm");
    const auto movie = WebMParser::parse(bytesOf(real), "alpha.webm");
    // The first frame is a key frame in both streams, so its payloads can be decoded without
    // anything before them, even straight after garbage.
    const auto &key = movie.frames.front();
    const QByteArray colour = real.mid(key.colour.start, key.colour.size());
    const QByteArray alpha = real.mid(key.alpha->start, key.alpha->size());
    // Builds one block with its alpha as an addition; the time counts in ticks of the timestamp
    // scale, set to 1'000'000 ns below, so 40 means 40 ms.
    const auto groupWith = [](const QByteArray &payload, const QByteArray &additional, std::int16_t time) {
        return element(BlockGroup,
                       element(Block, blockBody(1, time, 0, payload)) + element(BlockAdditions, blockMore(additional)));
    };
    // The four cases in order are bad colour with good alpha, good colour with bad alpha, both
    // good, and bad colour with no alpha.
    const QByteArray data
        = file({info(1'000'000), tracks({trackEntry(1, 1, "V_VP9", 64, 64)}),
                cluster(0,
                        {groupWith(QByteArray(30, '\x11'), alpha, 0), groupWith(colour, QByteArray(30, '\x22'), 40),
                         groupWith(colour, alpha, 80), simpleBlock(1, 120, 0x80, QByteArray(30, '\x33'))})});
    WebMFrameReader reader(data, "broken.webm");
    QVERIFY(reader.hasAlpha());
    QStringList seen;
    while (!reader.atEnd()) {
        const auto frame = reader.decodeNext();
        // Losing the colour drops the frame, and losing the alpha leaves an opaque one. Neither
        // may stop the reader, which has to go on to the next frame.
        seen << (frame.image ? (frame.hasAlpha ? "alpha" : "opaque") : "dropped");
        if (frame.image && !frame.hasAlpha)
            QVERIFY(near(*frame.image, 56, 8, {201, 100, 49, 255}, 4));
    }
    QCOMPARE(seen.join(' '), QStringLiteral("dropped opaque alpha dropped"));
}

// Frames larger than the track are cropped to it with the alpha of the part
// that is shown; none is dropped.
void TestVP9Decoding::switchedSizeIsCroppedToTheTrack()
{
    WebMFrameReader reader(fixturePath("resized.webm"));
    QVERIFY(reader.hasAlpha());
    QStringList seen;
    while (!reader.atEnd()) {
        const auto frame = reader.decodeNext();
        QVERIFY(frame.image);
        QVERIFY(frame.hasAlpha);
        // The size stays that of the track for all frames, though the last three are decoded at
        // 128 × 72.
        QCOMPARE(frame.image->size(), QSize(64, 36));
        QCOMPARE(frame.duration, 100'000'000);
        if (frame.index < 3) {
            // #3166CC, as in alpha.webm.
            QVERIFY(near(*frame.image, 8, 18, {201, 100, 49, 255}, 4));
            QVERIFY(near(*frame.image, 48, 18, {50, 25, 12, 64}, 3));
        } else {
            // #CC6633 from the 128 × 72 frames: opaque left of x = 32.
            QVERIFY(near(*frame.image, 8, 18, {51, 102, 204, 255}, 6));
            // This point tells cropping from scaling. Halving the picture would move the edge of
            // the opaque part from x = 32 to x = 16, and x = 24 would then be translucent.
            QVERIFY(near(*frame.image, 24, 30, {51, 102, 204, 255}, 6));
            // 51, 102 and 204 times 64 / 255 are 12.8, 25.6 and 51.2.
            QVERIFY(near(*frame.image, 48, 18, {13, 25, 51, 64}, 3));
        }
        seen << QString::number(frame.presentationTime / 1'000'000);
    }
    QCOMPARE(seen.join(' '), QStringLiteral("0 100 200 300 400 500"));
}

void TestVP9Decoding::fileReading()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("clip.webm");
    const QByteArray content = fixture("alpha.webm");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the buffered bytes, so the read below sees the whole file.
    file.close();

    // The second argument is the largest size accepted, and it is inclusive: a file of exactly
    // that size is read, and one byte less is refused.
    QCOMPARE(readMediaFile(path, content.size()), content);
    QCOMPARE(messageOf([&] { readMediaFile(path, content.size() - 1); }),
             QStringLiteral("“clip.webm” is too large to import."));
    QCOMPARE(messageOf([&] { WebMFrameReader(folder.filePath("missing.webm")); }),
             QStringLiteral("Couldn't read “missing.webm” (No such file or directory)."));
    // A folder can't be read as a file, and the reason given after its name may vary by system.
    // Twenty characters cover the fixed opening, 15 with the quote mark, and the first five of the
    // folder's name.
    QCOMPARE(messageOf([&] { readMediaFile(folder.path(), 100); }).left(20),
             QStringLiteral("Couldn't read “%1”").arg(QFileInfo(folder.path()).fileName()).left(20));
}

void TestVP9Decoding::heldPicturesMatchTheWrittenFrames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("with alpha") << "overlay.webm";
    QTest::newRow("opaque") << "opaque.webm";
}

// The decoders' own pictures, held while decoding goes on and after the
// reader is gone, give the frames the reader writes, whole and in parts that
// start on odd rows and columns (4:2:0 colour pairs them from even ones).
void TestVP9Decoding::heldPicturesMatchTheWrittenFrames()
{
    QFETCH(QString, name);
    QList<QImage> written;
    WebMFrameReader writer(fixturePath(name));
    while (!writer.atEnd())
        written.append(writer.decodeNext().image.value_or(QImage()));

    // Declared outside the block below so the pictures outlive the reader that made them. Pixels
    // are checked after the whole clip has been decoded, so a buffer reused for a later frame
    // would show as a wrong picture.
    QList<YuvaPicture> held;
    {
        WebMFrameReader reader(fixturePath(name));
        while (!reader.atEnd()) {
            std::optional<YuvaPicture> picture;
            const WebMFrameReader::Frame frame = reader.decodeNext(nullptr, true, &picture);
            QVERIFY(frame.decoded);
            QVERIFY(picture);
            QCOMPARE(frame.shown, picture->shown());
            held.append(*picture);
        }
    }
    QCOMPARE(held.size(), written.size());
    for (int i = 0; i < held.size(); ++i) {
        const YuvaPicture &picture = held[i];
        const QImage &expected = written[i];
        QCOMPARE(picture.size(), expected.size());
        // Converting a held picture on demand must give exactly the reader's own output, with no
        // tolerance.
        QCOMPARE(picture.premultiplied(QRect(QPoint(0, 0), picture.size())), expected);
        // Everything outside what shows is clear.
        const QRect shown = picture.shown();
        QVERIFY(!shown.isEmpty());
        QVERIFY(picture.area().contains(shown));
        // A 4:2:0 colour sample serves a 2 × 2 block that starts on even coordinates. An area
        // starting on an odd one would pair pixels with the wrong colour samples.
        QCOMPARE(picture.area().left() % 2, 0);
        QCOMPARE(picture.area().top() % 2, 0);
        // The shown rectangle is blanked in a copy, and each pixel that remains must be 0. This
        // proves that shown leaves out nothing visible, so a caller drawing just that part loses
        // nothing.
        QImage outside = expected.copy();
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb *>(outside.scanLine(y)) + shown.left(), shown.width(), 0u);
        for (int y = 0; y < outside.height(); ++y)
            for (int x = 0; x < outside.width(); ++x)
                QCOMPARE(outside.pixel(x, y), 0u);
        const int w = picture.size().width(), h = picture.size().height();
        // The parts cover the shown area, an odd start with one pixel off each side, a single row,
        // the last pixel alone, and a small piece whose start is made odd by | 1.
        for (const QRect &part : {shown, QRect(1, 1, w - 2, h - 2), QRect(3, 2, 5, 1), QRect(w - 1, h - 1, 1, 1),
                                  QRect(shown.left() | 1, shown.top() | 1, 7, 3)}) {
            // The last part can reach past the edge when the shown area is small, so it is clipped
            // first; copy would otherwise add pixels that lie outside the picture.
            const QRect inside = part & QRect(QPoint(0, 0), picture.size());
            QCOMPARE(picture.premultiplied(inside), expected.copy(inside));
        }
    }
}

// Runs without a GUI application, so no display is needed; QImage works without one. The class is
// declared in a .cpp file, so the generated .moc has to be included after it.
QTEST_GUILESS_MAIN(TestVP9Decoding)
#include "tst_vp9decoding.moc"
