/*
 * Checks how FileIndex lists a pack folder and turns the paths written in a pack into files. One
 * real tree with links and a FIFO is made before the first test and shared; later tests add links
 * only beside the root, so the expected listing stays the same. Table-driven tests pair a written
 * path with the file it must give, or with none. Indexes that allow absolute paths are set against
 * the default ones, and the test of the cap builds a folder of its own.
 */
#include "Quorvel/importer/FileIndex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace quorvel;

namespace {

// Makes the parent folders first: section from 0 to -2 drops the last part, so /r/a/d.png gives
// /r/a.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

} // namespace

class TestFileIndex : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void walkOrderAndSkips();
    void resolve_data();
    void resolve();
    void containedFile_data();
    void containedFile();
    void absolutePathsOnlyForChosenPacks();
    void systemFilesAreNeverPackFiles_data();
    void systemFilesAreNeverPackFiles();
    void givenFilesKeepTheirOrder();
    void stopsAfterTheCap();

private:
    // Removed with its contents when the test object goes. root and outside are siblings in it, so
    // a path that climbs out of root can reach real files.
    QTemporaryDir m_dir;
    QString m_root;
    QString m_outside;
};

// root/
//   A/c.png  Images/shared.png  a/d.png  a.png  assets/logo.png  b.png
//   images/logo.png  images/sub/deep.png  pipe.png (FIFO)  .hidden.png
//   .git/x.png  link.png -> ../outside/secret.png  loop -> .  linked -> ../outside
// outside/secret.png  outside/y.png  x.png (beside root)
void TestFileIndex::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_root = m_dir.path() + QStringLiteral("/root");
    m_outside = m_dir.path() + QStringLiteral("/outside");
    // Needs a case-sensitive file system, since A and a, and Images and images, must be separate
    // folders.
    for (const char *name : {"A/c.png", "Images/shared.png", "a/d.png", "a.png", "assets/logo.png", "b.png",
                             "images/logo.png", "images/sub/deep.png", ".hidden.png", ".git/x.png"})
        touch(m_root + QLatin1Char('/') + QLatin1String(name));
    // These files exist, so when a test expects no result for them, it shows a refusal and not a
    // missing file.
    touch(m_outside + QStringLiteral("/secret.png"));
    touch(m_outside + QStringLiteral("/y.png"));
    touch(m_dir.path() + QStringLiteral("/x.png"));
    // Named like a picture, so only its file type gives it away; opening a FIFO to read can block
    // for good.
    QCOMPARE(::mkfifo(QFile::encodeName(m_root + QStringLiteral("/pipe.png")).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("../outside/secret.png"), m_root + QStringLiteral("/link.png")));
    // Points back at root itself, so a walk that followed links would keep entering the same
    // folder.
    QVERIFY(QFile::link(QStringLiteral("."), m_root + QStringLiteral("/loop")));
    QVERIFY(QFile::link(QStringLiteral("../outside"), m_root + QStringLiteral("/linked")));
}

void TestFileIndex::walkOrderAndSkips()
{
    // Folder a is sorted by its own name, so a/d.png comes before a.png. Sorting whole paths by
    // bytes would swap them, as '.' (0x2E) is below '/' (0x2F).
    const FileIndex index(m_root);
    QStringList relative;
    for (const QString &file : index.files())
        relative << file.mid(m_root.size() + 1);
    // Byte order per folder, folders entered where they sort; no hidden
    // entries, FIFOs or links.
    QCOMPARE(relative,
             (QStringList{"A/c.png", "Images/shared.png", "a/d.png", "a.png", "assets/logo.png", "b.png",
                          "images/logo.png", "images/sub/deep.png"}));
    // Both files are kept in walk order, and that order decides which one a bare name gives.
    QCOMPARE(index.byName().value(QStringLiteral("logo.png")),
             (QStringList{m_root + "/assets/logo.png", m_root + "/images/logo.png"}));
    // One x.png lies beside root and another in .git; neither may be listed.
    QVERIFY(!index.byName().contains(QStringLiteral("x.png")));
    QVERIFY(!index.byName().contains(QStringLiteral(".hidden.png")));

    QCOMPARE(FileIndex(m_dir.path() + QStringLiteral("/nowhere")).files(), QStringList{});
}

void TestFileIndex::resolve_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected"); // relative to the test folder; empty for none

    QTest::newRow("blanks and newlines") << " \n\t \n"
                                         << "";
    QTest::newRow("relative") << "images/logo.png"
                              << "root/images/logo.png";
    QTest::newRow("relative with blanks") << "  images/logo.png\n"
                                          << "root/images/logo.png";
    QTest::newRow("backslashes") << "images\\logo.png"
                                 << "root/images/logo.png";
    // assets/logo.png comes first in the walk, but the written parent folder, images, picks the
    // other one.
    QTest::newRow("drive letter prefers the folder") << "C:\\Users\\me\\Pack\\images\\logo.png"
                                                     << "root/images/logo.png";
    QTest::newRow("folder match ignores case") << "D:/x/IMAGES/LOGO.PNG"
                                               << "root/images/logo.png";
    QTest::newRow("another machine's path by name") << "/Users/someone/Pack/logo.png"
                                                    << "root/assets/logo.png";
    QTest::newRow("bare name takes the first") << "logo.png"
                                               << "root/assets/logo.png";
    QTest::newRow("unmatched folder takes the first") << "a/logo.png"
                                                      << "root/assets/logo.png";
    QTest::newRow("case differs: by name") << "B.PNG"
                                           << "root/b.png";
    QTest::newRow("only slashes") << "///"
                                  << "";
    // The folder before the name matches nothing, and deep.png exists once, so the name alone
    // decides.
    QTest::newRow("URL scheme by name") << "file:///somewhere/deep.png"
                                        << "root/images/sub/deep.png";
    QTest::newRow("unknown name") << "nothing.png"
                                  << "";
    QTest::newRow("hidden never by name") << "C:/x/.hidden.png"
                                          << "";
    QTest::newRow("hidden folder never by name") << "C:/x/.git/x.png"
                                                 << "";
    QTest::newRow("dot-dot inside the pack") << "images/../b.png"
                                             << "root/b.png";
    // x.png really exists there, so an empty result means the climb was refused.
    QTest::newRow("dot-dot beside the pack") << "../x.png"
                                             << "";
    QTest::newRow("dot-dot cannot leave the pack") << "../outside/y.png"
                                                   << "";
    // As a path this leaves the pack, but its last two parts still match images/logo.png, which
    // wins over the earlier assets/logo.png.
    QTest::newRow("dot-dot falls back to by-name") << "../../images/logo.png"
                                                   << "root/images/logo.png";
    QTest::newRow("link never followed") << "link.png"
                                         << "";
    QTest::newRow("linked folder never followed") << "linked/y.png"
                                                  << "";
    // The tree has a single a.png, and the expected path is the plain one, without the loop parts.
    QTest::newRow("link loop") << "loop/loop/a.png"
                               << "root/a.png";
    QTest::newRow("FIFO never resolved") << "pipe.png"
                                         << "";
    QTest::newRow("folder is no file") << "images"
                                       << "";
}

void TestFileIndex::resolve()
{
    QFETCH(QString, written);
    QFETCH(QString, expected);
    // Uses the mode that permits more, so the rows without a result hold even when absolute paths
    // are allowed.
    const FileIndex index(m_root, FileIndex::AbsolutePaths::allowed);
    const std::optional<QString> found = index.resolve(written);
    // No result becomes an empty string, the same as an empty expected column, so one comparison
    // serves both kinds of row.
    QCOMPARE(found.value_or(QString()), expected.isEmpty() ? QString() : m_dir.path() + QLatin1Char('/') + expected);
}

void TestFileIndex::containedFile_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "a/d.png"
                           << "root/a/d.png";
    // Steps into a, back to root and into a again, without ever going above root.
    QTest::newRow("dots") << "./a/./../a/d.png"
                          << "root/a/d.png";
    // Goes root/a, root, the folder above, then root/a.png. It ends at a real file inside, yet is
    // refused for having left root on the way.
    QTest::newRow("climbs out") << "a/../../root/a.png"
                                << "";
    QTest::newRow("through a link") << "linked/y.png"
                                    << "";
    QTest::newRow("a folder") << "a"
                              << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFileIndex::containedFile()
{
    QFETCH(QString, relative);
    QFETCH(QString, expected);
    QCOMPARE(FileIndex::containedFile(m_root, relative).value_or(QString()),
             expected.isEmpty() ? QString() : m_dir.path() + QLatin1Char('/') + expected);
}

void TestFileIndex::absolutePathsOnlyForChosenPacks()
{
    const QString secret = m_outside + QStringLiteral("/secret.png");
    const QString pipe = m_root + QStringLiteral("/pipe.png");

    const FileIndex chosen(m_root, FileIndex::AbsolutePaths::allowed);
    QCOMPARE(chosen.resolve(secret), std::optional<QString>(secret));
    // Devices, FIFOs, folders and a link to a FIFO are no pack files.
    QCOMPARE(chosen.resolve(QStringLiteral("/dev/zero")), std::nullopt);
    QCOMPARE(chosen.resolve(pipe), std::nullopt);
    QCOMPARE(chosen.resolve(m_outside), std::nullopt);
    QVERIFY(QFile::link(pipe, m_outside + QStringLiteral("/pipe-link.png")));
    QCOMPARE(chosen.resolve(m_outside + QStringLiteral("/pipe-link.png")), std::nullopt);

    // An extracted archive's absolute paths name nothing on this computer:
    // only its own files, by name.
    const FileIndex archive(m_root);
    // The same path resolved above, so the mode alone makes the difference; no file in the pack is
    // called secret.png either.
    QCOMPARE(archive.resolve(secret), std::nullopt);
    // Nothing exists at the written path; its last part finds the pack's own b.png.
    QCOMPARE(archive.resolve(m_outside + QStringLiteral("/b.png")), std::optional<QString>(m_root + "/b.png"));
}

// procfs and sysfs files pass for regular ones, and some must never be opened
// (a process's memory): absolute paths under /proc, /sys and /dev name no
// pack file, however they are written or linked to.
void TestFileIndex::systemFilesAreNeverPackFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("link");
    QTest::newRow("a process's memory") << "/proc/self/mem"
                                        << "";
    QTest::newRow("a process's status") << "/proc/self/status"
                                        << "";
    QTest::newRow("a kernel table") << "/proc/cpuinfo"
                                    << "";
    QTest::newRow("a sysfs file") << "/sys/kernel/uevent_seqnum"
                                  << "";
    // Starts with /dev but means /proc/self/status once the dots are worked out.
    QTest::newRow("through /dev/..") << "/dev/../proc/self/status"
                                     << "";
    // A plain comparison with the prefix "/proc/" would miss this spelling.
    QTest::newRow("through a slash too many") << "//proc/self/status"
                                              << "";
    QTest::newRow("a device") << "/dev/null"
                              << "";
    QTest::newRow("through a link") << ""
                                    << "/proc/self/status";
    // On Linux /dev/fd links to /proc/self/fd, whose entry 0 is whatever standard input is,
    // possibly a regular file.
    QTest::newRow("through the file descriptors") << "/dev/fd/0"
                                                  << "";
}

void TestFileIndex::systemFilesAreNeverPackFiles()
{
    QFETCH(QString, path);
    QFETCH(QString, link);
    if (!link.isEmpty()) {
        path = m_outside + QStringLiteral("/status-link.png");
        // QFile::link fails when the name is taken, so a leftover link has to go first.
        QFile::remove(path);
        QVERIFY(QFile::link(link, path));
    }
    const FileIndex chosen(m_root, FileIndex::AbsolutePaths::allowed);
    QCOMPARE(chosen.resolve(path), std::nullopt);
}

void TestFileIndex::givenFilesKeepTheirOrder()
{
    // None of these need exist on disk, and two lie outside the root given below: a list handed in
    // is taken as it stands.
    const QStringList files{QStringLiteral("/o/x/Logo.png"), QStringLiteral("/p/images/logo.png"),
                            QStringLiteral("/p/logo.png")};
    const FileIndex index(QStringLiteral("/o"), files);
    QCOMPARE(index.files(), files);
    // Logo.png is found under the key logo.png too, so names that differ only in case share one
    // list.
    QCOMPARE(index.byName().value(QStringLiteral("logo.png")), files);
    // The first file wins although the third matches the written case exactly.
    QCOMPARE(index.resolve(QStringLiteral("logo.png")), std::optional<QString>(files[0]));
    QCOMPARE(index.resolve(QStringLiteral("Images\\LOGO.png")), std::optional<QString>(files[1]));
}

void TestFileIndex::stopsAfterTheCap()
{
    QTemporaryDir dir;
    for (int folder = 0; folder < 3; ++folder) {
        const QString path = dir.path() + QStringLiteral("/f%1").arg(folder);
        QVERIFY(QDir().mkpath(path));
        for (int i = 0; i < 7'000; ++i) {
            // Padding to five digits makes byte order the same as number order, which the last
            // check depends on.
            QFile file(path + QStringLiteral("/%1.png").arg(i, 5, 10, QLatin1Char('0')));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    const FileIndex index(dir.path());
    // Of 21'000 files the index keeps 20'001, one past 20'000. f0 and f1 give 14'000, leaving
    // 6'001 from f2, numbered 00000 to 06000.
    QCOMPARE(index.files().size(), 20'001);
    QCOMPARE(index.files().last(), dir.path() + QStringLiteral("/f2/06000.png"));
}

QTEST_APPLESS_MAIN(TestFileIndex)
#include "tst_fileindex.moc"
