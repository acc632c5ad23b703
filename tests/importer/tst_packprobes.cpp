/*
 * Checks the two probes that find the size of a picture or a video file without importing it. Both
 * give an optional size, and the tests hold them to an empty result, not an exception or a wait,
 * for files that are damaged, missing, of the wrong type or no regular file. Some inputs are
 * sample media from the source tree; others are built in memory and written to one temporary
 * folder. That folder is shared by all the tests, so each file in it needs a name of its own.
 */
#include "Quorvel/importer/ImportLimits.h"
#include "Quorvel/importer/PackItem.h"
#include "tests/media/EbmlWriter.h"
#include "tests/store/TestPictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace quorvel;
namespace ebml = quorvel::test::ebml;

// Needed for the columns of expected sizes, where an empty optional means that no size may be
// found.
Q_DECLARE_METATYPE(std::optional<QSizeF>)

namespace {

// The root is a string literal defined by the build, so the samples are found whatever the working
// directory is.
QString sourceFile(const char *relative)
{
    return QStringLiteral(QUORVEL_SOURCE_ROOT "/") + QLatin1String(relative);
}

} // namespace

class TestPackProbes : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Gives the path of the written file, or an empty string if writing failed. The file stays
    // until the test object goes, together with the folder.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        return testpictures::writeFile(path, bytes) ? path : QString();
    }

private slots:
    void pictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<QSizeF>>("size");

        using namespace testpictures;
        // A named empty optional is used because the value put into a row must have exactly the
        // column's type, which std::nullopt does not.
        const std::optional<QSizeF> none;
        QTest::newRow("PNG") << "a.png" << encoded(solid(QSize(30, 20), Qt::red), "PNG")
                             << std::optional(QSizeF(30, 20));
        QTest::newRow("JPEG") << "a.jpg" << encoded(solid(QSize(17, 9), Qt::blue), "JPEG")
                              << std::optional(QSizeF(17, 9));
        // The size is that of the picture area, 12 × 8, and does not depend on the number of
        // frames.
        QTest::newRow("GIF with three frames")
            << "a.gif" << gif(QSize(12, 8), {0, 1, 2}, {10, 10, 10}) << std::optional(QSizeF(12, 8));
        // The content decides and not the extension, so a PNG named .bin still gives its size.
        QTest::newRow("PNG named otherwise")
            << "a.bin" << encoded(solid(QSize(5, 6), Qt::red), "PNG") << std::optional(QSizeF(5, 6));
        // 60000 × 60000 is 3.6 billion pixels, over 14 GB at four bytes each. No size may be
        // given, even though the header states one.
        QTest::newRow("a header of 60000 × 60000") << "bomb.png" << pngHeaderOnly(QSize(60000, 60000)) << none;
        QTest::newRow("text named PNG") << "notes.png" << QByteArray("plain words") << none;
        QTest::newRow("empty file") << "empty.png" << QByteArray() << none;
    }

    void pictures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<QSizeF>, size);
        QCOMPARE(PackItem::probeImageSize(write(name, bytes)), size);
    }

    void videos_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<QSizeF>>("size");
        const std::optional<QSizeF> none;
        QTest::newRow("WebM") << sourceFile("tests/media/data/opaque.webm") << std::optional(QSizeF(64, 64));
        QTest::newRow("Matroska") << sourceFile("tests/media/data/clip.mkv") << std::optional(QSizeF(64, 64));
        // Odd sides must come back as they are, not rounded to the even numbers that video formats
        // often work with.
        QTest::newRow("odd sides") << sourceFile("tests/media/data/odd.webm") << std::optional(QSizeF(63, 35));
        QTest::newRow("MP4") << sourceFile("tests/store/data/plain.mp4") << std::optional(QSizeF(64, 32));
        // The size is the one shown on screen: after a quarter turn, width and height change
        // places, giving 32 × 64.
        QTest::newRow("MP4 turned a quarter")
            << sourceFile("tests/store/data/rotated.mp4") << std::optional(QSizeF(32, 64));
        // Sound alone is a valid file without a picture track, so there is no size to give.
        QTest::newRow("WebM of sound only") << sourceFile("tests/media/data/audio.webm") << none;
        QTest::newRow("MP4 of sound only") << sourceFile("tests/store/data/audio-only.m4a") << none;
        QTest::newRow("missing") << sourceFile("tests/media/data/missing.webm") << none;
        // The path exists but names a folder, which must be told apart from a readable file.
        QTest::newRow("a folder") << sourceFile("tests/media/data") << none;
    }

    void videos()
    {
        QFETCH(QString, path);
        QFETCH(std::optional<QSizeF>, size);
        QCOMPARE(PackItem::probeVideoSize(path), size);
    }

    void madeVideos_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<QSizeF>>("size");
        const std::optional<QSizeF> none;
        // Both sides have to be positive: a height of 48 does not make up for a width of 0.
        QTest::newRow("WebM of width 0") << "zero.webm"
                                         << ebml::file({ebml::info(1'000'000),
                                                        ebml::tracks({ebml::trackEntry(1, 1, "V_VP9", 0, 48)})})
                                         << none;
        QTest::newRow("WebM without picture size")
            << "nosize.webm"
            << ebml::file({ebml::info(1'000'000), ebml::tracks({ebml::trackEntry(1, 1, "V_VP9", 0, 0)})}) << none;
        // Built like the two rows above except for the sides. Its success shows that those rows
        // fail because of their sizes and not because of the way the file is put together.
        QTest::newRow("WebM of 320 × 180")
            << "made.webm"
            << ebml::file({ebml::info(1'000'000), ebml::tracks({ebml::trackEntry(1, 1, "V_VP9", 320, 180)})})
            << std::optional(QSizeF(320, 180));
        // The tracks lie past the part read first, so the whole file is read.
        QTest::newRow("tracks after 5 MiB")
            << "late.webm"
            << ebml::file({ebml::info(1'000'000), ebml::element(ebml::Void, QByteArray(5 << 20, '\0')),
                           ebml::tracks({ebml::trackEntry(1, 1, "V_VP9", 1280, 720)})})
            << std::optional(QSizeF(1280, 720));
        QTest::newRow("text named WebM") << "notes.webm" << QByteArray("plain words") << none;
        QTest::newRow("text named MP4") << "notes.mp4" << QByteArray("plain words") << none;
        // The bytes are a valid picture, but the video probe must not take them for a film with a
        // size of 4 × 4.
        QTest::newRow("a picture named MOV")
            << "still.mov" << testpictures::encoded(testpictures::solid(QSize(4, 4), Qt::red), "PNG") << none;
    }

    void madeVideos()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<QSizeF>, size);
        QCOMPARE(PackItem::probeVideoSize(write(name, bytes)), size);
    }

    // A FIFO would block whoever opens it for reading until a writer comes.
    void fifosNeverBlock_data()
    {
        // Three extensions are tried because a probe may treat files differently by name, and each
        // such path has to notice the FIFO.
        QTest::addColumn<QString>("name");
        QTest::newRow("picture") << "pipe.png";
        QTest::newRow("WebM") << "pipe.webm";
        QTest::newRow("MP4") << "pipe.mp4";
    }

    void fifosNeverBlock()
    {
        QFETCH(QString, name);
        const QString fifo = m_dir.filePath(name);
        // The FIFO gets no writer, so a probe that opened it in the ordinary blocking way would
        // hang here and never reach the checks.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Both probes are given each FIFO, including the probe that does not match its extension.
        QVERIFY(!PackItem::probeImageSize(fifo));
        QVERIFY(!PackItem::probeVideoSize(fifo));
    }

    void linksToFilesAreFollowed()
    {
        const QString target = write(QStringLiteral("target.png"),
                                     testpictures::encoded(testpictures::solid(QSize(3, 2), Qt::red), "PNG"));
        const QString link = m_dir.filePath(QStringLiteral("link.png"));
        // On this platform the link is symbolic. Refusing special files must therefore look at the
        // link's target, which is a regular file here, and not at the link itself.
        QVERIFY(QFile::link(target, link));
        QCOMPARE(PackItem::probeImageSize(link), std::optional(QSizeF(3, 2)));
    }
};

// Pictures are read with Qt's image readers, which need a GUI application.
QTEST_MAIN(TestPackProbes)
#include "tst_packprobes.moc"
