/*
 * Runs whole pack scans on small packs written to a scratch folder and checks which format is
 * recognised, which reader is called on which file, what is listed and which folders remain.
 * StubReaders takes the place of the format readers and records their calls; the font test
 * supplies a reader of its own. A scan that succeeds hands its temporary folder to the caller,
 * while one that fails or is cancelled must leave none. To make that checkable, TMPDIR points to a
 * private folder before the first scan, and cleanup() empties it after each row. A few tests call
 * the scene collection check and the archive extraction directly.
 */
#include "Quorvel/importer/CancellableExtractionSink.h"
#include "Quorvel/importer/CancellationToken.h"
#include "Quorvel/importer/ExtractionBudget.h"
#include "Quorvel/importer/ImportNotes.h"
#include "Quorvel/importer/MemoryExtractionSink.h"
#include "Quorvel/importer/MemoryZipSource.h"
#include "Quorvel/importer/OBSReader.h"
#include "Quorvel/importer/PackScan.h"
#include "Quorvel/importer/ZipArchive.h"
#include "Quorvel/store/FontFamilies.h"
#include "tests/importer/PackFixtures.h"
#include "tests/importer/StubReaders.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The switch has no default, so a compiler can warn when a format is added but not named here. The
// return after it serves values outside the enumeration.
QString formatName(PackScan::Format format)
{
    switch (format) {
    case PackScan::Format::obs:
        return QStringLiteral("obs");
    case PackScan::Format::streamlabs:
        return QStringLiteral("streamlabs");
    case PackScan::Format::files:
        return QStringLiteral("files");
    }
    return {};
}

// Keeps the order of the paths, which the tests rely on, and drops the folders, which differ from
// run to run.
QString names(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths)
        result << QFileInfo(path).fileName();
    return result.join(QStringLiteral(", "));
}

// "<format> “<name>” loose: … fonts: … temp: <kind>"
QString describe(const PackScan &scan)
{
    // Both values go in with one call of arg(), so a pack name that itself contains "%1" or "%2"
    // is not filled in again.
    QString text = QStringLiteral("%1 “%2”").arg(formatName(scan.format), scan.name);
    // Empty parts are left out altogether. An expected text without "fonts:" or "temp:" therefore
    // also asserts that there are none.
    if (!scan.looseFiles.isEmpty())
        text += QStringLiteral(" loose: ") + names(scan.looseFiles);
    if (!scan.fonts.isEmpty())
        text += QStringLiteral(" fonts: ") + names(scan.fonts);
    if (scan.temporaryFolder)
        text += QStringLiteral(" temp: ") + StubReaders::folderKind(*scan.temporaryFolder);
    return text;
}

QByteArray picture()
{
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
}

// A sink that cancels the token as it starts its third file.
class CancellingSink final : public ExtractionSink {
public:
    // Both references are kept and not copied, so the inner sink and the token have to outlive
    // this object.
    CancellingSink(ExtractionSink &inner, CancellationToken &token) : m_inner(inner), m_token(token) { }
    bool makeFolder(const QStringList &components) override { return m_inner.makeFolder(components); }
    std::unique_ptr<File> createFile(const QStringList &components) override
    {
        // The token is cancelled before the call is passed on, so the inner sink still starts the
        // third file. Whoever wraps this sink has to notice the cancellation afterwards.
        if (++m_files == 3)
            m_token.cancel();
        return m_inner.createFile(components);
    }
    QString location(const QStringList &components) const override { return m_inner.location(components); }
    std::optional<std::uint64_t> freeBytes() const override { return m_inner.freeBytes(); }

private:
    ExtractionSink &m_inner;
    CancellationToken &m_token;
    int m_files = 0;
};

} // namespace

class TestPackScan : public QObject {
    Q_OBJECT

    // The temporary folder the scan works in, private to this test so that
    // other tests running meanwhile cannot be mistaken for leftovers.
    QTemporaryDir m_temporary;
    QByteArray m_oldTemporary;

    // Folders the scan leaves in the temporary folder.
    QStringList leftovers() const
    {
        // Looks only at the top level. An overlay folder made inside an unpacked archive is
        // covered by its parent's name.
        return QDir(QDir::tempPath())
            .entryList({QStringLiteral("QuorvelImport-*"), QStringLiteral("overlay-*")},
                       QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    void removeLeftovers() const
    {
        // leftovers() has finished its list before the first folder is removed, so the loop does
        // not depend on a directory that is changing.
        for (const QString &name : leftovers())
            QDir(QDir(QDir::tempPath()).filePath(name)).removeRecursively();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_temporary.isValid());
        // Has to be read before the next line replaces it, since cleanupTestCase() puts this value
        // back.
        m_oldTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
        // Makes sure that Qt really uses the new folder. Otherwise removeLeftovers() would delete
        // matching folders in the computer's common temporary folder. If this check fails, QtTest
        // runs none of the tests.
        QCOMPARE(QDir::tempPath(), QDir(m_temporary.path()).canonicalPath());
    }

    void cleanupTestCase() { qputenv("TMPDIR", m_oldTemporary); }

    // QtTest calls this after every test function and every table row. Successful scans keep their
    // folder, so without this step a later check for leftovers would find folders of earlier rows.
    void cleanup() { removeLeftovers(); }

    // Each row lists the files to write, the path to choose, the result in the wording of
    // describe(), and the reader calls in order. An empty list of calls means that no reader ran,
    // as for packs of loose files.
    void detection_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("calls");

        const QByteArray png = picture();
        // Whether the path is a folder has to be asked before its extension is looked at. The
        // pack's name then keeps its ".zip", and nothing is unpacked.
        QTest::newRow("a folder named like an archive") << Files{{"x.zip/logo.png", png}} << "x.zip"
                                                        << "files “x.zip” loose: logo.png" << QStringList();
        // The extension is recognised in any case and removed from the pack's name. The reader
        // works in the unpacked folder, which the scan also reports as its temporary folder.
        QTest::newRow("Pack.ZIP is unpacked")
            << Files{{"Pack.ZIP", zipOf({{"scenes.json", obsCollection()}})}} << "Pack.ZIP"
            << "obs “Pack” temp: QuorvelImport-" << QStringList{"obs scenes.json in QuorvelImport-"};
        QTest::newRow("pack.Overlay is unpacked")
            << Files{{"pack.Overlay", zipOf({{"config.json", streamlabsConfig()}})}} << "pack.Overlay"
            << "streamlabs “pack” temp: QuorvelImport-" << QStringList{"streamlabs config.json in QuorvelImport-"};
        // Only the last extension goes: "my.pack.v2.zip" becomes "my.pack.v2" and not "my".
        QTest::newRow("a dotted archive name keeps all but its extension")
            << Files{{"my.pack.v2.zip", zipOf({{"a.png", png}})}} << "my.pack.v2.zip"
            << "files “my.pack.v2” loose: a.png temp: QuorvelImport-" << QStringList();
        QTest::newRow("folder name") << Files{{"My Pack/a.png", png}} << "My Pack"
                                     << "files “My Pack” loose: a.png" << QStringList();
        // The tab becomes a space and the override at the end disappears. Only the displayed name
        // changes; the files are still found under the folder's real name.
        QTest::newRow("a folder name without its control characters")
            << Files{{"My\tPack\u202E/a.png", png}} << "My\tPack\u202E"
            << "files “My Pack” loose: a.png" << QStringList();
        // Left in place, the override would display the letters after it from right to left, so
        // the name would read differently from what it is.
        QTest::newRow("an archive name without its direction overrides")
            << Files{{"Neon\u202Egnp.zip", zipOf({{"a.png", png}})}} << "Neon\u202Egnp.zip"
            << "files “Neongnp” loose: a.png temp: QuorvelImport-" << QStringList();
        // Such a file in a pack folder or a .zip may be some other program's.
        QTest::newRow("a folder's unreadable Streamlabs config.json is passed over")
            << Files{{"p/config.json", R"({"unreadable":"too large"})"}, {"p/a.png", png}} << "p"
            << "files “p” loose: a.png" << QStringList();
        QTest::newRow("a .zip's unreadable Streamlabs config.json is passed over")
            << Files{{"p.zip", zipOf({{"config.json", R"({"unreadable":"too large"})"}, {"a.png", png}})}} << "p.zip"
            << "files “p” loose: a.png temp: QuorvelImport-" << QStringList();
        // Such a collection does not count as an OBS one, and beside usable pictures it is no
        // error either. Without pictures the scan fails with a message about it; see
        // failures_data().
        QTest::newRow("pictures beside a Streamlabs Desktop scene collection")
            << Files{{"p/collection.json", streamlabsDesktopCollection()}, {"p/a.png", png}} << "p"
            << "files “p” loose: a.png" << QStringList();
        QTest::newRow("folder chosen with a trailing slash") << Files{{"My Pack/a.png", png}} << "My Pack/"
                                                             << "files “My Pack” loose: a.png" << QStringList();
        // Choosing one collection is not choosing its folder: the font beside it is not listed.
        QTest::newRow("a scene collection chosen by itself")
            << Files{{"scenes.json", obsCollection()}, {"font.ttf", "not read"}} << "scenes.json"
            << "obs “scenes”" << QStringList{"obs scenes.json in chosen"};
        // Both files could be read, but only one reader may run, and config.json is tried first.
        QTest::newRow("Streamlabs before OBS")
            << Files{{"p/config.json", streamlabsConfig()}, {"p/scenes.json", obsCollection()}} << "p"
            << "streamlabs “p”" << QStringList{"streamlabs config.json in chosen"};
        QTest::newRow("an unrelated config.json, then OBS")
            << Files{{"p/config.json", "{\"theme\":\"dark\"}"}, {"p/scenes.json", obsCollection()}} << "p"
            << "obs “p”" << QStringList{"obs scenes.json in chosen"};
        // Together with the two rows above this fixes the order: a Streamlabs config.json, then a
        // .overlay, then an OBS collection. The overlay wins here although scenes.json is valid,
        // and the name is still that of the chosen folder.
        QTest::newRow("an unrelated config.json, then a .overlay")
            << Files{{"p/config.json", "{\"theme\":\"dark\"}"},
                     {"p/stream.overlay", zipOf({{"config.json", streamlabsConfig()}})},
                     {"p/scenes.json", obsCollection()}}
            << "p"
            << "streamlabs “p” temp: overlay-" << QStringList{"streamlabs config.json in overlay-"};
        // Two archives are unpacked, one inside the other's folder. The reader works in the inner
        // folder, but the scan reports the outer one, so removing that single folder removes both.
        QTest::newRow("a .overlay inside a .zip lies inside its folder")
            << Files{{"p.zip", zipOf({{"stream.overlay", zipOf({{"config.json", streamlabsConfig()}})}})}} << "p.zip"
            << "streamlabs “p” temp: QuorvelImport-" << QStringList{"streamlabs config.json in overlay-"};
        QTest::newRow("the pack anywhere inside a .zip")
            << Files{{"p.zip", zipOf({{"Pack/inner/deeper/config.json", streamlabsConfig()}})}} << "p.zip"
            << "streamlabs “p” temp: QuorvelImport-" << QStringList{"streamlabs config.json in QuorvelImport-"};
        // A list of sources alone is not enough for an OBS collection, so the scan goes on to the
        // loose files.
        QTest::newRow("a collection without an order key is none")
            << Files{{"p/scenes.json", "{\"sources\":[]}"}, {"p/a.png", png}} << "p"
            << "files “p” loose: a.png" << QStringList();
        // Numbers in names compare by value, so a2 comes before a10, and case is ignored, so b.png
        // stands beside B1.webm. The text file is not listed because it is no picture or video.
        QTest::newRow("loose files in the file manager's order")
            << Files{{"p/b.png", png}, {"p/a10.png", png}, {"p/a2.png", png}, {"p/B1.webm", "x"}, {"p/notes.txt", "x"}}
            << "p"
            << "files “p” loose: a2.png, a10.png, b.png, B1.webm" << QStringList();
        // By file name alone the order would be a.png, b.PNG, x.mov. Comparing p/x.mov, p/y/b.PNG
        // and p/z/a.png as whole paths turns it round.
        QTest::newRow("loose files sorted by their whole paths")
            << Files{{"p/z/a.png", png}, {"p/y/b.PNG", png}, {"p/x.mov", "x"}} << "p"
            << "files “p” loose: x.mov, b.PNG, a.png" << QStringList();
        QTest::newRow("fonts of a Streamlabs folder")
            << Files{{"p/config.json", streamlabsConfig()}, {"p/fonts/b.TTF", "x"}, {"p/fonts/a.otf", "x"}} << "p"
            << "streamlabs “p” fonts: a.otf, b.TTF" << QStringList{"streamlabs config.json in chosen"};
        QTest::newRow("fonts of an OBS folder") << Files{{"p/scenes.json", obsCollection()}, {"p/c.ttc", "x"}} << "p"
                                                << "obs “p” fonts: c.ttc" << QStringList{"obs scenes.json in chosen"};
        QTest::newRow("fonts of a folder of loose files") << Files{{"p/a.png", png}, {"p/f.ttf", "x"}} << "p"
                                                          << "files “p” loose: a.png fonts: f.ttf" << QStringList();
        // The overlay's own files go to its reader. The font list covers the chosen folder only,
        // so inner.ttf does not appear.
        QTest::newRow("fonts inside a nested .overlay are not listed")
            << Files{{"p/s.overlay", zipOf({{"config.json", streamlabsConfig()}, {"inner.ttf", "x"}})},
                     {"p/outer.ttf", "x"}}
            << "p"
            << "streamlabs “p” fonts: outer.ttf temp: overlay-" << QStringList{"streamlabs config.json in overlay-"};
    }

    void detection()
    {
        QFETCH(Files, files);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QFETCH(QStringList, calls);

        QTemporaryDir work;
        QVERIFY(writeFiles(work.path(), files));
        StubReaders stubs;
        CancellationToken cancel;
        // Without limits as a last argument the scan uses its default ones.
        const PackScan scan = PackScan::scan(work.filePath(chosen), stubs.readers(), cancel);
        QCOMPARE(describe(scan), expected);
        // Comparing the complete list also catches a reader that was tried and then given up for
        // another.
        QCOMPARE(stubs.calls, calls);
        // The folder must still exist, since the scenes may point into it. Its parent must be the
        // temporary folder itself: for nested archives this fails if the inner folder is reported
        // instead of the outer one.
        if (scan.temporaryFolder) {
            QVERIFY(QFileInfo(*scan.temporaryFolder).isDir());
            QCOMPARE(QFileInfo(*scan.temporaryFolder).absolutePath(), QDir::tempPath());
        }
    }

    void failures_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("message");

        const QByteArray png = picture();
        // The file exists but its extension is none of the supported ones. The next row expects
        // the same message for a path that does not exist.
        QTest::newRow("an archive of another kind")
            << Files{{"pack.rar", "Rar!"}} << "pack.rar"
            << "Choose an overlay pack folder, a .zip, an OBS scene collection (.json) or a Streamlabs .overlay file.";
        QTest::newRow("a missing file without extension") << Files{} << "nothing"
                                                          << "Choose an overlay pack folder, a .zip, an OBS scene "
                                                             "collection (.json) or a Streamlabs .overlay file.";
        QTest::newRow("a .zip that is no archive") << Files{{"pack.zip", "just words"}} << "pack.zip"
                                                   << "“pack.zip” isn't a ZIP archive Quorvel can open.";
        // An overlay that cannot be used ends the scan. The picture beside it would make a pack of
        // loose files, but falling back to that would hide the problem.
        QTest::newRow("a .overlay without config.json, beside pictures")
            << Files{{"p/pack.overlay", zipOf({{"media/a.png", png}})}, {"p/a.png", png}} << "p"
            << "“pack.overlay” doesn't look like a Streamlabs overlay.";
        // The message names the inner archive, which is the one at fault, and not the p.zip that
        // was chosen.
        QTest::newRow("a .overlay without config.json inside a .zip")
            << Files{{"p.zip", zipOf({{"pack.overlay", zipOf({{"a.png", png}})}})}} << "p.zip"
            << "“pack.overlay” doesn't look like a Streamlabs overlay.";
        // An .overlay's "config.json" is the overlay's: its reader says why it
        // cannot read it, and nothing turns into loose files.
        QTest::newRow("a chosen .overlay whose config.json cannot be read")
            << Files{{"p.overlay", zipOf({{"config.json", R"({"unreadable":"It is too large."})"}, {"a.png", png}})}}
            << "p.overlay"
            << "It is too large.";
        QTest::newRow("a .overlay in a folder whose config.json cannot be read")
            << Files{{"p/s.overlay", zipOf({{"config.json", R"({"unreadable":"It is too deep."})"}, {"a.png", png}})}}
            << "p"
            << "It is too deep.";
        // With no pictures or videos to fall back on, this gets advice of its own in place of the
        // general "No overlays found".
        QTest::newRow("a Streamlabs Desktop scene collection chosen in its folder")
            << Files{{"SL/8f2c.json", streamlabsDesktopCollection()}, {"SL/readme.txt", "x"}} << "SL"
            << "This is a Streamlabs Desktop scene collection. Quorvel imports Streamlabs .overlay files; export the "
               "theme as an overlay file first.";
        // Here config.json exists but has no Streamlabs content, so the message differs from the
        // one for an overlay without the file.
        QTest::newRow("a .overlay whose config.json is no Streamlabs configuration")
            << Files{{"p/pack.overlay", zipOf({{"config.json", "{}"}})}} << "p"
            << "This doesn't look like a Streamlabs overlay.";
        QTest::newRow("a broken .overlay in a folder") << Files{{"p/pack.overlay", "not an archive"}} << "p"
                                                       << "“pack.overlay” isn't a ZIP archive Quorvel can open.";
        // The reader's own message must come through unchanged, and the folder unpacked for it
        // must still be removed.
        QTest::newRow("the OBS reader fails inside a .zip")
            << Files{{"p.zip", zipOf({{"scenes.json", R"({"sources":[],"scene_order":[],"fail":1})"}})}} << "p.zip"
            << "No scenes with images, videos or text were found.";
        QTest::newRow("the nested Streamlabs reader fails")
            << Files{{"p/s.overlay", zipOf({{"config.json", R"({"scenes":{},"fail":1})"}})}} << "p"
            << "No scenes were found.";
        // Fonts are an extra of a pack and do not make one by themselves.
        QTest::newRow("fonts and text only")
            << Files{{"Fonts Only/a.ttf", "x"}, {"Fonts Only/readme.txt", "x"}} << "Fonts Only"
            << "No overlays found in “Fonts Only”. Quorvel looks for an OBS scene collection (.json), a Streamlabs "
               ".overlay, or PNG, GIF, WebM, MOV and MP4 files.";
        QTest::newRow("an empty .zip names the pack")
            << Files{{"Empty.zip", zipOf({{"readme.txt", "x"}})}} << "Empty.zip"
            << "No overlays found in “Empty”. Quorvel looks for an OBS scene collection (.json), a Streamlabs "
               ".overlay, or PNG, GIF, WebM, MOV and MP4 files.";
    }

    // Every failure leaves no folder of the scan behind.
    void failures()
    {
        QFETCH(Files, files);
        QFETCH(QString, chosen);
        QFETCH(QString, message);

        QTemporaryDir work;
        QVERIFY(writeFiles(work.path(), files));
        StubReaders stubs;
        CancellationToken cancel;
        try {
            PackScan::scan(work.filePath(chosen), stubs.readers(), cancel);
            // QFAIL returns from the function, so a scan that wrongly succeeds does not go on to
            // the check for leftovers.
            QFAIL("the scan succeeded");
        } catch (const ImportError &error) {
            QCOMPARE(error.message(), message);
        }
        // Checked after the catch block, when the exception has unwound the scan and everything it
        // owned has been released.
        QCOMPARE(leftovers(), QStringList());
    }

    void combinedIndexPutsTheOverlayFirst()
    {
        QTemporaryDir work;
        QVERIFY(writeFiles(work.path(),
                           {{"p/s.overlay", zipOf({{"config.json", streamlabsConfig()}, {"logo.png", "in"}})},
                            {"p/logo.png", "beside"},
                            {"p/z.png", "beside"}}));
        StubReaders stubs;
        CancellationToken cancel;
        const PackScan scan = PackScan::scan(work.filePath(QStringLiteral("p")), stubs.readers(), cancel);
        const FileIndex &index = stubs.lastIndex;
        // The root is the unpacked overlay and not the chosen folder, so relative paths in the
        // overlay's configuration start from its own files.
        QCOMPARE(index.root(), *scan.temporaryFolder);
        // The overlay's files come first and the folder's after them, each group in its own order.
        // A single sort over both would put s.overlay and z.png in other company and leave open
        // which logo.png is first.
        QCOMPARE(names(index.files()), QStringLiteral("config.json, logo.png, logo.png, s.overlay, z.png"));
        QVERIFY(index.files()[1].startsWith(*scan.temporaryFolder));
        // Both places have a logo.png. Resolving the bare name must give the overlay's copy, or a
        // picture lying beside the overlay could replace the one it was made with.
        QCOMPARE(*index.resolve(QStringLiteral("logo.png")), index.files()[1]);
        // Paths written in an unpacked archive never reach outside it.
        QCOMPARE(index.absolutePaths(), FileIndex::AbsolutePaths::refused);
    }

    // An absolute path can make sense in files that the user keeps on this computer, but not in an
    // archive that was made elsewhere. The table covers both ways of choosing from the disk and
    // one archive.
    void absolutePathsOnlyForChosenFolders_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("chosen folder") << Files{{"p/scenes.json", obsCollection()}} << "p" << true;
        QTest::newRow("chosen collection") << Files{{"scenes.json", obsCollection()}} << "scenes.json" << true;
        QTest::newRow("unpacked archive")
            << Files{{"p.zip", zipOf({{"scenes.json", obsCollection()}})}} << "p.zip" << false;
    }

    void absolutePathsOnlyForChosenFolders()
    {
        QFETCH(Files, files);
        QFETCH(QString, chosen);
        QFETCH(bool, allowed);
        QTemporaryDir work;
        QVERIFY(writeFiles(work.path(), files));
        StubReaders stubs;
        CancellationToken cancel;
        PackScan::scan(work.filePath(chosen), stubs.readers(), cancel);
        QCOMPARE(stubs.lastIndex.absolutePaths(),
                 allowed ? FileIndex::AbsolutePaths::allowed : FileIndex::AbsolutePaths::refused);
        // For a collection chosen by itself, the index starts at the folder that contains it, so
        // relative paths in the collection can still be found.
        if (chosen.endsWith(QLatin1String(".json")))
            QCOMPARE(stubs.lastIndex.root(), work.path());
    }

    void theScanOverwritesTheReadersName()
    {
        QTemporaryDir work;
        QVERIFY(writeFiles(work.path(), {{"Neon/config.json", streamlabsConfig()}}));
        StubReaders stubs;
        CancellationToken cancel;
        const PackScan scan = PackScan::scan(work.filePath(QStringLiteral("Neon")), stubs.readers(), cancel);
        // The name comes from the chosen folder, since that is what the user recognises, and is
        // set after the reader has returned its result.
        QCOMPARE(scan.name, QStringLiteral("Neon"));
    }

    void nestedOverlayDrawsOnTheArchivesBudget()
    {
        // The outer archive unpacks to about 2,700 bytes, the .overlay inside
        // it to 1,500 more: each fits 3,500 bytes alone, together they don't.
        const QByteArray inner
            = zipOf({{"config.json", streamlabsConfig()}, {"media.bin", QByteArray(1500 - 23, 'm')}});
        // Stored entries are not compressed, so the outer archive unpacks to exactly 2,700 bytes:
        // the overlay plus filler for the rest. The overlay must stay smaller than that for the
        // filler to have a length.
        ZipWriter outer;
        outer.entries << ZipWriter::Entry::stored("pack.overlay", inner)
                      << ZipWriter::Entry::stored("bulk.bin", QByteArray(2700 - inner.size(), 'b'));
        QTemporaryDir work;
        QVERIFY(writeFiles(work.path(), {{"p.zip", outer.build()}, {"alone/pack.overlay", inner}}));
        ExtractionBudget::Limits limits;
        limits.totalBytes = 3500;
        StubReaders stubs;
        CancellationToken cancel;

        // Shows first that the overlay passes under the same limit of 3,500 bytes. The failure
        // below can then only come from adding it to the outer archive: 2,700 + 1,500 = 4,200.
        const PackScan alone
            = PackScan::scan(work.filePath(QStringLiteral("alone/pack.overlay")), stubs.readers(), cancel, limits);
        QCOMPARE(alone.format, PackScan::Format::streamlabs);
        // The successful scan above has left its folder, which would otherwise be counted against
        // the failing one at the end.
        removeLeftovers();

        try {
            PackScan::scan(work.filePath(QStringLiteral("p.zip")), stubs.readers(), cancel, limits);
            QFAIL("the nested archive was unpacked past the pack's budget");
        } catch (const ImportError &error) {
            // Only the start is compared, which names the nested archive; the rest of the message
            // depends on the limit.
            QVERIFY2(error.message().startsWith(QStringLiteral("“pack.overlay” would unpack to more than")),
                     qPrintable(error.message()));
        }
        QCOMPARE(leftovers(), QStringList());
    }

    void cancelledBeforeItStarts()
    {
        QTemporaryDir work;
        QVERIFY(writeFiles(work.path(), {{"p.zip", zipOf({{"a.png", picture()}})}}));
        StubReaders stubs;
        CancellationToken cancel;
        // The token is cancelled before the scan begins, so the scan must notice it without any
        // reader or sink prompting it.
        cancel.cancel();
        QVERIFY_THROWS_EXCEPTION(ImportCancelled,
                                 PackScan::scan(work.filePath(QStringLiteral("p.zip")), stubs.readers(), cancel));
        QCOMPARE(leftovers(), QStringList());
    }

    void cancelledWhileReading_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("a .zip's collection") << Files{{"p.zip", zipOf({{"scenes.json", obsCollection()}})}} << "p.zip";
        QTest::newRow("a folder's .overlay")
            << Files{{"p/s.overlay", zipOf({{"config.json", streamlabsConfig()}})}} << "p";
        QTest::newRow("a .overlay inside a .zip")
            << Files{{"p.zip", zipOf({{"s.overlay", zipOf({{"config.json", streamlabsConfig()}})}})}} << "p.zip";
        QTest::newRow("a collection chosen by itself") << Files{{"scenes.json", obsCollection()}} << "scenes.json";
    }

    // A reader that goes on after a cancellation still gives no result, and
    // every folder made goes.
    void cancelledWhileReading()
    {
        QFETCH(Files, files);
        QFETCH(QString, chosen);
        QTemporaryDir work;
        QVERIFY(writeFiles(work.path(), files));
        StubReaders stubs;
        CancellationToken cancel;
        stubs.duringRead = [&] {
            // The unpacked folder has to exist at this moment. Otherwise the final check for
            // leftovers would pass without anything having been cleaned up. A collection chosen by
            // itself is the exception, as nothing is unpacked for it.
            QVERIFY(!leftovers().isEmpty() || chosen == QLatin1String("scenes.json"));
            cancel.cancel();
        };
        QVERIFY_THROWS_EXCEPTION(ImportCancelled, PackScan::scan(work.filePath(chosen), stubs.readers(), cancel));
        // One recorded call proves that the scan got as far as the reader, so the exception was
        // not thrown by an earlier check.
        QCOMPARE(stubs.calls.size(), 1);
        QCOMPARE(leftovers(), QStringList());
    }

    void cancellationStopsAnExtractionBetweenEntries()
    {
        ZipWriter zip;
        for (int i = 0; i < 5; ++i)
            zip.entries << ZipWriter::Entry::deflated(QStringLiteral("f%1.bin").arg(i).toUtf8(), QByteArray(100, 'x'));
        MemoryZipSource source(zip.build());
        MemoryExtractionSink memory;
        CancellationToken cancel;
        // The calls pass from the cancellable sink through the cancelling one to memory. This
        // order matters: the outermost sink must see the token that the middle one cancels.
        CancellingSink cancelling(memory, cancel);
        CancellableExtractionSink sink(cancelling, cancel);
        ExtractionBudget budget;
        QVERIFY_THROWS_EXCEPTION(ImportCancelled, ZipArchive::extract(source, QStringLiteral("p.zip"), sink, budget));
        // The third file was started but is not kept.
        QCOMPARE(memory.files().size(), 2);
    }

    // A collection needs the extension .json, an object at the top, a list under "sources", and
    // one of the keys "scene_order" or "current_scene".
    void sceneCollections_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("expected");
        QTest::newRow("scene order") << "a.json" << QByteArray(R"({"sources":[],"scene_order":[]})") << true;
        QTest::newRow("current scene") << "a.json" << QByteArray(R"({"sources":[],"current_scene":"x"})") << true;
        // Besides the upper-case extension, this row shows that the order key only has to be
        // present: its value here is 0 and not a list.
        QTest::newRow("upper-case extension") << "A.JSON" << QByteArray(R"({"sources":[],"scene_order":0})") << true;
        QTest::newRow("no order key") << "a.json" << QByteArray(R"({"sources":[]})") << false;
        QTest::newRow("sources not a list") << "a.json" << QByteArray(R"({"sources":{},"scene_order":[]})") << false;
        QTest::newRow("no sources") << "a.json" << QByteArray(R"({"scene_order":[]})") << false;
        QTest::newRow("a list at the top") << "a.json" << QByteArray(R"([{"sources":[],"scene_order":[]}])") << false;
        QTest::newRow("broken JSON") << "a.json" << QByteArray(R"({"sources":[],"scene_order":)") << false;
        QTest::newRow("another extension") << "a.txt" << QByteArray(R"({"sources":[],"scene_order":[]})") << false;
        // Twenty thousand brackets are a small file, but they could exhaust the stack of a parser
        // that calls itself for each level. The answer must simply be false.
        QTest::newRow("nested ten thousand deep")
            << "a.json" << QByteArray(10000, '[') + QByteArray(10000, ']') << false;
    }

    void sceneCollections()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, expected);
        QTemporaryDir work;
        QVERIFY(writeFileAt(work.filePath(name), content));
        QCOMPARE(OBSReader::isSceneCollection(work.filePath(name)), expected);
    }

    void sceneCollectionSizeLimit()
    {
        QTemporaryDir work;
        const QByteArray collection = R"({"sources":[],"scene_order":[]})";
        // Padded with blanks after the object, which JSON allows.
        const auto padded = [&](qsizetype size) { return collection + QByteArray(size - collection.size(), ' '); };
        // One byte below 50,000,000 is accepted and exactly 50,000,000 is refused, so the limit
        // itself is already too large. The JSON is the same in both files, which leaves size as
        // the only difference.
        QVERIFY(writeFileAt(work.filePath(QStringLiteral("below.json")), padded(49'999'999)));
        QVERIFY(OBSReader::isSceneCollection(work.filePath(QStringLiteral("below.json"))));
        // Removed before the next file is written, so that only one file of this size takes up
        // space at a time.
        QFile::remove(work.filePath(QStringLiteral("below.json")));
        QVERIFY(writeFileAt(work.filePath(QStringLiteral("limit.json")), padded(50'000'000)));
        QVERIFY(!OBSReader::isSceneCollection(work.filePath(QStringLiteral("limit.json"))));
    }

    void sceneCollectionTestNeverWaitsOnAFifo()
    {
        QTemporaryDir work;
        const QString fifo = work.filePath(QStringLiteral("scenes.json"));
        // Nothing ever writes to the FIFO, so an ordinary blocking open would hang the test
        // instead of failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!OBSReader::isSceneCollection(fifo));
    }

    // A pack's own font is known to the readers: its text keeps the family,
    // is measured in it, and nothing notes it as missing. The face stays
    // after the unpacked folder is gone.
    void packFontKeepsItsFamily()
    {
        const QString family = QStringLiteral("QuorvelTest Sans");
        // If the computer already had this font, every check below would pass without the scan
        // registering anything.
        QVERIFY2(!FontFamilies::isKnownFontFamily(family), "the test font must not be installed on this computer");
        QFile font(QStringLiteral(QUORVEL_TEST_DATA "/fonts/QuorvelTestSans.ttf"));
        QVERIFY(font.open(QIODevice::ReadOnly));
        QTemporaryDir work;
        QVERIFY(writeFiles(
            work.path(),
            {{"Neon.zip", zipOf({{"fonts/QuorvelTestSans.ttf", font.readAll()}, {"scenes.json", obsCollection()}})}}));

        const QJsonObject settings{{"text", "Hello pack"}, {"font", QJsonObject{{"face", family}, {"size", 40}}}};
        PackReaders readers;
        // This reader measures its text while the scan is running. It can find the family only if
        // the scan has registered the pack's fonts before calling it.
        readers.readOBS = [&](const QString &, const FileIndex &) {
            const PackItem::TextItem text = PackItem::textContent(settings, QStringLiteral("text_gdiplus_v2"));
            ImportNotes notes;
            // The value is set when the family is not known. It would then reach the notes, which
            // are expected to be empty further down.
            if (text.unknownFont)
                notes.fonts.insert(*text.unknownFont);
            PackItem item;
            item.kind = PackItem::Text{text.content};
            item.size = text.size;
            PackScene scene;
            scene.items << item;
            PackScan scan;
            scan.format = PackScan::Format::obs;
            scan.scenes << scene;
            scan.notes = notes.lines();
            return scan;
        };
        CancellationToken cancel;
        const PackScan scan = PackScan::scan(work.filePath(QStringLiteral("Neon.zip")), readers, cancel);

        QCOMPARE(names(scan.fonts), QStringLiteral("QuorvelTestSans.ttf"));
        QCOMPARE(scan.notes, QStringList());
        const PackItem &item = scan.scenes.first().items.first();
        QCOMPARE(std::get<PackItem::Text>(item.kind).content.style.fontFamily, family);

        // The same text and size in the system font serve as the measure for comparison. Only the
        // face differs, so a difference in width shows that the pack's font was really used.
        QJsonObject systemSettings = settings;
        systemSettings[QStringLiteral("font")] = QJsonObject{{"face", "System"}, {"size", 40}};
        const auto system = PackItem::textContent(systemSettings, QStringLiteral("text_gdiplus_v2"));
        // The test face is half as wide again as DejaVu Sans.
        QVERIFY2(item.size.width() > system.size.width() * 1.2,
                 qPrintable(QStringLiteral("%1 against %2").arg(item.size.width()).arg(system.size.width())));
        // The height must not depend on the face, even though the width does.
        QCOMPARE(item.size.height(), system.size.height());

        // Deletes the font file itself. Measuring again afterwards must give the same family and
        // size, so the registered face may not depend on the file any more.
        QVERIFY(QDir(*scan.temporaryFolder).removeRecursively());
        const auto later = PackItem::textContent(settings, QStringLiteral("text_gdiplus_v2"));
        QCOMPARE(later.content.style.fontFamily, family);
        QCOMPARE(later.size, item.size);
    }

    void fontsAreCappedAndBoundedInSize()
    {
        QTemporaryDir work;
        Files files{{"p/a.png", picture()}};
        // The numbers are padded to three digits, so the order by name is also the order by
        // number, from f000.ttf to f104.ttf.
        for (int i = 0; i < 105; ++i)
            files.insert(QStringLiteral("p/fonts/f%1.ttf").arg(i, 3, 10, QLatin1Char('0')), "x");
        QVERIFY(writeFiles(work.path(), files));
        // A sparse file past the size limit is refused before it is read.
        QFile huge(work.filePath(QStringLiteral("p/fonts/f000.ttf")));
        // One byte more than 50 MiB, 52,428,801 in all. Growing the file this way writes no data,
        // so the test stays quick.
        QVERIFY(huge.resize((std::int64_t(50) << 20) + 1));
        StubReaders stubs;
        CancellationToken cancel;
        const PackScan scan = PackScan::scan(work.filePath(QStringLiteral("p")), stubs.readers(), cancel);
        // Of 105 fonts the oversized f000.ttf drops out, and the first hundred of the other 104
        // are kept: f001.ttf to f100.ttf. A refused font thus does not use up a place, and
        // f101.ttf to f104.ttf are left out.
        QCOMPARE(scan.fonts.size(), 100);
        QCOMPARE(QFileInfo(scan.fonts.first()).fileName(), QStringLiteral("f001.ttf"));
        QCOMPARE(QFileInfo(scan.fonts.last()).fileName(), QStringLiteral("f100.ttf"));
    }
};

// Pack fonts are registered with the font database, which needs a GUI
// application (offscreen).
QTEST_MAIN(TestPackScan)
#include "tst_packscan.moc"
