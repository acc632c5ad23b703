/*
 * Builds ZIP archives in memory with ZipWriter, many of them wrong in one chosen way, and pins
 * what ZipArchive makes of them: number reads, the end record, the listing, name decoding and
 * entry data. Each data-driven slot takes its rows from its _data twin. The helpers listed() and
 * firstData() turn either outcome, a result or an ImportError, into one string, so a row needs a
 * single expected text. Damage comes from fields set on the writer or an entry, or from bytes
 * patched after build(). The tests share no state, so their order doesn't matter.
 */
#include "Quorvel/importer/ExtractionBudget.h"
#include "Quorvel/importer/MemoryExtractionSink.h"
#include "Quorvel/importer/MemoryZipSource.h"
#include "Quorvel/importer/ZipArchive.h"
#include "Quorvel/model/ImportError.h"
#include "tests/importer/ZipWriter.h"

#include <QTest>

using namespace quorvel;
using quorvel::test::ZipWriter;
using Entry = quorvel::test::ZipWriter::Entry;

// Lets the entryData rows carry a whole ZipWriter in a column. The macro specialises a Qt
// template, so it has to stay at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(quorvel::test::ZipWriter)

namespace {

// One more than the largest signed 64-bit value, so it turns negative once converted to a signed
// 64-bit type. Rows that use it catch a bounds check done after such a conversion.
constexpr std::uint64_t big = std::uint64_t(1) << 63;

// "path m<method> c<compressed> s<size> o<offset>; ..." or the error message.
QString listed(const QByteArray &archive)
{
    MemoryZipSource source(archive);
    try {
        QStringList parts;
        // The archive name given here is the one quoted in the expected messages. The arg() calls
        // fill their markers one after another, path first, so a path used in a row must not hold
        // a marker such as "%2".
        for (const ZipArchive::Entry &entry : ZipArchive::entries(source, QStringLiteral("pack.zip")))
            parts << QStringLiteral("%1 m%2 c%3 s%4 o%5")
                         .arg(entry.path)
                         .arg(entry.method)
                         .arg(entry.compressedSize)
                         .arg(entry.size)
                         .arg(entry.localHeaderOffset);
        // An archive without entries gives "", so a row that expects "" stands for a listing that
        // succeeded and found nothing, not for an error.
        return parts.join(QStringLiteral("; "));
    } catch (const ImportError &error) {
        return error.message();
    }
}

// The first entry's bytes, or the error message.
QString firstData(const QByteArray &archive)
{
    MemoryZipSource source(archive);
    try {
        // The listing has to come first, since data() works from an Entry it returned. With an
        // empty listing, value(0) yields a default-constructed Entry where an index would assert.
        const QList<ZipArchive::Entry> list = ZipArchive::entries(source, QStringLiteral("pack.zip"));
        QByteArray bytes;
        ZipArchive::data(list.value(0), source, [&](const char *data, std::size_t size) {
            // Holds data() to chunks of at most 256 KiB. When this fails, QVERIFY marks the test
            // as failed but returns from the lambda alone, so the chunk is left out and the
            // comparison in the caller goes wrong too.
            QVERIFY(size <= 256 * 1024);
            bytes.append(data, qsizetype(size));
        });
        // The prefix keeps an entry without bytes ("bytes:") apart from a message, and hex keeps a
        // failed comparison readable for binary content.
        return QStringLiteral("bytes:") + QString::fromLatin1(bytes.toHex());
    } catch (const ImportError &error) {
        return error.message();
    }
}

// The expected side of firstData(). Both must use the same prefix and the same hex form, so change
// them together.
QString bytesText(const QByteArray &bytes)
{
    return QStringLiteral("bytes:") + QString::fromLatin1(bytes.toHex());
}

// Builds a ZIP64 extra block: the 16-bit ID 1, a 16-bit length, then the 64-bit values. Their
// order is size, compressed size, local header offset, and a value belongs in the block only if
// its 32-bit field holds the placeholder 0xFFFFFFFF.
QByteArray zip64Extra(std::initializer_list<std::uint64_t> values, int declaredLength = -1)
{
    QByteArray extra;
    ZipWriter::put16(extra, 1);
    // The default of -1 stands for the true length, 8 bytes a value. A length of 0 or more is
    // written as given, even when it contradicts the values that follow, so that a row can lie
    // about it.
    ZipWriter::put16(extra, declaredLength >= 0 ? std::uint64_t(declaredLength) : values.size() * 8);
    for (std::uint64_t value : values)
        ZipWriter::put64(extra, value);
    return extra;
}

// Leaves the other fields of the writer at their defaults, so a row shows just the ones it
// changes.
ZipWriter writer(QList<Entry> entries)
{
    ZipWriter zip;
    zip.entries = std::move(entries);
    return zip;
}

} // namespace

// QTest runs the private slots, and feeds a slot the rows of the slot that has its name plus
// "_data". A new test must therefore be a private slot, and a renamed one needs its twin renamed
// with it.
class TestZipArchive : public QObject {
    Q_OBJECT

private slots:
    void numbersStayInside();
    void endRecord_data();
    void endRecord();
    void listing_data();
    void listing();
    void names_data();
    void names();
    void entryData_data();
    void entryData();
    void largeEntryStreamsInChunks();
    void damageAtEveryByte();
    void archiveNamesKeepTheirMarkers_data();
    void archiveNamesKeepTheirMarkers();
};

void TestZipArchive::numbersStayInside()
{
    const QByteArray bytes = QByteArray::fromHex("0102030405060708");
    // The bytes count upwards, so a wrong byte order or offset shows in the result: 01 02 read as
    // little-endian is 0x0201.
    QCOMPARE(ZipArchive::readUInt16(bytes, 0), 0x0201);
    QCOMPARE(ZipArchive::readUInt32(bytes, 4), 0x08070605u);
    QCOMPARE(ZipArchive::readUInt64(bytes, 0), 0x0807060504030201ull);
    // A read that would cross the end gives 0, not a partial number. Two bytes at offset 7 would
    // need offsets 7 and 8, and the last offset is 7.
    QCOMPARE(ZipArchive::readUInt16(bytes, 7), 0);
    QCOMPARE(ZipArchive::readUInt32(bytes, 5), 0u);
    QCOMPARE(ZipArchive::readUInt64(bytes, 1), 0ull);
    // The offset is 2^64 - 2, so offset + 4 wraps round to 2 and would pass a check written as
    // "offset + 4 <= size". The read must still give 0.
    QCOMPARE(ZipArchive::readUInt32(bytes, ~std::uint64_t(0) - 1), 0u);
}

void TestZipArchive::endRecord_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("expected");

    const QString notZip = QStringLiteral("“pack.zip” isn't a ZIP archive Quorvel can open.");
    const QByteArray plain = writer({Entry::stored("a.txt", "hi")}).build();
    ZipWriter commented = writer({Entry::stored("a.txt", "hi")});
    // 65,535 is the most the 16-bit comment length can say, so the end record lies as far from the
    // end of the file as the format allows.
    commented.comment = QByteArray(65'535, 'c');
    // A comment that holds an end signature of its own: the search runs
    // backwards, so the comment's fake record is found first.
    ZipWriter fakeInComment = writer({Entry::stored("a.txt", "hi")});
    // The signature and 18 zero bytes form a complete 22-byte end record with a count of 0. That
    // is why its row expects an empty listing and not a.txt.
    fakeInComment.comment = QByteArray::fromHex("504b0506") + QByteArray(18, '\0');

    QTest::newRow("empty file") << QByteArray() << notZip;
    // An end record without a comment takes 22 bytes, so 21 is the longest file that is too short
    // to hold one.
    QTest::newRow("21 bytes") << QByteArray(21, '\0') << notZip;
    QTest::newRow("no signature") << QByteArray(100'000, 'x') << notZip;
    QTest::newRow("just an end record") << QByteArray::fromHex("504b0506") + QByteArray(18, '\0') << "";
    QTest::newRow("plain") << plain << "a.txt m0 c2 s2 o0";
    QTest::newRow("longest comment") << commented.build() << "a.txt m0 c2 s2 o0";
    // One byte more than the longest comment puts the record just outside the range searched,
    // although the archive in front of the padding is intact.
    QTest::newRow("trailing bytes past the search") << plain + QByteArray(65'536, 'x') << notZip;
    QTest::newRow("record inside the comment") << fakeInComment.build() << "";
}

void TestZipArchive::endRecord()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, expected);
    QCOMPARE(listed(archive), expected);
}

void TestZipArchive::listing_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("expected");

    const QString damagedOrIncomplete = QStringLiteral("“pack.zip” is damaged or incomplete.");
    const QList<Entry> two{Entry::stored("a.txt", "hi"), Entry::stored("b.txt", "yo")};
    // A local header has 30 fixed bytes, so a.txt takes 30 + 5 for its name + 2 for its data = 37
    // bytes, and b.txt's header starts at 37.
    const QString both = QStringLiteral("a.txt m0 c2 s2 o0; b.txt m0 c2 s2 o37");

    QTest::newRow("two entries") << writer(two).build() << both;
    {
        ZipWriter zip = writer(two);
        // Both headers are still there, but the count in the end record limits the walk, so none
        // is listed.
        zip.count = 0;
        QTest::newRow("count 0") << zip.build() << "";
    }
    {
        ZipWriter zip = writer(two);
        zip.count = 1;
        QTest::newRow("count cuts the walk") << zip.build() << "a.txt m0 c2 s2 o0";
    }
    {
        ZipWriter zip = writer(two);
        // 0xFFFF is the 16-bit field's sign that the real count is in a ZIP64 end record. Without
        // a locator there is no such record, and the walk goes on for as long as it finds headers.
        zip.count = 0xFFFF;
        QTest::newRow("0xFFFF without locator walks to the end") << zip.build() << both;
    }
    {
        ZipWriter zip = writer(two);
        zip.zip64End = true;
        QTest::newRow("ZIP64 end record") << zip.build() << both;
    }
    {
        ZipWriter zip = writer(two);
        // A directory that can't fit in the file is an error, unlike a walk that meets a bad
        // header further on, which ends with the entries found so far.
        zip.directorySize = 1'000'000;
        QTest::newRow("directory past the end") << zip.build() << damagedOrIncomplete;
    }
    {
        ZipWriter zip = writer(two);
        zip.directoryOffset = 1'000'000;
        QTest::newRow("directory offset past the end") << zip.build() << damagedOrIncomplete;
    }
    {
        ZipWriter zip = writer(two);
        // 10 bytes is less than the 46 fixed bytes of a single central header, yet both entries
        // are listed: the declared size doesn't stop the walk.
        zip.directorySize = 10;
        QTest::newRow("small declared size still walks") << zip.build() << both;
    }
    {
        ZipWriter zip = writer(two);
        // Offset 37 is b.txt's local header. It lies inside the file, so the bounds check passes,
        // and the walk stops at the first signature because it isn't that of a central header.
        zip.directoryOffset = 37;
        QTest::newRow("bad signature ends the walk quietly") << zip.build() << "";
    }
    {
        ZipWriter zip = writer(two);
        zip.count = 5;
        QTest::newRow("more declared than present") << zip.build() << both;
    }
    {
        // The second header's name would run past the end of the file.
        QByteArray archive = writer(two).build();
        // The second search starts one byte after the first match, so it finds b.txt's central
        // header and not a.txt's again.
        const qsizetype second = archive.indexOf("PK\x01\x02", archive.indexOf("PK\x01\x02") + 1);
        // Offset 28 of a central header holds the 16-bit name length. Both bytes are set to 0xFF,
        // which makes the name 65,535 bytes long.
        archive[second + 28] = '\xFF';
        archive[second + 29] = '\xFF';
        QTest::newRow("header past the end ends the walk") << archive << "a.txt m0 c2 s2 o0";
        // The oversized name length from the row above is still in place. The signature is broken
        // on top of it, and the result must stay the same.
        archive[second] = 'X';
        QTest::newRow("bad second signature") << archive << "a.txt m0 c2 s2 o0";
    }
    {
        Entry entry = Entry::stored("big.bin", "data");
        entry.zip64 = true;
        QTest::newRow("ZIP64 extra block") << writer({entry}).build() << "big.bin m0 c4 s4 o0";
        // The 32-bit fields still hold their placeholders but no block explains them, so
        // 4294967295 is listed as if it were the real value.
        entry.zip64Block = false;
        QTest::newRow("ZIP64 block missing keeps placeholders")
            << writer({entry}).build() << "big.bin m0 c4294967295 s4294967295 o4294967295";
    }
    {
        // Only the uncompressed size is a placeholder: the block holds one value.
        Entry entry = Entry::stored("a", "data");
        // Compressed size and offset keep their real values, so the reader has to take the block's
        // first value as the size. Expecting all three values in the block would misread it.
        entry.size = 0xFFFFFFFF;
        entry.centralExtra = zip64Extra({7});
        QTest::newRow("one placeholder, one value") << writer({entry}).build() << "a m0 c4 s7 o0";
        // The block's own length does not bound the reads, the field's end does.
        entry.centralExtra = zip64Extra({9}, 0);
        QTest::newRow("block length ignored") << writer({entry}).build() << "a m0 c4 s9 o0";
        // After the block's header the field has 4 bytes left, too few for a 64-bit value, so the
        // placeholder stays in the listing.
        entry.centralExtra = zip64Extra({}) + QByteArray(4, '\x01');
        QTest::newRow("value past the field keeps placeholder") << writer({entry}).build() << "a m0 c4 s4294967295 o0";
        QByteArray other;
        ZipWriter::put16(other, 0x5455);
        ZipWriter::put16(other, 5);
        other += QByteArray(5, '\0');
        // To reach the ZIP64 block the reader has to step over 4 header bytes and the 5 bytes
        // announced by the block before it.
        entry.centralExtra = other + zip64Extra({11});
        QTest::newRow("other blocks skipped") << writer({entry}).build() << "a m0 c4 s11 o0";
    }
    {
        Entry entry = Entry::stored("a", "data");
        entry.zip64 = true;
        entry.zip64Block = false;
        // Three different values show which goes where: the first is listed as the size, the
        // second as the compressed size, the third as the offset. Listing takes them as they are;
        // entryData checks what happens when they are used.
        entry.centralExtra = zip64Extra({big, big + 1, big + 2});
        QTest::newRow("ZIP64 values of 2^63 listed") << writer({entry}).build()
                                                     << "a m0 c9223372036854775809 s9223372036854775808 "
                                                        "o9223372036854775810";
    }
    {
        ZipWriter zip = writer(two);
        zip.zip64End = true;
        zip.directoryOffset = big;
        QTest::newRow("ZIP64 directory at 2^63") << zip.build() << damagedOrIncomplete;
        // The offset override is taken back so that the size alone is wrong. Added to an offset
        // above 0, a size of 2^64 - 1 wraps to a small number, which a check of the plain sum
        // would accept.
        zip.directoryOffset = std::nullopt;
        zip.directorySize = ~std::uint64_t(0);
        QTest::newRow("ZIP64 directory size 2^64-1") << zip.build() << damagedOrIncomplete;
    }
}

void TestZipArchive::listing()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, expected);
    QCOMPARE(listed(archive), expected);
}

void TestZipArchive::names_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("utf8Flag");
    QTest::addColumn<QString>("expected");

    QTest::newRow("flagged UTF-8") << QByteArray("caf\xC3\xA9.png") << true << QString::fromUtf8("café.png");
    // The literal is split because a hex escape takes in all the hex digits after it, and "b" is
    // one: "\xFFb" would be a single escape. The invalid byte becomes U+FFFD.
    QTest::newRow("flagged, invalid bytes") << QByteArray("a\xFF"
                                                          "b.png")
                                            << true
                                            << QString::fromUtf8("a\xEF\xBF\xBD"
                                                                 "b.png");
    QTest::newRow("unflagged valid UTF-8") << QByteArray("caf\xC3\xA9.png") << false << QString::fromUtf8("café.png");
    // The byte E9 followed by "." isn't valid UTF-8, so the name falls back to Latin-1, where E9
    // is "é".
    QTest::newRow("unflagged Latin-1") << QByteArray("caf\xE9.png") << false << QString::fromUtf8("café.png");
    // In CP437 the byte 82 is "é", but the fallback is Latin-1 here too, so the name gets the
    // control character U+0082 instead.
    QTest::newRow("unflagged CP437") << QByteArray("caf\x82.png") << false << QString::fromUtf8("caf\xC2\x82.png");
    QTest::newRow("astral") << QByteArray("\xF0\x9F\x98\x80.png") << false << QString::fromUtf8("\xF0\x9F\x98\x80.png");
}

void TestZipArchive::names()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, utf8Flag);
    QFETCH(QString, expected);
    // Each name is checked twice, by decodeName() alone and through a listed archive, so that a
    // flag not passed on from the central header is noticed as well.
    QCOMPARE(ZipArchive::decodeName(stored, utf8Flag), expected);

    Entry entry = Entry::stored(stored, "x");
    // Bit 11 of the general purpose flags says that the name is UTF-8.
    entry.flags = utf8Flag ? 0x0800 : 0;
    MemoryZipSource source(writer({entry}).build());
    QCOMPARE(ZipArchive::entries(source, QStringLiteral("pack.zip")).value(0).path, expected);
}

void TestZipArchive::entryData_data()
{
    QTest::addColumn<ZipWriter>("zip");
    QTest::addColumn<QString>("expected");

    const QByteArray text = QByteArray("overlay pack ").repeated(50);
    const auto fail
        = [](const char *what) { return QStringLiteral("“a.bin” in the archive %1").arg(QLatin1String(what)); };

    QTest::newRow("stored") << writer({Entry::stored("a.bin", "hello")}) << bytesText("hello");
    QTest::newRow("deflated") << writer({Entry::deflated("a.bin", text)}) << bytesText(text);
    {
        Entry entry = Entry::stored("a.bin", "hello");
        // For a stored entry the compressed size decides how much is read: all 5 bytes arrive
        // although the entry declares 2.
        entry.size = 2;
        QTest::newRow("stored keeps its compressed size") << writer({entry}) << bytesText("hello");
    }
    {
        Entry entry = Entry::deflated("a.bin", {});
        // These bytes aren't valid DEFLATE, so the row passes only if nothing is handed to the
        // decoder.
        entry.rawData = QByteArray("\xFF\xFF garbage");
        QTest::newRow("size 0 decodes nothing") << writer({entry}) << bytesText({});
    }
    {
        Entry entry = Entry::deflated("a.bin", text);
        entry.size = 10;
        // The checksum has to cover the 10 bytes that come out, not the 650 that the stream holds,
        // or the row would end in a CRC error.
        entry.crc = test::crcOf(text.first(10));
        QTest::newRow("output cut at the declared size") << writer({entry}) << bytesText(text.first(10));
    }
    {
        Entry entry = Entry::stored("a.bin", "hello");
        // One more than the real signature, 0x04034b50.
        entry.localSignature = 0x04034b51;
        QTest::newRow("bad local signature") << writer({entry}) << fail("is damaged.");
    }
    {
        Entry entry = Entry::stored("a.bin", "hello");
        entry.zip64 = true;
        entry.zip64Block = false;
        // The writer's own block is off while the placeholders stay, so these values take effect.
        // Each row below spoils one of them: the offset twice, then the compressed size, then the
        // size.
        entry.centralExtra = zip64Extra({5, 5, 1'000'000});
        QTest::newRow("local header past the end") << writer({entry}) << fail("is damaged.");
        entry.centralExtra = zip64Extra({5, 5, big});
        QTest::newRow("local header at 2^63") << writer({entry}) << fail("is damaged.");
        entry.centralExtra = zip64Extra({5, big, 0});
        QTest::newRow("compressed size 2^63") << writer({entry}) << fail("is incomplete.");
        entry.centralExtra = zip64Extra({~std::uint64_t(0), 5, 0});
        QTest::newRow("size 2^64-1") << writer({entry}) << fail("is damaged.");
        entry.zip64Block = true;
        entry.centralExtra.clear();
        QTest::newRow("ZIP64 sizes read") << writer({entry}) << bytesText("hello");
    }
    {
        Entry entry = Entry::stored("a.bin", "hello");
        // The whole archive is shorter than 1,000 bytes, so the entry's data would run past its
        // end.
        entry.compressedSize = 1'000;
        QTest::newRow("data past the end") << writer({entry}) << fail("is incomplete.");
        // Placeholders without a ZIP64 block stay as they are.
        entry.compressedSize = 0xFFFFFFFF;
        entry.size = 0xFFFFFFFF;
        QTest::newRow("compressed size stays 0xFFFFFFFF") << writer({entry}) << fail("is incomplete.");
    }
    {
        Entry entry = Entry::deflated("a.bin", text);
        // The low three bits of the first byte are all set: a final block of type 3, which DEFLATE
        // reserves, so decoding fails at once.
        entry.rawData = QByteArray("\xFF\xFF\xFF\xFF not deflate");
        QTest::newRow("corrupt DEFLATE") << writer({entry}) << fail("couldn't be decompressed.");
        entry.rawData = test::deflateRaw(text).first(20);
        QTest::newRow("DEFLATE cut short") << writer({entry}) << fail("couldn't be decompressed.");
        entry.rawData = std::nullopt;
        // The stream itself is whole again and ends after 650 bytes, one short of the declared
        // 651. A stream that ends early is an error, while one that goes on too long is cut.
        entry.size = text.size() + 1;
        QTest::newRow("DEFLATE shorter than declared") << writer({entry}) << fail("couldn't be decompressed.");
    }
    {
        Entry entry = Entry::deflated("a.bin", text);
        entry.crc = 0x12345678;
        QTest::newRow("CRC mismatch") << writer({entry}) << fail("is damaged.");
        Entry storedEntry = Entry::stored("a.bin", "hello");
        storedEntry.crc = 0;
        QTest::newRow("stored CRC mismatch") << writer({storedEntry}) << fail("is damaged.");
    }
    const QString unsupported = QStringLiteral("“a.bin” uses a ZIP compression method Quorvel doesn't support. Unzip "
                                               "the pack in your file manager and import the folder instead.");
    for (const std::uint16_t method : {1, 12, 14, 99}) {
        Entry entry = Entry::stored("a.bin", "hello");
        entry.method = method;
        QTest::addRow("method %d", method) << writer({entry}) << unsupported;
    }
    const QString encrypted
        = QStringLiteral("“a.bin” in the archive is encrypted. Quorvel can't open password-protected archives.");
    // Bits 0 and 6 both mark encryption, and either one alone must be enough to refuse the entry.
    for (const std::uint16_t flags : {0x0001, 0x0041, 0x0040}) {
        Entry entry = Entry::stored("a.bin", "hello");
        entry.flags = flags;
        QTest::addRow("encrypted, flags %#x", flags) << writer({entry}) << encrypted;
    }
}

void TestZipArchive::entryData()
{
    QFETCH(ZipWriter, zip);
    QFETCH(QString, expected);
    QCOMPARE(firstData(zip.build()), expected);
}

void TestZipArchive::largeEntryStreamsInChunks()
{
    // 3 MiB is 12 chunks of 256 KiB, and the 17 bytes more leave a short last one. The pattern
    // varies with the position, so a chunk that is lost, doubled or out of place changes the
    // result.
    QByteArray content(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char((i * 7919) >> 5);
    for (const Entry &entry : {Entry::deflated("big.bin", content), Entry::stored("big.bin", content)}) {
        const QByteArray archive = writer({entry}).build();
        QCOMPARE(firstData(archive), bytesText(content));
    }
}

// Every prefix of an archive, and the archive with any one byte changed,
// lists and extracts without a fault: an error, the whole archive (a cut or
// change in the comment) or files whose bytes are those of the whole (or
// empty: a folder entry whose "/" was changed).
void TestZipArchive::damageAtEveryByte()
{
    ZipWriter zip = writer({Entry::folder("images/"), Entry::deflated("images/a.txt", QByteArray("abc").repeated(40)),
                            Entry::stored("b.txt", "stored bytes")});
    zip.comment = "comment";
    const QByteArray archive = zip.build();

    MemoryZipSource wholeSource(archive);
    MemoryExtractionSink whole;
    ExtractionBudget wholeBudget;
    ZipArchive::extract(wholeSource, QStringLiteral("pack.zip"), whole, wholeBudget);
    // The folder entry isn't counted as a file.
    QCOMPARE(whole.files().size(), 2);
    const QList<QByteArray> contents = whole.files().values();

    const auto extracted = [](const QByteArray &bytes, bool *failed) {
        MemoryZipSource source(bytes);
        MemoryExtractionSink sink;
        ExtractionBudget budget;
        *failed = false;
        try {
            ZipArchive::extract(source, QStringLiteral("pack.zip"), sink, budget);
        } catch (const ImportError &) {
            *failed = true;
        }
        return sink.files();
    };
    for (qsizetype at = 0; at < archive.size(); ++at) {
        bool failed = false;
        const QHash<QString, QByteArray> cut = extracted(archive.first(at), &failed);
        // A cut that fails must fail before the first file is written, and one that succeeds must
        // give the complete set. The message is the position of the cut.
        QVERIFY2(failed ? cut.isEmpty() : cut == whole.files(), qPrintable(QString::number(at)));

        QByteArray changed = archive;
        // XOR with a value other than 0 changes the byte at each position.
        changed[at] = char(changed[at] ^ 0x5A);
        const QHash<QString, QByteArray> files = extracted(changed, &failed);
        // Names aren't compared, because a changed byte in a name gives another valid name. Files
        // from before a failing entry may remain here, so the failed flag isn't looked at.
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QVERIFY2(it.value().isEmpty() || contents.contains(it.value()), qPrintable(QString::number(at)));
    }
}

// An archive of 100 MiB, all zeros but an end record that lists a central
// directory of 80 MiB at its start; nothing of it is stored.
class HugeDirectorySource final : public ZipSource {
public:
    std::uint64_t size() const override { return length; }
    std::size_t read(std::uint64_t offset, char *into, std::size_t count) override
    {
        // Clamps the offset before subtracting, so a read beyond the end gives a count of 0 and
        // not a huge unsigned difference.
        count = std::size_t(std::min<std::uint64_t>(count, length - std::min(offset, length)));
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t at = offset + i;
            into[i] = at >= length - 22 ? end[qsizetype(at - (length - 22))] : '\0';
        }
        return count;
    }

private:
    static constexpr std::uint64_t length = std::uint64_t(100) << 20;
    // Signature, 4 zero bytes, both entry counts as 1, the directory size in little-endian, then 6
    // zero bytes for the directory offset and the comment length: 22 in all, which read() relies
    // on. The 80 MiB fit inside the 100, so the 64 MiB limit is what refuses the directory, not
    // the bounds check.
    const QByteArray end = [] {
        QByteArray record("PK\x05\x06", 4);
        record += QByteArray(4, '\0');
        record += QByteArray("\x01\x00\x01\x00", 4);
        const std::uint32_t directorySize = 80u << 20;
        for (int shift = 0; shift < 32; shift += 8)
            record += char((directorySize >> shift) & 0xFF);
        record += QByteArray(6, '\0');
        return record;
    }();
};

// An archive's name goes into its messages as it is, markers and all.
void TestZipArchive::archiveNamesKeepTheirMarkers_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "pack.zip";
    QTest::newRow("%1") << "pack%1.zip";
    QTest::newRow("every marker") << "%1 %2 %3 %L1.zip";
}

void TestZipArchive::archiveNamesKeepTheirMarkers()
{
    QFETCH(QString, name);
    HugeDirectorySource huge;
    try {
        ZipArchive::entries(huge, name);
        QFAIL("listed an 80 MiB directory");
    } catch (const ImportError &error) {
        // The expected text is joined with + because arg() would treat markers in the name as its
        // own.
        QCOMPARE(error.message(),
                 QStringLiteral("“") + name
                     + QStringLiteral("” lists more than 64 MiB of contents, more than Quorvel reads "
                                      "from one archive."));
    }
    // 14 bytes are too few for an end record, which leads to a different message. Its start is
    // enough to show that the name is unchanged.
    MemoryZipSource broken(QByteArray("not an archive"));
    try {
        ZipArchive::entries(broken, name);
        QFAIL("listed no archive");
    } catch (const ImportError &error) {
        QVERIFY(error.message().startsWith(QStringLiteral("“") + name + QStringLiteral("” ")));
    }
}

// Runs the tests without an application object. The class is defined in a .cpp file, so the moc
// output has to be included after it.
QTEST_APPLESS_MAIN(TestZipArchive)
#include "tst_ziparchive.moc"
