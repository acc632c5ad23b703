/*
 * Checks how a WebM parser turns a byte buffer into a movie: codec, size, default duration and
 * frames whose colour and alpha data are offset ranges into that buffer. Most inputs are built in
 * memory from EBML helpers, so one row can hold one odd structure; the rest are sample files from
 * disk. Results are flattened to strings, with a parse error standing in for the movie, and
 * compared with the text in each table row. A last test parses every shorter prefix of a few files
 * and compares its frames with those of the whole file.
 */
#include "Quorvel/media/WebMParser.h"
#include "Quorvel/model/ImportError.h"
#include "tests/media/EbmlWriter.h"
#include "tests/media/MediaTestSupport.h"

#include <QTest>

using namespace quorvel;
namespace ebml = quorvel::test::ebml;
using quorvel::test::bytesOf;
using quorvel::test::fixture;

namespace {

// "codec WxH | time K|- cN [aN] | ..." or the error message.
QString summary(const QByteArray &data, const QString &name = QStringLiteral("clip.webm"))
{
    // Success and failure both end as a string, so a single "expected" column can hold either a
    // movie or an error message.
    try {
        const WebMParser::Movie movie = WebMParser::parse(bytesOf(data), name);
        QString out = QStringLiteral("%1 %2x%3").arg(movie.codecID).arg(movie.width).arg(movie.height);
        for (const WebMParser::Frame &frame : movie.frames) {
            // The payload appears only as its byte count, which is why rows with several blocks
            // give them different lengths: c3 against c4 tells which block produced the frame.
            out += QStringLiteral(" | %1 %2 c%3").arg(frame.time).arg(frame.isKey ? "K" : "-").arg(frame.colour.size());
            if (frame.alpha)
                out += QStringLiteral(" a%1").arg(frame.alpha->size());
        }
        return out;
    } catch (const ImportError &error) {
        return error.message();
    }
}

// The message contains the name given to the parser, so it matches only when the data is parsed as
// "clip.webm", the default in summary().
const QString unreadable = QStringLiteral("“clip.webm” isn't a WebM video Quorvel can read.");

QByteArray group(const QList<QByteArray> &children)
{
    return ebml::element(ebml::BlockGroup, ebml::list(children));
}

// With the default flags of 0x00 a Block in a group still comes out as a key frame; there it is a
// ReferenceBlock that makes it non-key.
QByteArray block(std::uint8_t flags = 0x00, const QByteArray &payload = "abc", std::uint64_t track = 1,
                 std::int16_t relative = 0)
{
    return ebml::element(ebml::Block, ebml::blockBody(track, relative, flags, payload));
}

QByteArray additions(const QList<QByteArray> &mores)
{
    return ebml::element(ebml::BlockAdditions, ebml::list(mores));
}

// A one-cluster file with TimecodeScale 1, so frame times are plain ticks.
QByteArray oneCluster(const QList<QByteArray> &children, std::optional<std::uint64_t> timecode = 0)
{
    // Passing std::nullopt builds the cluster without a Timecode, which differs from passing 0.
    return ebml::file({ebml::info(1), ebml::vp9Tracks(), ebml::cluster(timecode, children)});
}

} // namespace

// Qt Test finds the private slots by name and runs each test once per row of the slot with the
// same name plus "_data", so the two names must change together.
class TestWebMParser : public QObject {
    Q_OBJECT

private slots:
    void structures_data();
    void structures();
    void fixtures_data();
    void fixtures();
    void alphaBytesAreVP9Frames();
    void defaultDuration_data();
    void defaultDuration();
    void truncationNeverCrashes_data();
    void truncationNeverCrashes();
};

// Each row pairs a built file with the summary() text it must give. A bare "V_VP9 64x48" means
// that the file parsed but the block yielded no frame, which is a different result from the
// unreadable message.
void TestWebMParser::structures_data()
{
    using namespace ebml;
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");

    const QString vp9 = QStringLiteral("V_VP9 64x48");

    // Bit 0x80 of a SimpleBlock's flags marks a key frame.
    QTest::newRow("key simple block") << oneCluster({simpleBlock(1, 0, 0x80, "abc")}) << vp9 + " | 0 K c3";
    QTest::newRow("non-key simple block") << oneCluster({simpleBlock(1, 0, 0x00, "abcd")}) << vp9 + " | 0 - c4";
    // Bits 0x06 of the flags select the lacing, so 0x82, 0x84 and 0x86 are key blocks with the
    // three lacing kinds. A laced block is skipped without failing the file.
    QTest::newRow("Xiph lacing") << oneCluster({simpleBlock(1, 0, 0x82, "abc")}) << vp9;
    QTest::newRow("fixed lacing") << oneCluster({simpleBlock(1, 0, 0x84, "abc")}) << vp9;
    QTest::newRow("EBML lacing") << oneCluster({simpleBlock(1, 0, 0x86, "abc")}) << vp9;
    QTest::newRow("other track") << oneCluster({simpleBlock(2, 0, 0x80, "abc")}) << vp9;
    QTest::newRow("empty payload") << oneCluster({simpleBlock(1, 0, 0x80, "")}) << vp9;
    // The body has two bytes, one for the track number and one more, while a block header also
    // needs a two-byte timecode and a flags byte. The block is skipped.
    QTest::newRow("block header longer than body")
        << oneCluster({element(SimpleBlock, vint(1) + QByteArray(1, '\0'))}) << vp9;

    // 300 bytes is more than a one-byte EBML size can express (126 at most), so the row also
    // covers multi-byte sizes.
    QTest::newRow("alpha with BlockAddID 1")
        << oneCluster({group({block(), additions({blockMore(QByteArray(300, 'x'))})})}) << vp9 + " | 0 K c3 a300";
    QTest::newRow("BlockAddID 2 is not alpha")
        << oneCluster({group({block(), additions({blockMore(QByteArray(300, 'x'), 2)})})}) << vp9 + " | 0 K c3";
    QTest::newRow("absent BlockAddID means 1")
        << oneCluster({group({block(), additions({blockMore(QByteArray(300, 'x'), std::nullopt)})})})
        << vp9 + " | 0 K c3 a300";
    // An element that is present but empty reads as 0, unlike an absent one, which takes the
    // default of 1. With ID 0 the addition is not alpha.
    QTest::newRow("empty BlockAddID reads 0") << oneCluster(
        {group({block(), additions({element(BlockMore, element(BlockAddID, {}) + element(BlockAdditional, "xy"))})})})
                                              << vp9 + " | 0 K c3";
    // Alpha of zero length counts as no alpha, so the summary has no "a0".
    QTest::newRow("empty BlockAdditional")
        << oneCluster({group({block(), additions({blockMore(QByteArray(""))})})}) << vp9 + " | 0 K c3";
    // The sizes 5, 7 and 2 identify the additions. The second one with ID 1 replaces the first,
    // and the one with ID 3 leaves it alone, hence a7.
    QTest::newRow("later alpha replaces earlier")
        << oneCluster({group({block(), additions({blockMore("12345"), blockMore("1234567"), blockMore("12", 3)})})})
        << vp9 + " | 0 K c3 a7";
    QTest::newRow("ReferenceBlock beats key flag")
        << oneCluster({group({block(0x80), uintElement(ReferenceBlock, 1)})}) << vp9 + " | 0 - c3";
    // A group gives at most one frame: c6 comes from the second Block and the first leaves no
    // trace.
    QTest::newRow("last Block wins") << oneCluster({group({block(0, "abc"), block(0, "abcdef")})}) << vp9 + " | 0 K c6";
    QTest::newRow("group without Block") << oneCluster({group({additions({blockMore("12345")})})}) << vp9;
    QTest::newRow("laced Block in group") << oneCluster({group({block(0x02)})}) << vp9;

    // The time is (5 + 2) * 1 = 7. Multiplying by the stored 0 would put every frame at time 0.
    QTest::newRow("TimecodeScale 0 behaves as 1")
        << file({info(0), vp9Tracks(), cluster(5, {simpleBlock(1, 2, 0x80, "abc")})}) << vp9 + " | 7 K c3";
    // The relative timecode is signed: (2000 - 40) * 1,000,000 = 1,960,000,000 ns.
    QTest::newRow("negative relative timecode")
        << file({info(1'000'000), vp9Tracks(), cluster(2000, {simpleBlock(1, -40, 0x80, "abc")})})
        << vp9 + " | 1960000000 K c3";
    QTest::newRow("cluster without Timecode")
        << oneCluster({simpleBlock(1, 9, 0x80, "abc")}, std::nullopt) << vp9 + " | 9 K c3";
    // 2 * 5 = 10; the first scale would have given 6.
    QTest::newRow("last TimecodeScale wins")
        << file({element(Info, uintElement(TimecodeScale, 3) + uintElement(TimecodeScale, 5)), vp9Tracks(),
                 cluster(2, {simpleBlock(1, 0, 0x80, "abc")})})
        << vp9 + " | 10 K c3";

    // The second entry has type 0, yet its V_ codec prefix is enough to make it the video track.
    // The c4 frame shows that blocks are then matched to track number 2, not to the first entry.
    QTest::newRow("audio entry first") << file(
        {info(1), tracks({trackEntry(1, 2, "A_OPUS", 0, 0), trackEntry(2, 0, "V_VP9")}),
         cluster(0, {simpleBlock(1, 0, 0x80, "abc"), simpleBlock(2, 0, 0x80, "abcd")})})
                                       << vp9 + " | 0 K c4";
    // Once a video entry is chosen, a later one changes neither codec nor size, and blocks of its
    // track are skipped.
    QTest::newRow("first video entry stays")
        << file({info(1), tracks({trackEntry(1, 1, "V_VP9"), trackEntry(2, 1, "V_VP8", 32, 32)}),
                 cluster(0, {simpleBlock(2, 0, 0x80, "abc")})})
        << vp9;
    // Type 1 is enough without the V_ prefix. The file has no Info and no clusters either, so a
    // movie without frames is a valid result.
    QTest::newRow("type 1 without V_ prefix")
        << file({tracks({trackEntry(1, 1, "XYZ")})}) << QStringLiteral("XYZ 64x48");
    QTest::newRow("NUL-padded CodecID") << file({tracks({trackEntry(1, 1, QByteArray("V_VP9\0\0", 7))})}) << vp9;
    // Byte 0xFF becomes U+00FF, a Latin-1 reading. Decoding as UTF-8 would turn it into a
    // replacement character.
    QTest::newRow("a CodecID keeps each byte as one character")
        << file({tracks({trackEntry(1, 1, QByteArray("V_\xff", 3))})}) << QStringLiteral("V_\u00FF 64x48");
    // The ID is cut to 256 characters: "V_" plus 254 of the 5000 X.
    QTest::newRow("overlong CodecID is cut") << file({tracks({trackEntry(1, 1, "V_" + QByteArray(5000, 'X'), 0, 0)})})
                                             << QStringLiteral("V_") + QString(254, 'X') + " 0x0";
    QTest::newRow("no size") << file({tracks({trackEntry(1, 1, "V_VP9", 0, 0)})}) << QStringLiteral("V_VP9 0x0");
    QTest::newRow("video track without CodecID, with frames")
        << file({tracks({trackEntry(1, 1, QByteArray())}), cluster(0, {simpleBlock(1, 0, 0x80, "abc")})}) << unreadable;
    QTest::newRow("audio only") << file(
        {tracks({trackEntry(1, 2, "A_OPUS", 0, 0)}), cluster(0, {simpleBlock(1, 0, 0x80, "abc")})})
                                << unreadable;

    QTest::newRow("no Segment") << header() << unreadable;
    QTest::newRow("empty file") << QByteArray() << unreadable;
    // A valid Segment follows, but an element of unknown size gives no length to skip, so the
    // search for the Segment ends there.
    QTest::newRow("unknown-size element before Segment")
        << header() + unknownElement(Void, {}) + element(Segment, vp9Tracks()) << unreadable;
    // A first byte of 0x00 has no length marker for an element ID, so nothing after it can be
    // located, although a good Segment follows.
    QTest::newRow("malformed header before Segment")
        << QByteArray("\x00\x01", 2) + element(Segment, vp9Tracks()) << unreadable;
    QTest::newRow("only the first Segment")
        << file({info(1), vp9Tracks(), cluster(1, {simpleBlock(1, 0, 0x80, "abc")})})
            + element(Segment,
                      list({tracks({trackEntry(1, 1, "V_VP8")}), cluster(2, {simpleBlock(1, 0, 0x80, "abcdef")})}))
        << vp9 + " | 1 K c3";
    QTest::newRow("unknown-size Segment") << header()
            + unknownElement(Segment, list({info(1), vp9Tracks(), cluster(4, {simpleBlock(1, 0, 0x80, "abc")})}))
                                          << vp9 + " | 4 K c3";

    // A new Cluster ends one of unknown size. The second has no Timecode, so its frame is at 0 + 1
    // = 1; a base carried over from the first would give 11.
    QTest::newRow("unknown-size cluster then cluster") << file(
        {info(1), vp9Tracks(), unknownElement(Cluster, uintElement(Timecode, 10) + simpleBlock(1, 0, 0x80, "abc")),
         cluster(std::nullopt, {simpleBlock(1, 1, 0x00, "abcd")})})
                                                       << vp9 + " | 10 K c3 | 1 - c4";
    // The block inside Cues is a key block of four bytes. If Cues were taken as part of the open
    // cluster, an extra "10 K c4" would appear.
    QTest::newRow("Cues end an unknown-size cluster") << file(
        {info(1), vp9Tracks(), unknownElement(Cluster, uintElement(Timecode, 10) + simpleBlock(1, 0, 0x80, "abc")),
         element(Cues, simpleBlock(1, 0, 0x80, "cues")), cluster(20, {simpleBlock(1, 0, 0x00, "abcd")})})
                                                      << vp9 + " | 10 K c3 | 20 - c4";
    // The two zero bytes are not a valid element header, so the "zz" block after them is lost. The
    // cluster's known size still tells where the next one starts.
    QTest::newRow("malformed child ends only its cluster")
        << file({info(1), vp9Tracks(),
                 cluster(1, {simpleBlock(1, 0, 0x80, "abc"), QByteArray(2, '\0'), simpleBlock(1, 1, 0x80, "zz")}),
                 cluster(2, {simpleBlock(1, 0, 0x80, "abcd")})})
        << vp9 + " | 1 K c3 | 2 K c4";
    // With unknown size there is no end to jump to after the malformed bytes, so the following
    // cluster is lost too.
    QTest::newRow("malformed child ends an unknown-size cluster and the Segment")
        << file({info(1), vp9Tracks(), unknownElement(Cluster, simpleBlock(1, 0, 0x80, "abc") + QByteArray(2, '\0')),
                 cluster(2, {simpleBlock(1, 0, 0x80, "abcd")})})
        << vp9 + " | 0 K c3";
    // The block claims 100 bytes but its cluster ends after the three payload bytes, so the frame
    // is c3. The 200-byte Void keeps the claimed range inside the file, so the cut comes from the
    // cluster and not from the end of the data.
    QTest::newRow("block size cut to its cluster") << file(
        {info(1), vp9Tracks(), element(Cluster, elementWithSize(SimpleBlock, 100, blockBody(1, 0, 0x80, "abc"))),
         cluster(2, {simpleBlock(1, 0, 0x80, "abcd")}), element(Void, QByteArray(200, '\0'))})
                                                   << vp9 + " | 0 K c3 | 2 K c4";
    QTest::newRow("block cut off by the end of the file") << oneCluster({simpleBlock(1, 0, 0x80, "abc")})
            + elementWithSize(SimpleBlock, 100, blockBody(1, 0, 0x80, "abc"))
                                                          << vp9 + " | 0 K c3";

    // Values that do not fit 64-bit arithmetic skip the block.
    QTest::newRow("cluster timecode 2^63")
        << oneCluster({simpleBlock(1, 0, 0x80, "abc")}, std::uint64_t(1) << 63) << vp9;
    // The base is 2^63 - 1. Adding 1 overflows and drops that block alone; adding -1 gives
    // 9223372036854775806, so the next block is kept.
    QTest::newRow("cluster timecode plus relative overflows")
        << oneCluster({simpleBlock(1, 1, 0x80, "abc"), simpleBlock(1, -1, 0x80, "abcd")}, (std::uint64_t(1) << 63) - 1)
        << vp9 + " | 9223372036854775806 K c4";
    // The scale of 2^64 - 1 is capped at 2^63 - 1. Relative 1 and -1 then give plus and minus
    // 9223372036854775807, while relative 2 overflows and its c4 block is skipped.
    QTest::newRow("huge TimecodeScale") << file(
        {element(Info, uintElement(TimecodeScale, ~std::uint64_t(0))), vp9Tracks(),
         cluster(0, {simpleBlock(1, 1, 0x80, "abc"), simpleBlock(1, 2, 0x80, "abcd"), simpleBlock(1, -1, 0x80, "ab")})})
                                        << vp9 + " | 9223372036854775807 K c3 | -9223372036854775807 K c2";
    // Values above the signed 64-bit range are capped at 2^63 - 1 instead of turning negative. The
    // entry has no TrackType, so the V_ prefix alone selects it.
    QTest::newRow("PixelWidth with the top bit set") << file({tracks(
        {element(TrackEntry,
                 uintElement(TrackNumber, 1) + element(CodecID, "V_VP9")
                     + element(Video, uintElement(PixelWidth, ~std::uint64_t(0), 8) + uintElement(PixelHeight, 7)))})})
                                                     << QStringLiteral("V_VP9 9223372036854775807x7");
    // The first eight bytes read as 2 and the trailing 0x07 is ignored, so the time is 3 * 2 = 6.
    QTest::newRow("nine-byte integer reads its first eight")
        << file({element(Info, element(TimecodeScale, QByteArray("\x00\x00\x00\x00\x00\x00\x00\x02\x07", 9))),
                 vp9Tracks(), cluster(3, {simpleBlock(1, 0, 0x80, "abc")})})
        << vp9 + " | 6 K c3";

    // A child header that reaches past its parent: the body is empty, never
    // reversed.
    QTest::newRow("CodecID header past its entry") << file(
        {element(Tracks,
                 elementWithSize(TrackEntry, 7,
                                 uintElement(TrackNumber, 1) + uintElement(TrackType, 1) + element(CodecID, "V_VP9")))})
                                                   << unreadable;
    // A size of 1 covers just the Block's one-byte ID, leaving its size and body outside the
    // group. Neither this Block nor the simple block after it gives a frame.
    QTest::newRow("Block header past its group")
        << oneCluster({elementWithSize(BlockGroup, 1, block()), simpleBlock(1, 0, 0x80, "abc")}) << vp9;
}

void TestWebMParser::defaultDuration_data()
{
    using namespace ebml;
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("expected");

    // The bytes in "more" follow the fixed children unchanged, so a row can add a DefaultDuration
    // or pass an empty array for none.
    const auto entry = [](std::uint64_t number, std::uint64_t type, const QByteArray &codec, const QByteArray &more) {
        return element(TrackEntry,
                       uintElement(TrackNumber, number) + uintElement(TrackType, type) + element(CodecID, codec)
                           + more);
    };
    const QByteArray frame = cluster(0, {simpleBlock(1, 0, 0x80, "abc")});
    QTest::newRow("absent") << file({vp9Tracks(), frame}) << qint64(0);
    QTest::newRow("40 ms") << file({tracks({entry(1, 1, "V_VP9", uintElement(DefaultDuration, 40'000'000))}), frame})
                           << qint64(40'000'000);
    // Nanoseconds whatever the TimecodeScale.
    QTest::newRow("not scaled") << file(
        {info(1000), tracks({entry(1, 1, "V_VP9", uintElement(DefaultDuration, 33'366'667))}), frame})
                                << qint64(33'366'667);
    // The audio entry comes first and has 20 ms; its value must not end up on the video track,
    // which has none and so reports 0.
    QTest::newRow("only the video track's") << file(
        {tracks({entry(2, 2, "A_OPUS", uintElement(DefaultDuration, 20'000'000)), entry(1, 1, "V_VP9", {})}), frame})
                                            << qint64(0);
    // The result is signed, so a value with the top bit set is capped at INT64_MAX.
    QTest::newRow("top bit set") << file(
        {tracks({entry(1, 1, "V_VP9", uintElement(DefaultDuration, ~std::uint64_t(0), 8))}), frame})
                                 << qint64(INT64_MAX);
}

void TestWebMParser::defaultDuration()
{
    QFETCH(QByteArray, data);
    QFETCH(qint64, expected);
    // There is no catch here: each row has to be a file that parses, since an error message could
    // not be compared with a number.
    QCOMPARE(WebMParser::parse(bytesOf(data), QStringLiteral("clip.webm")).defaultDuration, expected);
}

void TestWebMParser::structures()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    QCOMPARE(summary(data), expected);
}

void TestWebMParser::fixtures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("opaque") << "opaque.webm"
                            << "V_VP9 64x64 K--K-- 0 100 200 300 400 500";
    // A key frame shows as K even when it has alpha, so the first letter does not reveal it.
    // alphaBytesAreVP9Frames() checks alpha on every frame of the same file.
    QTest::newRow("alpha") << "alpha.webm"
                           << "V_VP9 64x64 Kaaa 0 100 200 300";
    QTest::newRow("switching size") << "resized.webm"
                                    << "V_VP9 64x36 KaaKaa 0 100 200 300 400 500";
    QTest::newRow("Matroska") << "clip.mkv"
                              << "V_VP9 64x64 K-- 0 100 200";
    // Times stay as stored: the first frame is at 2000 ms and is not shifted to 0.
    QTest::newRow("start offset") << "start2s.webm"
                                  << "V_VP9 64x64 K-- 2000 2100 2200";
    QTest::newRow("VP8") << "vp8.webm"
                         << "V_VP8 64x64 K-- 0 100 200";
    QTest::newRow("audio only") << "audio.webm"
                                << "“audio.webm” isn't a WebM video Quorvel can read.";
}

// Codec, size, one letter per frame (K key, a alpha, - neither), and the
// times in milliseconds.
void TestWebMParser::fixtures()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QByteArray data = fixture(name);
    QString actual;
    try {
        const WebMParser::Movie movie = WebMParser::parse(bytesOf(data), name);
        actual = QStringLiteral("%1 %2x%3 ").arg(movie.codecID).arg(movie.width).arg(movie.height);
        for (const auto &frame : movie.frames) {
            // Ranges are half-open, so an end equal to the file size is valid. A start of 0 is
            // not, because container headers precede any frame.
            QVERIFY(frame.colour.start > 0 && frame.colour.end <= data.size() && !frame.colour.isEmpty());
            actual += frame.isKey ? 'K' : (frame.alpha ? 'a' : '-');
        }
        // A second pass keeps the letters together as one run ahead of the times. Frame times are
        // nanoseconds, hence the division by 1,000,000.
        for (const auto &frame : movie.frames)
            actual += QStringLiteral(" %1").arg(frame.time / 1'000'000);
    } catch (const ImportError &error) {
        actual = error.message();
    }
    QCOMPARE(actual, expected);
}

// Checks that the alpha ranges point at real frame data by looking up the bytes behind them.
// Frames hold offsets, so the file's bytes must stay at hand while they are examined.
void TestWebMParser::alphaBytesAreVP9Frames()
{
    const QByteArray data = fixture("alpha.webm");
    const WebMParser::Movie movie = WebMParser::parse(bytesOf(data), "alpha.webm");
    QVERIFY(!movie.frames.empty());
    for (const auto &frame : movie.frames) {
        QVERIFY(frame.alpha.has_value());
        QVERIFY(frame.alpha->end <= data.size());
        // Alpha may lie before or after the colour data, but the two must not overlap. Touching is
        // allowed, since the end is exclusive.
        QVERIFY(frame.alpha->start >= frame.colour.end || frame.alpha->end <= frame.colour.start);
        // Both begin with a VP9 frame marker (binary 10).
        QCOMPARE(std::uint8_t(data.at(qsizetype(frame.colour.start))) & 0xC0, 0x80);
        // The mask 0xC0 keeps the top two bits: a byte of 0x82, for example, gives 0x80.
        QCOMPARE(std::uint8_t(data.at(qsizetype(frame.alpha->start))) & 0xC0, 0x80);
    }
}

void TestWebMParser::truncationNeverCrashes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("opaque") << fixture("opaque.webm");
    QTest::newRow("alpha") << fixture("alpha.webm");
    // Four frames that cover the cases a cut can hit: a simple block, a group with alpha, a
    // cluster of unknown size and a group with a ReferenceBlock after its Block.
    QTest::newRow("synthetic") << ebml::file(
        {ebml::info(1'000'000), ebml::vp9Tracks(),
         ebml::cluster(1,
                       {ebml::simpleBlock(1, 0, 0x80, "abc"), group({block(), additions({ebml::blockMore("12345")})})}),
         ebml::unknownElement(ebml::Cluster, ebml::uintElement(ebml::Timecode, 5) + ebml::simpleBlock(1, 3, 0, "xyz")),
         ebml::cluster(9, {group({block(0x80, "ab"), ebml::uintElement(ebml::ReferenceBlock, 2)})})});
}

// Every prefix of a file either fails with the reader's message or yields a
// prefix of the whole file's frames: a cut block is skipped, never returned
// shortened.
void TestWebMParser::truncationNeverCrashes()
{
    QFETCH(QByteArray, data);
    const WebMParser::Movie whole = WebMParser::parse(bytesOf(data), "clip.webm");
    // Without enough frames in the whole file, the comparisons in the loop would have little or
    // nothing to check.
    QVERIFY(whole.frames.size() >= 3);
    // Starts with the empty file and stops one byte short of the full one. Every length is copied
    // and parsed anew, so the cost grows with the square of the size and the inputs need to stay
    // small.
    for (qsizetype length = 0; length < data.size(); ++length) {
        const QByteArray prefix = data.left(length);
        try {
            const WebMParser::Movie movie = WebMParser::parse(bytesOf(prefix), "clip.webm");
            QVERIFY2(movie.frames.size() <= whole.frames.size(), qPrintable(QString::number(length)));
            // A prefix may parse and still have no frames; its codec is then left unchecked.
            if (!movie.frames.empty())
                QCOMPARE(movie.codecID, whole.codecID);
            // Comparing at equal indexes also rules out a frame missing from the middle, which a
            // check of the count alone would let through.
            for (size_t i = 0; i < movie.frames.size(); ++i)
                QVERIFY2(movie.frames[i] == whole.frames[i],
                         qPrintable(QStringLiteral("length %1 frame %2").arg(length).arg(i)));
        } catch (const ImportError &error) {
            QCOMPARE(error.message(), unreadable);
        }
    }
}

// Creates a main() with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestWebMParser)
#include "tst_webmparser.moc"
