/*
 * Checks the picture conversion of the bridges by passing known BGRA pictures through
 * BridgeConverter and examining the bytes that come out. Most tests call the static convertInto
 * with a format, an output buffer and a scratch buffer of their own; the last one uses a converter
 * object, because it is about what the object keeps between calls. Results are held against colour
 * bars, against libyuv doing the same work in separate steps, or against the place of a sharp
 * edge. The choice of plain row forms is a switch outside the tests, so the test that sets it has
 * to set it back before it checks anything.
 */
#include "tests/extension/BridgeTestFrames.h"
#include "tests/extension/ExtensionTestSupport.h"

#include "QuorvelExtension/bridges/BridgeConverter.h"
#include "QuorvelExtension/bridges/BridgeRows.h"

#include <QtTest>

#include <libyuv.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

using namespace quorvel;
using namespace quorvel::testing;

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table of rows its namesake is run with, once per row.
class TestBridgeConverter : public QObject {
    Q_OBJECT
private slots:
    void colourBarsKeepTheirLevels_data();
    void colourBarsKeepTheirLevels();
    void fusedPassMatchesLibyuv_data();
    void fusedPassMatchesLibyuv();
    void scalingKeepsTheEdgeAtHalfWidth_data();
    void scalingKeepsTheEdgeAtHalfWidth();
    void cardsAreConvertedOnceAndKept();
};

void TestBridgeConverter::colourBarsKeepTheirLevels_data()
{
    // Names and types must match the QFETCH lines of the test. The pixel format travels as an int
    // and is cast back there.
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("tolerance");
    using P = BridgeFormat::Pixels;
    // Three formats at three sizes make nine rows. BGRx is only scaled and may be off by one
    // level; the YUV formats also go through a conversion each way, with its rounding, and get
    // three.
    for (const auto &[pixels, name, tolerance] :
         {std::tuple{P::bgrx, "BGRx", 1}, std::tuple{P::yuy2, "YUY2", 3}, std::tuple{P::nv12, "NV12", 3}})
        for (const auto &[width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{2560, 1440}})
            QTest::addRow("%s %dx%d", name, width, height) << int(pixels) << width << height << tolerance;
}

// Each bar, read back the way consumers read the format (BT.601 limited range
// for YUV), keeps its colour: no scale or conversion darkens the picture.
void TestBridgeConverter::colourBarsKeepTheirLevels()
{
    QFETCH(int, pixels);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, tolerance);
    Picture picture(0, 0, 0);
    testing::fillColourBars(picture.pixels.data(), std::uint32_t(picture.width), std::uint32_t(picture.height),
                            std::size_t(picture.width) * 4);
    const BridgeFormat format{BridgeFormat::Pixels(pixels), width, height};
    // Sized by the format, as convertInto gets a bare pointer and no length.
    std::vector<std::uint8_t> out(format.frameBytes());
    std::vector<std::uint8_t> scratch;
    BridgeConverter::convertInto(picture.pixels.data(), picture.width, picture.height, picture.width * 4, format,
                                 out.data(), scratch);
    // The result is turned back into BGRA, the byte order libyuv calls ARGB, so that one
    // comparison serves all three formats.
    std::vector<std::uint8_t> back(std::size_t(width) * std::size_t(height) * 4);
    switch (format.pixels) {
    case BridgeFormat::Pixels::bgrx:
        back = out;
        break;
    case BridgeFormat::Pixels::yuy2:
        libyuv::YUY2ToARGB(out.data(), format.stride(), back.data(), width * 4, width, height);
        break;
    case BridgeFormat::Pixels::nv12:
        // The chroma plane starts after width × height bytes of luma and has the same stride.
        libyuv::NV12ToARGB(out.data(), width, out.data() + std::size_t(width) * std::size_t(height), width, back.data(),
                           width * 4, width, height);
        break;
    }
    for (int bar = 0; bar < 8; ++bar) {
        // The middle of a bar, away from the borders where scaling and shared chroma mix two
        // colours. At width 1280 a bar is 160 wide, so bar 3 is read at 480 + 80 = 560.
        const int x = bar * width / 8 + width / 16;
        // The first and last rows are included because errors at a picture's border would not show
        // in the middle.
        for (const int y : {0, height / 2, height - 1}) {
            const std::uint8_t *pixel = back.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            for (int channel = 0; channel < 3; ++channel)
                QVERIFY2(std::abs(pixel[channel] - testing::colourBars[bar][channel]) <= tolerance,
                         qPrintable(QStringLiteral("bar %1 channel %2: %3, expected %4")
                                        .arg(bar)
                                        .arg(channel)
                                        .arg(pixel[channel])
                                        .arg(testing::colourBars[bar][channel])));
        }
    }
}

void TestBridgeConverter::fusedPassMatchesLibyuv_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("plain");
    using P = BridgeFormat::Pixels;
    // Each format and size runs twice, with the plain row forms off and on: 18 rows.
    for (const auto &[pixels, name] :
         {std::pair{P::yuy2, "YUY2"}, std::pair{P::nv12, "NV12"}, std::pair{P::bgrx, "BGRx"}})
        for (const auto &[width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{2560, 1440}})
            for (const bool plain : {false, true})
                QTest::addRow("%s %dx%d%s", name, width, height, plain ? " plain" : "")
                    << int(pixels) << width << height << plain;
}

// Noise puts odd content at every edge the pass has: of the rows made
// together, of the column chunks, of the vector loops. Each byte is within a
// level of libyuv scaling the picture and then converting it, written to
// the consumer's buffer (aligned, streamed) and to a buffer of our own
// (cached, unaligned). The source rows are padded, as a ring's may be.
void TestBridgeConverter::fusedPassMatchesLibyuv()
{
    QFETCH(int, pixels);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, plain);
    // 64 bytes of padding make the stride 10304 instead of 10240. The padding is filled with noise
    // as well, so reading it as picture would show.
    const int sourceWidth = 2560, sourceHeight = 1440, sourceStride = sourceWidth * 4 + 64;
    std::vector<std::uint8_t> source(std::size_t(sourceStride) * sourceHeight);
    // A seed taken from the row's own values gives the same noise on each run, so a failure can be
    // repeated. The plain and the other run of a format and size get the same picture.
    std::mt19937 noise(std::uint32_t(width + pixels));
    for (std::uint8_t &byte : source)
        byte = std::uint8_t(noise());
    const BridgeFormat format{BridgeFormat::Pixels(pixels), width, height};

    // The reference is made in two steps: scale to BGRA here, then convert below.
    std::vector<std::uint8_t> scaled(std::size_t(width) * std::size_t(height) * 4);
    if (width == sourceWidth) {
        libyuv::ARGBCopy(source.data(), sourceStride, scaled.data(), width * 4, width, height);
    } else if (width * 2 == sourceWidth) {
        libyuv::ARGBScale(source.data(), sourceStride, sourceWidth, sourceHeight, scaled.data(), width * 4, width,
                          height, libyuv::kFilterBox);
    } else {
        // For sizes other than full and half, each colour is split off, box-scaled as a plane of
        // its own and merged again. One buffer holds three full planes followed by three small
        // ones: for 1920 × 1080 that is 3 × 3686400 + 3 × 2073600 = 17280000 bytes.
        const std::size_t plane = std::size_t(sourceWidth) * sourceHeight;
        const std::size_t small = std::size_t(width) * std::size_t(height);
        std::vector<std::uint8_t> planes(3 * plane + 3 * small);
        std::uint8_t *in = planes.data();
        std::uint8_t *out = in + 3 * plane;
        libyuv::SplitARGBPlane(source.data(), sourceStride, in, sourceWidth, in + plane, sourceWidth, in + 2 * plane,
                               sourceWidth, nullptr, 0, sourceWidth, sourceHeight);
        for (int c = 0; c < 3; ++c)
            libyuv::ScalePlane(in + c * plane, sourceWidth, sourceWidth, sourceHeight, out + c * small, width, width,
                               height, libyuv::kFilterBox);
        libyuv::MergeARGBPlane(out, width, out + small, width, out + 2 * small, width, nullptr, 0, scaled.data(),
                               width * 4, width, height);
    }
    std::vector<std::uint8_t> reference(format.frameBytes());
    if (format.pixels == BridgeFormat::Pixels::bgrx)
        reference = scaled;
    else if (format.pixels == BridgeFormat::Pixels::yuy2)
        libyuv::ARGBToYUY2(scaled.data(), width * 4, reference.data(), format.stride(), width, height);
    else
        libyuv::ARGBToNV12(scaled.data(), width * 4, reference.data(), width,
                           reference.data() + std::size_t(width) * std::size_t(height), width, width, height);

    // Stays in force for later conversions too. It is set back right after the two calls and
    // before the comparison, since QFAIL leaves the function and would otherwise carry the setting
    // into the next row.
    bridgerows::usePlainForms(plain);
    // The spare 128 bytes cover both shifts: up to 64 to reach an aligned address and 4 more for
    // the unaligned run.
    std::vector<std::uint8_t> buffer(format.frameBytes() + 128);
    // Moves on to the next multiple of 64. An address that is already one moves by a full 64,
    // which the spare bytes allow for.
    std::uint8_t *aligned = buffer.data() + (64 - reinterpret_cast<std::uintptr_t>(buffer.data()) % 64);
    std::vector<std::uint8_t> scratch;
    BridgeConverter::convertInto(source.data(), sourceWidth, sourceHeight, sourceStride, format, aligned, scratch,
                                 bridgerows::Store::streamed);
    // Copied out now, because the second conversion writes over the same memory four bytes further
    // on.
    const std::vector<std::uint8_t> streamed(aligned, aligned + format.frameBytes());
    BridgeConverter::convertInto(source.data(), sourceWidth, sourceHeight, sourceStride, format, aligned + 4, scratch,
                                 bridgerows::Store::cached);
    const std::vector<std::uint8_t> cached(aligned + 4, aligned + 4 + format.frameBytes());
    bridgerows::usePlainForms(false);

    for (const auto &[got, how] : {std::pair{&streamed, "streamed"}, std::pair{&cached, "cached"}})
        for (std::size_t i = 0; i < reference.size(); ++i) {
            // BGRx's fourth byte is padding.
            if (format.pixels == BridgeFormat::Pixels::bgrx && i % 4 == 3)
                continue;
            // Both bytes are widened to int first, so the difference can be negative. The first
            // byte more than one level off ends the test, and the message names its row by
            // dividing by the stride.
            if (std::abs(int((*got)[i]) - int(reference[i])) > 1)
                QFAIL(qPrintable(QStringLiteral("%1: byte %2 (row %3) is %4, libyuv's %5")
                                     .arg(QLatin1String(how))
                                     .arg(i)
                                     .arg(i / std::size_t(format.stride()))
                                     .arg((*got)[i])
                                     .arg(reference[i])));
        }
}

void TestBridgeConverter::scalingKeepsTheEdgeAtHalfWidth_data()
{
    QTest::addColumn<bool>("yuy2");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // At full size nothing is scaled, so that row shows whether a plain copy keeps the edge in
    // place.
    QTest::newRow("BGRx 1280x720") << false << 1280 << 720;
    QTest::newRow("BGRx 1920x1080") << false << 1920 << 1080;
    QTest::newRow("BGRx 2560x1440 (copy)") << false << 2560 << 1440;
    QTest::newRow("YUY2 1280x720") << true << 1280 << 720;
    QTest::newRow("YUY2 1920x1080") << true << 1920 << 1080;
}

void TestBridgeConverter::scalingKeepsTheEdgeAtHalfWidth()
{
    QFETCH(bool, yuy2);
    QFETCH(int, width);
    QFETCH(int, height);
    // Left half red, right half blue.
    Picture picture(0, 0, 255);
    for (int y = 0; y < picture.height; ++y)
        for (int x = picture.width / 2; x < picture.width; ++x) {
            // Only blue and red are swapped; green stays 0 and alpha 255 from the constructor.
            std::uint8_t *pixel
                = picture.pixels.data() + (std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 4;
            pixel[0] = 255;
            pixel[2] = 0;
        }
    const BridgeFormat format{yuy2 ? BridgeFormat::Pixels::yuy2 : BridgeFormat::Pixels::bgrx, width, height};
    std::vector<std::uint8_t> out(format.frameBytes());
    std::vector<std::uint8_t> scratch;
    BridgeConverter::convertInto(picture.pixels.data(), picture.width, picture.height, picture.width * 4, format,
                                 out.data(), scratch);
    // Red's luma is 82, blue's 41: the edge is where luma falls below the middle.
    const auto isBlue = [&](const std::uint8_t *row, int x) {
        // In YUY2 the luma of pixel x is at byte x × 2 and is compared with 61, the middle of 82
        // and 41. In BGRx the pixel is blue when its first byte exceeds its third.
        return yuy2 ? row[x * 2] < (82 + 41) / 2 : row[x * 4] > row[x * 4 + 2];
    };
    for (const int y : {0, height / 2, height - 1}) {
        const std::uint8_t *row = out.data() + std::size_t(y) * std::size_t(format.stride());
        // Stays -1 when a row has no blue at all. The check below then fails as well, since -1 is
        // far from half the width.
        int edge = -1;
        for (int x = 0; x < width && edge < 0; ++x)
            if (isBlue(row, x))
                edge = x;
        // One pixel of play for the column where scaling mixes both colours: 639 to 641 at width
        // 1280.
        QVERIFY2(std::abs(edge - width / 2) <= 1, qPrintable(QStringLiteral("edge at %1").arg(edge)));
        // Away from the edge the colours stay (box filtering rounds a little).
        if (yuy2) {
            // Byte (width - 2) × 2 is the first luma of the last pixel pair, so both ends of the
            // row are looked at.
            QVERIFY(std::abs(row[0] - 82) <= 2 && std::abs(row[(width - 2) * 2] - 41) <= 2);
        } else {
            QVERIFY(row[0] <= 2 && row[2] >= 250);
            QVERIFY(row[(width - 1) * 4] >= 250 && row[(width - 1) * 4 + 2] <= 2);
        }
    }
}

void TestBridgeConverter::cardsAreConvertedOnceAndKept()
{
    Picture card(20, 30, 40);
    BridgeConverter converter;
    converter.setFormat({BridgeFormat::Pixels::yuy2, 1280, 720});
    // The frame only points at the card's pixels, so filling them further down changes what the
    // frame shows. The card number is what marks it as a picture to be kept.
    BridgeFrame frame = card.frame();
    frame.card = 1;
    const std::uint8_t *first = converter.convert(frame);
    QVERIFY(first);
    // A copy of the first 64 bytes, 32 pixels of YUY2. The pointer alone would not reveal a second
    // conversion written into the same buffer.
    const QByteArray before(reinterpret_cast<const char *>(first), 64);
    // The card's memory never changes; a changed copy here must not show.
    std::fill(card.pixels.begin(), card.pixels.end(), std::uint8_t(255));
    const std::uint8_t *second = converter.convert(frame);
    // The same address and the same bytes together show that the card, now white, was not read
    // again.
    QCOMPARE(second, first);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(second), 64), before);
    // A new format converts it anew.
    converter.setFormat({BridgeFormat::Pixels::nv12, 1280, 720});
    const std::uint8_t *nv12 = converter.convert(frame);
    // White has luma 235 in limited range, while the card's first colour would give about 43. So
    // the new format made the converter read the memory again instead of reusing what it had kept.
    QCOMPARE(nv12[0], std::uint8_t(235));
}

// Supplies main for this test program. The moc output is included below it because the class with
// Q_OBJECT is declared in a source file, not a header.
QTEST_MAIN(TestBridgeConverter)
#include "tst_bridgeconverter.moc"
