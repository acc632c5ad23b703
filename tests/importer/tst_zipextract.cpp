/*
 * Extracts archives to real folders and compares the disk, the returned file list and the error
 * text with what each row expects. extractInto() writes the archive to a temporary folder and
 * unpacks it into "out" beside it, and tree() renders the result as one sorted string. The tests
 * cover which entry names are written, skipped or changed, when the destination is refused, the
 * limits kept by ExtractionBudget, and what remains after an entry fails. Small archives come from
 * ZipWriter, and the last test reads ready-made ones from the test data folder. Each run has its
 * own temporary folder, because extraction refuses an "out" that exists.
 */
#include "Quorvel/importer/ExtractionBudget.h"
#include "Quorvel/importer/MemoryExtractionSink.h"
#include "Quorvel/importer/MemoryZipSource.h"
#include "Quorvel/importer/ZipArchive.h"
#include "Quorvel/model/ImportError.h"
#include "tests/importer/ZipWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace quorvel;
using quorvel::test::ZipWriter;
using Entry = quorvel::test::ZipWriter::Entry;

// Lets test rows carry a list of entries in a column. It has to stay at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(QList<quorvel::test::ZipWriter::Entry>)

namespace {

// Wraps the entries in a writer whose other fields keep their defaults; the archives here are
// spoiled through their entries or by patching the built bytes.
ZipWriter writer(QList<Entry> entries)
{
    ZipWriter zip;
    zip.entries = std::move(entries);
    return zip;
}

// "a/; a/b.png=x; c.bin=<40 bytes>" for everything under folder (hidden
// names, FIFOs and links included), sorted; "-" when the folder is missing.
QString tree(const QString &folder)
{
    // Keeps a folder that was never made ("-") apart from one that was made and stayed empty ("").
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("-");
    QStringList lines;
    // QDir::System is what makes the iterator report FIFOs and dangling links, and Hidden brings
    // in names with a leading dot, such as temporary files left behind.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QString line = path.mid(folder.size() + 1);
        // Links are tested first because isDir() follows a link and would report one to a folder
        // as a folder.
        if (info.isSymLink()) {
            line += QStringLiteral("@");
        } else if (info.isDir()) {
            line += QLatin1Char('/');
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            line += QLatin1Char('=')
                + (bytes.size() <= 32 ? QString::fromUtf8(bytes) : QStringLiteral("<%1 bytes>").arg(bytes.size()));
        }
        lines << line;
    }
    // The iterator's order depends on the file system, so without sorting the expected strings
    // wouldn't be stable.
    lines.sort();
    return lines.join(QStringLiteral("; "));
}

// Returns the path so that a call can stand directly where an archive path is wanted, or an empty
// string if the file couldn't be opened.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return path;
}

// Extracts into a new folder "out" of dir; the error message, or "" and the
// written files (relative) in *written.
QString extractInto(const QTemporaryDir &dir, const QByteArray &archive, QStringList *written = nullptr,
                    ExtractionBudget *budget = nullptr, const QString &name = QStringLiteral("pack.zip"))
{
    // The file gets the name that the messages will quote, so a caller can tell two archives apart
    // by it.
    const QString zip = writeFile(dir.filePath(name), archive);
    ExtractionBudget ownBudget;
    try {
        const QStringList files
            = ZipArchive::extract(zip, dir.filePath(QStringLiteral("out")), budget ? *budget : ownBudget);
        // Filled on success only; after an error *written keeps what it held before.
        if (written) {
            written->clear();
            // The returned paths start with the "out" folder. Its length plus one for the slash is
            // cut off, which leaves the names as tree() shows them.
            for (const QString &file : files)
                *written << file.mid(dir.filePath(QStringLiteral("out")).size() + 1);
        }
        return {};
    } catch (const ImportError &error) {
        return error.message();
    }
}

// Makes bytes that look random but are the same for the same seed, so the archives don't differ
// between runs.
QByteArray pseudoRandom(qsizetype size, std::uint32_t seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Takes the top byte of the state, because the low bits of such a generator repeat after
        // short cycles.
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

} // namespace

// The slots with "_data" supply the rows for the slots they are named after. The others build
// their input themselves.
class TestZipExtract : public QObject {
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void destination();
    void bombs_data();
    void bombs();
    void budgetIsShared();
    void producedBytesAreCounted();
    void failedEntryKeepsNothing_data();
    void failedEntryKeepsNothing();
    void infoZipArchives_data();
    void infoZipArchives();
};

void TestZipExtract::names_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QString>("expected");

    const auto file
        = [](const QByteArray &name, const QByteArray &content = "x") { return Entry::deflated(name, content); };
    Entry link = Entry::stored("logo.png", "/etc/passwd");
    // The upper 16 bits hold the Unix mode, here that of a symbolic link. The entry's content is
    // then the link's target, and the expected tree shows that neither a link nor a file is made
    // from it.
    link.externalAttributes = 0120777u << 16;
    // 255 bytes is the usual limit of Unix file systems for one part of a path. The rows below
    // test it and one byte more.
    const QByteArray longPart(255, 'n');

    QTest::newRow("traversal") << QList<Entry>{file("../../evil.png")} << "evil.png=x";
    // The ".." parts are dropped, not resolved: resolving them would leave "images" again, but the
    // file ends up inside it.
    QTest::newRow("traversal inside") << QList<Entry>{file("images/../../evil.png")} << "images/; images/evil.png=x";
    QTest::newRow("absolute") << QList<Entry>{file("/abs/x.png")} << "abs/; abs/x.png=x";
    QTest::newRow("backslash") << QList<Entry>{file("a\\b.png")} << "a/; a/b.png=x";
    QTest::newRow("dot folder") << QList<Entry>{Entry::folder("./")} << "";
    // Nothing is left of such a name once its parts are dropped, so the entry is skipped without
    // an error and "out" stays empty.
    QTest::newRow("dot-dot") << QList<Entry>{file("..")} << "";
    QTest::newRow("only slashes") << QList<Entry>{file("///")} << "";
    // Metadata is recognised after backslashes have been turned into slashes. It is also skipped
    // before parent folders are made, or "images/" would appear in the result.
    QTest::newRow("metadata") << QList<Entry>{file("__MACOSX/x.png"),  file("images/._x.png"),
                                              file("._x.png"),         file("__MACOSX\\x.png"),
                                              file("images\\._x.png"), Entry::folder("__MACOSX/")}
                              << "";
    QTest::newRow("folder entry") << QList<Entry>{Entry::folder("images/")} << "images/";
    QTest::newRow("parent made without folder entry")
        << QList<Entry>{file("images/a.png")} << "images/; images/a.png=x";
    QTest::newRow("Windows folder entry first")
        << QList<Entry>{Entry::folder("images\\"), file("images\\a.png")} << "images/; images/a.png=x";
    // The length is given because a plain literal would end at the NUL.
    QTest::newRow("NUL") << QList<Entry>{file(QByteArray("a\0b.png", 7))} << "";
    QTest::newRow("newline") << QList<Entry>{file("a\nb.png")} << "";
    QTest::newRow("escape") << QList<Entry>{file("a\x1b[31m.png")} << "";
    QTest::newRow("255-byte name") << QList<Entry>{file(longPart)} << QString::fromLatin1(longPart) + "=x";
    QTest::newRow("256-byte name") << QList<Entry>{file(longPart + "n")} << "";
    // No part is longer than 250 bytes, but 16 * 251 + 100 = 4,116 bytes in all, so the limit for
    // the whole path is what skips it.
    QTest::newRow("path over 4096 bytes")
        << QList<Entry>{file((QByteArray(250, 'd') + "/").repeated(16) + QByteArray(100, 'f'))} << "";
    QTest::newRow("symlink") << QList<Entry>{link} << "";
    QTest::newRow("repeated name: first wins")
        << QList<Entry>{file("a.png", "first"), file("a.png", "second")} << "a.png=first";
    // The two names differ in the archive but lead to the same path, so duplicates have to be
    // found after normalising.
    QTest::newRow("repeated after normalising")
        << QList<Entry>{file("a/b.png", "first"), file("a\\b.png", "second")} << "a/; a/b.png=first";
    // A file already stands where the second entry needs a folder. That entry is dropped, the
    // first stays, and the extraction still succeeds.
    QTest::newRow("file then folder of that name") << QList<Entry>{file("x"), file("x/y.png")} << "x=x";
    QTest::newRow("folder then file of that name") << QList<Entry>{Entry::folder("x/"), file("x")} << "x/";
    QTest::newRow("file inside, then file of the folder's name")
        << QList<Entry>{file("a/b.png"), file("a")} << "a/; a/b.png=x";
    // A name in the style of a temporary file is an ordinary name when it comes from the archive,
    // and must be written like any other.
    QTest::newRow("like our temporary names")
        << QList<Entry>{file(".quorvel-0000000000000000.part", "mine")} << ".quorvel-0000000000000000.part=mine";
    QTest::newRow("empty file") << QList<Entry>{file("empty.txt", "")} << "empty.txt=";
}

void TestZipExtract::names()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QStringList written;
    // Names that are skipped or changed are no error in any row, so the message must be empty
    // throughout.
    QCOMPARE(extractInto(dir, writer(entries).build(), &written), QString());
    const QString out = dir.filePath(QStringLiteral("out"));
    QCOMPARE(tree(out), expected);

    QStringList files;
    // Derives the file list from the expected tree: lines that end in "/" are folders, and for the
    // others the name is what comes before "=". Expected names and contents must therefore not
    // hold "; ", and names no "=".
    for (const QString &line : expected.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
        if (!line.endsWith(QLatin1Char('/')))
            files << line.section(QLatin1Char('='), 0, 0);
    }
    // The order counts in this comparison, but no row expects more than one file, so the sorted
    // tree and the order of extraction can't disagree.
    QCOMPARE(written, files);
}

void TestZipExtract::destination()
{
    QTemporaryDir dir;
    const QByteArray archive = writer({Entry::deflated("a.png", "x")}).build();
    const QString out = dir.filePath(QStringLiteral("out"));

    // A new folder, private to the user.
    QCOMPARE(extractInto(dir, archive), QString());
    // In Qt's permission flags 0x0070 is the group and 0x0007 everyone else, so the mask covers
    // all but the owner.
    QCOMPARE(QFileInfo(out).permissions() & 0x0077, QFileDevice::Permissions());

    // An existing folder is never written into (a link planted in it could
    // lead elsewhere).
    QCOMPARE(extractInto(dir, writer({Entry::deflated("b.png", "y")}).build()),
             QStringLiteral("Couldn't create the folder “out” (File exists)."));
    // The refused second archive must not have added b.png or touched what the first one left.
    QCOMPARE(tree(out), QStringLiteral("a.png=x"));
    // Clears the folder away, so that its absence at the end shows that none of the failed calls
    // below made it again.
    QVERIFY(QDir(out).removeRecursively());

    // Missing, non-ZIP and non-regular archives leave no folder behind.
    ExtractionBudget budget;
    const auto message = [&](const QString &zip) {
        try {
            ZipArchive::extract(zip, out, budget);
            return QString();
        } catch (const ImportError &error) {
            return error.message();
        }
    };
    QCOMPARE(message(dir.filePath(QStringLiteral("nope.zip"))),
             QStringLiteral("Couldn't read “nope.zip” (No such file or directory)."));
    QCOMPARE(message(writeFile(dir.filePath(QStringLiteral("text.zip")), "just text")),
             QStringLiteral("“text.zip” isn't a ZIP archive Quorvel can open."));
    const QString fifo = dir.filePath(QStringLiteral("fifo.zip"));
    // An ordinary open for reading waits until something opens the other end of a FIFO, and
    // nothing does so here. If extract() opened it that way, this test would hang instead of
    // failing.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(message(fifo), QStringLiteral("“fifo.zip” isn't a ZIP archive Quorvel can open."));
    QVERIFY(!QFileInfo::exists(out));
}

void TestZipExtract::bombs_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("expected");

    const QString ratio = QStringLiteral("“bomb.bin” in “pack.zip” is compressed more than 1,000 to 1. Quorvel doesn't "
                                         "extract such files, which are used to fill disks.");
    {
        Entry entry = Entry::deflated("bomb.bin", "tiny");
        // 2^40 doesn't fit the 32-bit size field, hence zip64 below. The entry comes second on
        // purpose: bombs() checks that first.txt isn't written either, so sizes are checked for
        // the whole archive before extraction starts.
        entry.size = std::uint64_t(1) << 40;
        entry.zip64 = true;
        QTest::newRow("declared 2^40") << writer({Entry::deflated("first.txt", "ok"), entry}).build()
                                       << "“bomb.bin” in “pack.zip” would unpack to more than 2 GiB, the most Quorvel "
                                          "extracts from one file.";
    }
    {
        // Zeros are what DEFLATE packs best, a little over 1,000 to 1, so this entry is honest
        // about its size and still refused.
        Entry entry = Entry::deflated("bomb.bin", QByteArray(10 << 20, '\0'));
        QTest::newRow("real 1:1000 DEFLATE") << writer({entry}).build() << ratio;
        entry = Entry::deflated("bomb.bin", "x");
        // The stream holds one byte, but 2 MiB are declared for it. The declared size is enough
        // for a refusal.
        entry.size = (2 << 20);
        QTest::newRow("declared ratio") << writer({entry}).build() << ratio;
        // The counterpart that must extract: the same kind of content, but no larger than 1 MiB.
        entry = Entry::deflated("bomb.bin", QByteArray(1 << 20, '\0'));
        QTest::newRow("1 MiB may compress further") << writer({entry}).build() << "";
    }
    {
        Entry shared = Entry::stored("b.bin", {});
        // Makes the second entry point to the data of the entry with index 0.
        shared.sharesDataOf = 0;
        shared.content = QByteArray(1000, 'a');
        QTest::newRow("shared data") << writer({Entry::deflated("a.bin", QByteArray(1000, 'a')), shared}).build()
                                     << "“pack.zip” has files that share their data. Quorvel doesn't extract such "
                                        "archives, which are used to fill disks.";
    }
    {
        // A stored entry that quotes the next entry's local header.
        const QByteArray inner = writer({Entry::stored("b.bin", "payload")}).build();
        // 30 fixed bytes, 5 for the name "b.bin" and 7 for "payload": the complete local entry, 42
        // bytes, which becomes the content of a.bin.
        const QByteArray innerLocal = inner.first(30 + 5 + 7);
        Entry quoting = Entry::stored("a.bin", innerLocal);
        ZipWriter zip = writer({quoting, Entry::stored("b.bin", "payload")});
        QByteArray bytes = zip.build();
        // Point b.bin's central record at the copy inside a.bin's data.
        const qsizetype second = bytes.indexOf("PK\x01\x02", bytes.indexOf("PK\x01\x02") + 1);
        // Offset 42 of a central header is the local header offset, in little-endian. a.bin's data
        // starts at 30 + 5 = 35, so b.bin now refers to the copy there. The two header offsets
        // differ, so the overlap shows only when the ranges are compared.
        bytes[second + 42] = char(30 + 5);
        bytes[second + 43] = 0;
        QTest::newRow("quoted local header") << bytes
                                             << "“pack.zip” has files that share their data. Quorvel doesn't "
                                                "extract such archives, which are used to fill disks.";
    }
    {
        QList<Entry> many;
        // Counts from 0 up to and including 20,000, which makes 20,001 entries, one over the
        // limit.
        for (int i = 0; i <= 20'000; ++i)
            many << Entry::stored(QByteArray::number(i), {});
        QTest::newRow("20,001 entries") << writer(many).build()
                                        << "“pack.zip” holds more than 20,000 files, more than Quorvel extracts from "
                                           "one archive.";
    }
    {
        // Three entries that each pass the entry and ratio checks.
        QList<Entry> large;
        for (int i = 0; i < 3; ++i) {
            Entry entry = Entry::deflated(QByteArray("large") + QByteArray::number(i), {});
            entry.rawData = pseudoRandom(1'700'000, std::uint32_t(i));
            // 3 * 2^29 bytes are 1.5 GiB, under the 2 GiB for one file, and about 947 times the
            // 1,700,000 packed bytes, under the 1,000 to 1. Three of them add up to 4.5 GiB, so
            // the total alone is too large. The random bytes needn't be valid DEFLATE, since the
            // refusal comes before decoding.
            entry.size = std::uint64_t(3) << 29;
            large << entry;
        }
        QTest::newRow("4 GiB in all") << writer(large).build()
                                      << "“pack.zip” would unpack to more than 4 GiB, the most Quorvel extracts from "
                                         "one pack.";
    }
}

void TestZipExtract::bombs()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QCOMPARE(extractInto(dir, archive), expected);
    // Refused before a byte is written (the listing refuses before the
    // folder is even made).
    if (!expected.isEmpty())
        QVERIFY(QStringList({"", "-"}).contains(tree(dir.filePath(QStringLiteral("out")))));
}

// A pack and the archive inside it draw on one budget.
void TestZipExtract::budgetIsShared()
{
    ExtractionBudget::Limits limits;
    // 1,048,576 bytes. The archive fits once with its 700,000 bytes, which leaves 348,576, so a
    // second extraction that draws on the same budget must fail.
    limits.totalBytes = 1 << 20;
    ExtractionBudget budget(limits);
    const QByteArray archive = writer({Entry::stored("a.bin", QByteArray(700'000, 'a'))}).build();

    QTemporaryDir first;
    QCOMPARE(extractInto(first, archive, nullptr, &budget), QString());
    QCOMPARE(budget.used(), 700'000u);
    QTemporaryDir second;
    QCOMPARE(
        extractInto(second, archive, nullptr, &budget, QStringLiteral("inner.overlay")),
        QStringLiteral("“inner.overlay” would unpack to more than 1 MiB, the most Quorvel extracts from one pack."));
    // An empty string, not "-": the folder had been made by the time the budget refused.
    QCOMPARE(tree(second.filePath(QStringLiteral("out"))), QString());

    // At most half of the free space.
    MemoryZipSource source(archive);
    // Half of 1,000,000 is 500,000, less than the 700,000 bytes of the entry.
    MemoryExtractionSink sink(true, 1'000'000);
    ExtractionBudget fresh;
    // The macro checks the type of the exception but doesn't hand it over, so the call is made
    // again below to look at its text.
    QVERIFY_THROWS_EXCEPTION(ImportError, ZipArchive::extract(source, QStringLiteral("pack.zip"), sink, fresh));
    try {
        ZipArchive::extract(source, QStringLiteral("pack.zip"), sink, fresh);
    } catch (const ImportError &error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("“pack.zip” would unpack to ")),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("more than half of the")), qPrintable(error.message()));
    }
    QVERIFY(sink.files().isEmpty());
    // Half of 1,400,000 is exactly the 700,000 needed, so the limit itself is still allowed.
    MemoryExtractionSink roomy(true, 1'400'000);
    QCOMPARE(ZipArchive::extract(source, QStringLiteral("pack.zip"), roomy, fresh), QStringList{"a.bin"});
}

// Drives the budget directly, without an archive, to check the counting while bytes are produced,
// separately from the checks of declared sizes.
void TestZipExtract::producedBytesAreCounted()
{
    ExtractionBudget::Limits limits;
    limits.entryBytes = 100;
    limits.totalBytes = 150;
    ExtractionBudget budget(limits);
    const QString name = QStringLiteral("pack.zip");
    budget.consume(name, QStringLiteral("a"), 0, 80, 80, 80);
    // 80 bytes and 21 more make 101 for this entry, over its 100. The total would also be 101,
    // well below 150, so the entry limit must be the one that refuses.
    QVERIFY_THROWS_EXCEPTION(ImportError, budget.consume(name, QStringLiteral("a"), 0, 80, 101, 21));
    // 80 is within the entry limit, but 80 + 80 = 160 is over the total of 150.
    QVERIFY_THROWS_EXCEPTION(ImportError, budget.consume(name, QStringLiteral("b"), 0, 80, 80, 80));
    // The refused calls must not have been added, or the next one would find less room than it
    // needs.
    QCOMPARE(budget.used(), 80u);
    // 80 + 70 reaches 150 exactly, which is still allowed.
    budget.consume(name, QStringLiteral("c"), 0, 70, 70, 70);
    QCOMPARE(budget.used(), 150u);
}

void TestZipExtract::failedEntryKeepsNothing_data()
{
    QTest::addColumn<Entry>("bad");
    QTest::addColumn<QString>("expected");

    Entry crc = Entry::deflated("bad.txt", QByteArray("damaged ").repeated(100));
    crc.crc = 1;
    QTest::newRow("CRC") << crc << "“bad.txt” in the archive is damaged.";
    // The flag is in the archive from the start, yet the test expects ok.txt to be written:
    // encryption is refused when the entry's turn comes, not in advance.
    Entry encrypted = Entry::stored("bad.txt", "ciphertext");
    encrypted.flags = 1;
    QTest::newRow("encrypted")
        << encrypted << "“bad.txt” in the archive is encrypted. Quorvel can't open password-protected archives.";
    Entry broken = Entry::deflated("bad.txt", QByteArray("damaged ").repeated(100));
    // The first 5 bytes of the real stream, so decoding begins properly and then runs out of
    // input.
    broken.rawData = test::deflateRaw(broken.content).first(5);
    QTest::newRow("cut DEFLATE") << broken << "“bad.txt” in the archive couldn't be decompressed.";
}

// What came before the failing entry stays (the scan deletes the folder);
// of the failing entry nothing is kept, not even a temporary file.
void TestZipExtract::failedEntryKeepsNothing()
{
    QFETCH(Entry, bad);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QCOMPARE(
        extractInto(dir, writer({Entry::deflated("ok.txt", "fine"), bad, Entry::deflated("after.txt", "x")}).build()),
        expected);
    // after.txt must be absent as well, because extraction stops at the first entry that fails.
    // tree() lists hidden names too, so a leftover temporary file would show.
    QCOMPARE(tree(dir.filePath(QStringLiteral("out"))), QStringLiteral("ok.txt=fine"));
}

void TestZipExtract::infoZipArchives_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");

    // Kept in sorted order, because infoZipArchives() sorts the extracted names before it compares
    // them.
    const QStringList pack{"pack/config.json", "pack/empty.txt", "pack/images/logo.png", "pack/media/notes.txt"};
    QTest::newRow("DEFLATE with metadata") << "pack.zip" << pack << "";
    QTest::newRow("stored") << "stored.zip" << pack << "";
    // An archive written as a stream has its sizes after the data and not in the local header, so
    // they have to be taken from the central directory.
    QTest::newRow("data descriptors") << "streamed.zip" << pack << "";
    QTest::newRow("comment") << "comment.zip" << QStringList{"pack/config.json"} << "";
    // The entry is called "-", which must be accepted as a normal file name.
    QTest::newRow("from a pipe") << "stdin.zip" << QStringList{"-"} << "";
    QTest::newRow("bzip2") << "bzip2.zip" << QStringList{}
                           << "“pack/media/notes.txt” uses a ZIP compression method Quorvel doesn't support. Unzip the "
                              "pack in your file manager and import the folder instead.";
    QTest::newRow("encrypted") << "encrypted.zip" << QStringList{}
                               << "“pack/config.json” in the archive is encrypted. Quorvel can't open "
                                  "password-protected archives.";
    QTest::newRow("encrypted, stored") << "encrypted-stored.zip" << QStringList{}
                                       << "“pack/media/notes.txt” in the archive is encrypted. Quorvel can't open "
                                          "password-protected archives.";
}

// Unpacks archives from the test data folder and compares each file with the unpacked copy kept
// beside them.
void TestZipExtract::infoZipArchives()
{
    QFETCH(QString, archive);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    const QString data = QStringLiteral(QUORVEL_TEST_DATA);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    try {
        const QStringList written = ZipArchive::extract(data + QLatin1Char('/') + archive, out);
        // Reached only when nothing was thrown, so it fails for a row that expects an error.
        QCOMPARE(QString(), expected);
        QStringList relative;
        for (const QString &file : written)
            relative << file.mid(out.size() + 1);
        relative.sort();
        QCOMPARE(relative, files);
    } catch (const ImportError &error) {
        QCOMPARE(error.message(), expected);
        // A failed archive has no file list to compare. What was written before the error isn't
        // checked here.
        return;
    }
    for (const QString &file : files) {
        QFile extracted(out + QLatin1Char('/') + file);
        // The entry "-" has no file of that name in the test data; its content is compared with
        // notes.txt.
        QFile source(data + QLatin1Char('/')
                     + (file == QLatin1String("-") ? QStringLiteral("pack/media/notes.txt") : file));
        QVERIFY(extracted.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
        QVERIFY2(extracted.readAll() == source.readAll(), qPrintable(file));
    }
    // The folder could exist without a file in it, which the list of written files wouldn't show.
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/__MACOSX")));
}

// No application object is needed here. The moc output is included after the class because the
// class is defined in this .cpp file.
QTEST_APPLESS_MAIN(TestZipExtract)
#include "tst_zipextract.moc"
