/*
 * Exercises the importer that brings pictures, videos and fonts into the user's folders. Before
 * each test or data row the three folders are made anew, so a check can list the whole assets or
 * fonts folder and find just what that import left. Most tests write a source file, import it,
 * then compare the stored name, the bytes and the folder's contents. Video imports answer through
 * a future, whose result() waits and rethrows the failure. Errors are compared by their full text
 * where it is fixed, and by prefix where the system adds its own reason.
 */
#include "Quorvel/model/ImportCancelled.h"
#include "Quorvel/model/ImportError.h"
#include "Quorvel/store/AssetImporter.h"
#include "Quorvel/store/FontRegistry.h"
#include "Quorvel/store/ImageDecoder.h"
#include "Quorvel/store/PngWriter.h"
#include "Quorvel/store/VideoProbe.h"

#include "tests/store/TestPictures.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>

#include <sys/stat.h>

using namespace quorvel;
using namespace testpictures;

namespace {

// The font tests depend on these files being installed; a missing one would be read as empty
// bytes.
const QString dejaVuSans = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString dejaVuMono = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
const QString dejaVuSerif = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");

// Gives empty bytes for a file that is missing, so a test that depends on the contents should
// check for that, as importVideo does.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(QUORVEL_TEST_DATA "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A JPEG whose header claims a size that must never be decoded.
QByteArray jpegClaiming(QSize size)
{
    QByteArray jpeg = encoded(solid(QSize(8, 8), Qt::red), "JPEG");
    // Finds the baseline frame header. After the two marker bytes come two of length and one of
    // precision, so the height starts at 5 and the width at 7. A size of 60000 is written as EA
    // 60.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    jpeg[sof + 5] = char(size.height() >> 8);
    jpeg[sof + 6] = char(size.height() & 0xff);
    jpeg[sof + 7] = char(size.width() >> 8);
    jpeg[sof + 8] = char(size.width() & 0xff);
    return jpeg;
}

// Catches ImportError alone; another exception leaves the helper and fails the test. An empty
// string means that nothing was thrown, so comparing with a message also proves that the action
// failed.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ImportError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

class TestAssetImport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void importImage_data();
    void importImage();
    void phonePortraitIsStoredUpright();
    void imageFailures_data();
    void imageFailures();
    void picturesThatAreNoRegularFiles_data();
    void picturesThatAreNoRegularFiles();
    void pngWriteFailure();
    void storedFilesAreTheUsersAlone();

    void importVideo_data();
    void importVideo();
    void videoFailuresLeaveNothing_data();
    void videoFailuresLeaveNothing();
    void webmGoesThroughTheConverter();
    void cancelledConversionLeavesNoAsset();
    void webmAndMatroskaBecomeMovies_data();
    void webmAndMatroskaBecomeMovies();
    void brokenWebmLeavesNoAsset();
    void converterFailureRemovesItsFile();
    void videoSizeFollowsTheTrackMatrix_data();
    void videoSizeFollowsTheTrackMatrix();

    void installFontTwice();
    void differentFontsUnderOneName_data();
    void differentFontsUnderOneName();
    void existingFontRegisteredAtStartUp();
    void fontInstallFailures();
    void registerInstalledFonts();

private:
    QString source(const QString &name, const QByteArray &bytes);
    // Hidden files are listed as well, so a temporary file left behind by an import would be
    // noticed.
    QStringList assets() const { return QDir(m_assets).entryList(QDir::Files | QDir::Hidden); }
    QStringList fonts() const { return QDir(m_fonts).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Owns the folder that holds the three below, and is replaced for each test.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_sources, m_assets, m_fonts;
};

// Runs before every data row too, so the names and counts seen by one row do not depend on
// another.
void TestAssetImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_sources = m_dir->filePath(QStringLiteral("sources"));
    m_assets = m_dir->filePath(QStringLiteral("Assets"));
    m_fonts = m_dir->filePath(QStringLiteral("Fonts"));
    QVERIFY(QDir().mkpath(m_sources) && QDir().mkpath(m_assets) && QDir().mkpath(m_fonts));
}

void TestAssetImport::cleanup()
{
    m_dir.reset();
}

QString TestAssetImport::source(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(m_sources).filePath(name);
    // QVERIFY cannot be used in a function that returns a value. Going on without the source would
    // make a later check fail for the wrong reason, so the run is aborted.
    if (!writeFile(path, bytes))
        qFatal("cannot write a source file");
    return path;
}

// The unchanged column says whether the source is stored byte for byte or written anew as a PNG.
// The extension column is the one expected on the stored file, which does not have to match the
// contents.
void TestAssetImport::importImage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("unchanged");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QSize>("size");

    const QSize s(6, 4);
    const QByteArray png = encoded(solid(s, Qt::red), "PNG");
    const QByteArray threeGif = gif(s, {0, 1, 2}, {10, 10, 10});
    const QByteArray animatedPng = apng(s, {{solid(s, Qt::red)}, {solid(s, Qt::blue)}});

    QTest::newRow("png with a capital extension") << "Logo.PNG" << png << true << "png" << s;
    // The contents are a PNG already, but without an extension in the name the picture is still
    // written anew.
    QTest::newRow("png named with no extension") << "logo" << png << false << "png" << s;
    QTest::newRow("jpeg of one frame") << "photo.jpg" << encoded(solid(s, Qt::red), "JPEG") << false << "png" << s;
    QTest::newRow("animated webp") << "moving.webp" << fixture(QStringLiteral("animated.webp")) << true << "webp"
                                   << QSize(16, 16);
    QTest::newRow("webp of one frame") << "still.WebP" << encoded(solid(s, Qt::red), "WEBP") << false << "png" << s;
    QTest::newRow("animated png") << "moving.png" << animatedPng << true << "png" << s;
    // What the file holds decides that it is copied, while its name decides the extension: an
    // animated PNG called .bmp stays .bmp.
    QTest::newRow("animated png under another name") << "moving.bmp" << animatedPng << true << "bmp" << s;
    QTest::newRow("gif of one frame") << "still.gif" << gif(s, {1}, {std::nullopt}) << true << "gif" << s;
    // An animation is copied even when its name gives no extension; it then gets "png" although
    // the bytes are a GIF.
    QTest::newRow("animated gif without extension") << "animation" << threeGif << true << "png" << s;
    QTest::newRow("bmp") << "scan.BMP" << encoded(solid(s, Qt::red), "BMP") << false << "png" << s;
    const QByteArray heicBytes = heic(solid(QSize(64, 48), Qt::red));
    // Without an HEVC encoder the helper returns nothing, and both rows are left out instead of
    // failing.
    if (!heicBytes.isEmpty()) {
        QTest::newRow("heic") << "photo.HEIC" << heicBytes << false << "png" << QSize(64, 48);
        QTest::newRow("heic of major brand mif1")
            << "camera.heic" << withBrands(heicBytes, "mif1", true) << false << "png" << QSize(64, 48);
    }
    QTest::newRow("tiff of one page") << "page.tiff" << encoded(solid(s, Qt::red), "TIFF") << false << "png" << s;
}

void TestAssetImport::importImage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, unchanged);
    QFETCH(QString, extension);
    QFETCH(QSize, size);
    const AssetImporter importer(m_assets, m_fonts);
    const QString path = source(name, bytes);

    const QString id = importer.importImage(path);
    // The identifier is an upper-case UUID in groups of 8, 4, 4, 4 and 12 digits, followed by a
    // dot and the extension, which is captured for the next check.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(.+)$"));
    const auto match = form.match(id);
    QVERIFY2(match.hasMatch(), qPrintable(id));
    QCOMPARE(match.captured(1), extension);
    // The import must leave exactly one file, and the returned identifier is its name.
    QCOMPARE(assets(), QStringList{id});
    const QString stored = QDir(m_assets).filePath(id);
    if (unchanged) {
        QCOMPARE(fileBytes(stored), bytes);
    } else {
        // A rewritten picture cannot be compared by bytes, so its signature, its single frame and
        // its size are checked instead.
        QVERIFY(fileBytes(stored).startsWith("\x89PNG"));
        ImageDecoder decoder(stored);
        QCOMPARE(decoder.frameCount(), 1);
        QCOMPARE(decoder.frame(0)->image.size(), size);
    }
    QCOMPARE(fileBytes(path), bytes); // the source is left alone
    // Importing the same source again makes a second asset with a name of its own; equal pictures
    // are not merged.
    QVERIFY(importer.importImage(path) != id);
}

void TestAssetImport::phonePortraitIsStoredUpright()
{
    QImage sideways(40, 20, QImage::Format_RGB32);
    sideways.fill(Qt::blue);
    // The painter is a temporary and is gone at the end of this statement, so painting has
    // finished before the picture is encoded.
    QPainter(&sideways).fillRect(0, 0, 20, 20, Qt::red);
    const AssetImporter importer(m_assets, m_fonts);
    // Orientation 6 asks for a quarter turn clockwise. The 40 x 20 picture becomes 20 x 40, and
    // its red left half ends up on top.
    const QString id = importer.importImage(source(QStringLiteral("portrait.jpg"), jpegWithOrientation(sideways, 6)));
    QVERIFY(id.endsWith(QLatin1String(".png")));
    const QImage stored(QDir(m_assets).filePath(id));
    QCOMPARE(stored.size(), QSize(20, 40));
    // One point in each half is enough to tell the right turn from the wrong one. The limits leave
    // room because JPEG does not keep colours exactly.
    QVERIFY(stored.pixelColor(10, 5).red() > 200 && stored.pixelColor(10, 5).blue() < 60);
    QVERIFY(stored.pixelColor(10, 35).blue() > 200);
}

void TestAssetImport::imageFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QString unreadable = QStringLiteral("The file “%1” couldn't be opened because it isn't a picture that "
                                              "Quorvel can read.");
    const QString tooLarge = QStringLiteral("The picture “%1” is too large (%2). Pictures can have at most 16384 "
                                            "pixels on each side and 134 million pixels in all.");
    QTest::newRow("text named jpg") << "notes.jpg" << QByteArray("not a picture at all\n")
                                    << unreadable.arg(QStringLiteral("notes.jpg"));
    const QByteArray png = encoded(solid(QSize(16, 16), Qt::red), "PNG");
    // The first 60 bytes still hold the signature and the image header, 33 bytes together, so the
    // file looks like a PNG until its data is read.
    QTest::newRow("corrupt png named webp")
        << "broken.webp" << png.left(60) << unreadable.arg(QStringLiteral("broken.webp"));
    QTest::newRow("empty tiff") << "empty.tif" << QByteArray() << unreadable.arg(QStringLiteral("empty.tif"));
    // Both sides exceed 16384. The file has no pixels to decode, so the size in the message has to
    // come from the header.
    QTest::newRow("60000 x 60000 png") << "huge.png" << pngHeaderOnly(QSize(60000, 60000))
                                       << tooLarge.arg(QStringLiteral("huge.png"),
                                                       QStringLiteral("60000 × 60000 pixels"));
    QTest::newRow("jpeg claiming 60000 x 60000")
        << "huge.jpg" << jpegClaiming(QSize(60000, 60000))
        << tooLarge.arg(QStringLiteral("huge.jpg"), QStringLiteral("60000 × 60000 pixels"));
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls the %1 and %2 in the file's name would be replaced as well, here and in the importer's
    // message alike.
    QTest::newRow("a name with markers") << "huge %1 %2.png" << pngHeaderOnly(QSize(60000, 60000))
                                         << tooLarge.arg(QStringLiteral("huge %1 %2.png"),
                                                         QStringLiteral("60000 × 60000 pixels"));
    // Each side is below 16384, but 16000 x 12000 makes 192 million pixels, so this row reaches
    // the second limit alone.
    QTest::newRow("jpeg past the pixel budget")
        << "wide.jpeg" << jpegClaiming(QSize(16000, 12000))
        << tooLarge.arg(QStringLiteral("wide.jpeg"), QStringLiteral("16000 × 12000 pixels"));
}

void TestAssetImport::imageFailures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const AssetImporter importer(m_assets, m_fonts);
    const QString path = source(name, bytes);
    QCOMPARE(errorOf([&] { importer.importImage(path); }), message);
    // A refused picture must not leave a partial file behind.
    QVERIFY(assets().isEmpty());
}

// The link to /dev/zero comes under two names, since a PNG and a JPEG take different ways through
// the importer: one is copied, the other decoded.
void TestAssetImport::picturesThatAreNoRegularFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "stream.png"
                          << "fifo";
    QTest::newRow("link to /dev/zero") << "zero.png"
                                       << "zero";
    QTest::newRow("link to /dev/zero as a jpeg") << "zero.jpg"
                                                 << "zero";
    QTest::newRow("folder") << "folder.gif"
                            << "folder";
}

// Refused without being opened: a FIFO would keep the window waiting, a
// device would be read without end or stored as an empty picture.
void TestAssetImport::picturesThatAreNoRegularFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    // The path is put together by hand because source() would create a regular file there.
    const QString path = QDir(m_sources).filePath(name);
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else
        QVERIFY(QDir().mkdir(path));
    const AssetImporter importer(m_assets, m_fonts);
    QCOMPARE(errorOf([&] { importer.importImage(path); }),
             QStringLiteral("\u201C%1\u201D couldn\u2019t be added because it isn\u2019t a regular file.").arg(name));
    QVERIFY(assets().isEmpty());
}

// Covers the three ways a file gets stored: a copied PNG, a JPEG written anew and a copied video.
void TestAssetImport::storedFilesAreTheUsersAlone()
{
    const AssetImporter importer(m_assets, m_fonts);
    const QString png = source(QStringLiteral("open.png"), encoded(solid(QSize(4, 4), Qt::red), "PNG"));
    const QString jpeg = source(QStringLiteral("open.jpg"), encoded(solid(QSize(4, 4), Qt::red), "JPEG"));
    const QString movie = source(QStringLiteral("open.mp4"), fixture(QStringLiteral("plain.mp4")));
    // Sources open to everyone, as a link to a device would be.
    for (const QString &path : {png, jpeg, movie})
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    const QStringList stored{importer.importImage(png), importer.importImage(jpeg),
                             importer.importVideo(movie).result().assetID};
    for (const QString &id : stored) {
        struct stat status { };
        QCOMPARE(::stat(QFile::encodeName(QDir(m_assets).filePath(id)).constData(), &status), 0);
        // The mask removes the file type bits, so that just the permissions are compared with read
        // and write for the owner.
        QCOMPARE(status.st_mode & 0777, mode_t(0600));
    }
}

void TestAssetImport::pngWriteFailure()
{
    const AssetImporter importer(m_assets, m_fonts);
    // A name ending in .png whose file does not exist fails while copying, so this message speaks
    // of copying and not of an unreadable picture.
    const QString missing = QDir(m_sources).filePath(QStringLiteral("gone.png"));
    const QString copyError = errorOf([&] { importer.importImage(missing); });
    // The text in the brackets comes from the system, so only the part before it is fixed.
    QVERIFY2(copyError.startsWith(QStringLiteral("“gone.png” couldn't be copied into the assets folder (")),
             qPrintable(copyError));
    QVERIFY(assets().isEmpty());

    const QString target = m_dir->filePath(QStringLiteral("no-such-folder/out.png"));
    // Calls the writer directly, since its own error and the absence of a partial file can be
    // checked more closely this way.
    const QString writeError = errorOf([&] { writePNG(solid(QSize(2, 2), Qt::red), target); });
    QVERIFY2(writeError.startsWith(QStringLiteral("The picture couldn't be saved as “out.png” (")),
             qPrintable(writeError));
    QVERIFY(writeError.endsWith(QLatin1String(").")));
    QVERIFY(!QFileInfo::exists(target));

    // A jpeg into an assets folder that is gone fails with the write error.
    const AssetImporter homeless(m_dir->filePath(QStringLiteral("gone")), m_fonts);
    // A JPEG has to be written anew and so reaches the PNG writer; a PNG would be copied and fail
    // with the other message.
    const QString path = source(QStringLiteral("a.jpg"), encoded(solid(QSize(2, 2), Qt::red), "JPEG"));
    QVERIFY(
        errorOf([&] { homeless.importImage(path); }).startsWith(QStringLiteral("The picture couldn't be saved as “")));
}

// All three rows are copied without conversion. A name without an extension gets "mov", and the
// quarter-turned clip reports its size as displayed, with width and height swapped.
void TestAssetImport::importVideo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QSize>("size");
    QTest::newRow("mp4 with a capital extension")
        << "CLIP.MP4" << fixture(QStringLiteral("plain.mp4")) << "mp4" << QSize(64, 32);
    QTest::newRow("quarter-turned clip") << "turned.m4v" << fixture(QStringLiteral("rotated.mp4")) << "m4v"
                                         << QSize(32, 64);
    QTest::newRow("no extension") << "clip" << fixture(QStringLiteral("plain.mp4")) << "mov" << QSize(64, 32);
}

void TestAssetImport::importVideo()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    QFETCH(QSize, size);
    // Guards against a missing fixture, which would otherwise look like a failure of the importer.
    QVERIFY(!bytes.isEmpty());
    // Atomic, as the callback may be called from another thread.
    std::atomic<int> progressCalls = 0;
    const AssetImporter importer(m_assets, m_fonts);
    const ImportedVideo video = importer.importVideo(source(name, bytes), [&](double) { ++progressCalls; }).result();
    QVERIFY(video.assetID.endsWith(QLatin1Char('.') + extension));
    // A UUID has 36 characters and the dot makes 37, so a name ending in mp4 has 40.
    QCOMPARE(video.assetID.size(), 37 + extension.size());
    QCOMPARE(video.size, size);
    QCOMPARE(assets(), QStringList{video.assetID});
    QCOMPARE(fileBytes(QDir(m_assets).filePath(video.assetID)), bytes);
    // A plain copy reports no progress; only conversions do.
    QCOMPARE(progressCalls.load(), 0);
}

// The file's name is left open in the messages, because the test can learn it only from the error
// itself.
void TestAssetImport::videoFailuresLeaveNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // %1: the new asset file's name
    QTest::newRow("sound only") << "song.mp4" << fixture(QStringLiteral("audio-only.m4a"))
                                << "“%1” doesn't contain any video.";
    QTest::newRow("text named mov")
        << "notes.mov" << QByteArray("plain words")
        << "The file “%1” couldn't be opened because it isn't a video that Quorvel can read.";
    QTest::newRow("picture named mp4")
        << "still.mp4" << encoded(solid(QSize(4, 4), Qt::red), "PNG")
        << "The file “%1” couldn't be opened because it isn't a video that Quorvel can read.";
}

void TestAssetImport::videoFailuresLeaveNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const AssetImporter importer(m_assets, m_fonts);
    // The call stays outside errorOf on purpose: a bad video has to be reported through the
    // future, and an exception thrown from the call itself would fail the test.
    QFuture<ImportedVideo> future = importer.importVideo(source(name, bytes));
    const QString error = errorOf([&] { future.result(); });
    // The message names the new asset file, which is gone again.
    static const QRegularExpression newName(QStringLiteral("[0-9A-F-]{36}\\.[a-z0-9]+"));
    const QString assetName = newName.match(error).captured(0);
    QVERIFY2(!assetName.isEmpty(), qPrintable(error));
    // Putting the found name back into the pattern checks the whole sentence, not just its
    // beginning.
    QCOMPARE(error, message.arg(assetName));
    QVERIFY(assets().isEmpty());
}

// Replaces the converter by a function that records what it is given. This shows how the importer
// hands over the source, the destination and the progress callback without any real conversion.
void TestAssetImport::webmGoesThroughTheConverter()
{
    QString seenSource, seenDestination;
    QStringList heldWhileConverting;
    QStringList holds;
    std::atomic<bool> converterSawProgress = false;
    QList<double> reported;
    AssetImporter importer(
        m_assets, m_fonts,
        [&](const QString &from, const MovieConverter::Destination &to, ProgressCallback progress, CancelCheck) {
            seenSource = from;
            // The converter's output names the asset.
            seenDestination = to(QStringLiteral("webm"));
            // A snapshot taken right after the destination was asked for and before the file is
            // written. It must already contain the hold, or a cleanup of unused assets could
            // remove the file while it is being made.
            heldWhileConverting = holds;
            converterSawProgress = bool(progress);
            writeFile(seenDestination, "movie");
            if (progress)
                progress(1.0);
            // The promise is finished before it is returned, so the importer receives a future
            // that is already complete. The size it carries becomes the size of the imported
            // video.
            QPromise<QSize> done;
            done.start();
            done.addResult(QSize(320, 180));
            done.finish();
            return done.future();
        });
    importer.setAssetHold([&](const QString &id) { holds << "hold " + id; },
                          [&](const QString &id) { holds << "release " + id; });
    const QString path = source(QStringLiteral("CLIP.WEBM"), "webm bytes");
    const ImportedVideo video = importer.importVideo(path, [&](double f) { reported.append(f); }).result();
    QVERIFY(video.assetID.endsWith(QLatin1String(".webm")));
    QCOMPARE(video.size, QSize(320, 180));
    // The converter reads the user's own file; no copy is made in the assets folder first.
    QCOMPARE(seenSource, path);
    QCOMPARE(seenDestination, QDir(m_assets).filePath(video.assetID));
    // Held from before its file was made until the import ended.
    QCOMPARE(heldWhileConverting, QStringList{"hold " + video.assetID});
    // One hold and one release, in this order and for the same name. A missing release would keep
    // the asset held after the import.
    QCOMPARE(holds, (QStringList{"hold " + video.assetID, "release " + video.assetID}));
    QVERIFY(converterSawProgress);
    QCOMPARE(reported, QList<double>{1.0});
}

void TestAssetImport::cancelledConversionLeavesNoAsset()
{
    QFile media(QStringLiteral(QUORVEL_SOURCE_ROOT "/tests/media/data/opaque.webm"));
    QVERIFY(media.open(QIODevice::ReadOnly));
    const AssetImporter importer(m_assets, m_fonts);
    std::atomic<int> asked = 0;
    // The check says no the first time and yes the second, so the conversion is under way when it
    // is stopped. It runs with an empty progress callback.
    QFuture<ImportedVideo> future
        = importer.importVideo(source(QStringLiteral("clip.webm"), media.readAll()), {}, [&] { return ++asked == 2; });
    QVERIFY_THROWS_EXCEPTION(ImportCancelled, future.result());
    // After the first yes the check is not asked again. A count of 1 would mean that the
    // conversion ended without looking a second time.
    QCOMPARE(asked.load(), 2);
    QVERIFY(assets().isEmpty());
}

// The stored extension follows from the conversion and not from the source's name: two of the rows
// end as .mov, the clip with alpha as .webm.
void TestAssetImport::webmAndMatroskaBecomeMovies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fixtureName");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("extension");
    QTest::newRow("webm with a capital extension") << "CLIP.WEBM"
                                                   << "opaque.webm" << QSize(64, 64) << ".mov";
    // Its VP9 stream is kept, with its alpha.
    QTest::newRow("webm with alpha") << "overlay.webm"
                                     << "alpha.webm" << QSize(64, 64) << ".webm";
    QTest::newRow("matroska") << "show.mkv"
                              << "clip.mkv" << QSize(64, 64) << ".mov";
}

void TestAssetImport::webmAndMatroskaBecomeMovies()
{
    QFETCH(QString, name);
    QFETCH(QString, fixtureName);
    QFETCH(QSize, size);
    QFETCH(QString, extension);
    QFile media(QStringLiteral(QUORVEL_SOURCE_ROOT "/tests/media/data/") + fixtureName);
    QVERIFY(media.open(QIODevice::ReadOnly));

    QList<double> reported;
    // Remembers whether any progress call came on the thread that started the import. Conversion
    // has to report from elsewhere, since that thread is blocked in result() here.
    std::atomic<bool> onCallersThread = false;
    QThread *const caller = QThread::currentThread();
    const AssetImporter importer(m_assets, m_fonts);
    const ImportedVideo video = importer
                                    .importVideo(source(name, media.readAll()),
                                                 [&](double f) {
                                                     // The list needs no lock, because the test reads it
                                                     // only after result() has returned.
                                                     reported.append(f);
                                                     // The old value is kept in the expression, so a
                                                     // single call on the wrong thread is not forgotten
                                                     // by later ones.
                                                     onCallersThread
                                                         = onCallersThread || QThread::currentThread() == caller;
                                                 })
                                    .result();
    QVERIFY2(video.assetID.endsWith(extension), qPrintable(video.assetID));
    QCOMPARE(video.size, size);
    QVERIFY(!onCallersThread);
    QVERIFY(!reported.isEmpty());
    // Progress may repeat a value but must not go back, and it has to end at exactly 1.0.
    QVERIFY(std::is_sorted(reported.begin(), reported.end()));
    QCOMPARE(reported.last(), 1.0);
    // Only the finished movie is left, and it plays as a video of that size.
    QCOMPARE(assets(), QStringList{video.assetID});
    // Probes the stored file itself, so a size that was merely passed on from the source would not
    // be enough.
    QCOMPARE(VideoProbe::displaySize(QDir(m_assets).filePath(video.assetID)), size);
}

void TestAssetImport::brokenWebmLeavesNoAsset()
{
    const AssetImporter importer(m_assets, m_fonts);
    const QString path = source(QStringLiteral("broken.webm"), "this is not a video");
    // Here the message names the user's file, unlike the failures of copied videos above, which
    // name the new asset.
    QCOMPARE(errorOf([&] { importer.importVideo(path).result(); }),
             QStringLiteral("“broken.webm” isn't a WebM video Quorvel can read."));
    QVERIFY(assets().isEmpty());
}

void TestAssetImport::converterFailureRemovesItsFile()
{
    const AssetImporter importer(
        m_assets, m_fonts, [](const QString &, const MovieConverter::Destination &to, ProgressCallback, CancelCheck) {
            // Leaves a partial file at the destination before failing, so that an empty folder at
            // the end proves the importer has removed it.
            writeFile(to(QStringLiteral("mov")), "half a movie");
            QPromise<QSize> failed;
            failed.start();
            // The error travels through two futures, the converter's and the importer's, and has
            // to arrive with its text unchanged.
            failed.setException(
                std::make_exception_ptr(ImportError(QStringLiteral("“x.webm” holds no video frames."))));
            failed.finish();
            return failed.future();
        });
    const QString path = source(QStringLiteral("x.webm"), "webm");
    QCOMPARE(errorOf([&] { importer.importVideo(path).result(); }), QStringLiteral("“x.webm” holds no video frames."));
    QVERIFY(assets().isEmpty());
}

// Both clips have the same 64 x 32 shape before turning; the second carries a quarter turn, so 32
// x 64 is expected.
void TestAssetImport::videoSizeFollowsTheTrackMatrix_data()
{
    QTest::addColumn<QString>("fixtureName");
    QTest::addColumn<QSize>("size");
    QTest::newRow("plain") << "plain.mp4" << QSize(64, 32);
    QTest::newRow("quarter turn") << "rotated.mp4" << QSize(32, 64);
}

void TestAssetImport::videoSizeFollowsTheTrackMatrix()
{
    QFETCH(QString, fixtureName);
    QFETCH(QSize, size);
    // Asks for the size directly, without importing, which separates a wrong reading of the video
    // from a fault in storing it.
    QCOMPARE(videoSize(QStringLiteral(QUORVEL_TEST_DATA "/") + fixtureName).result(), size);
}

// True means that a font was added, false that nothing was. The second call must also leave the
// folder as it was, without a "Sans-2.ttf".
void TestAssetImport::installFontTwice()
{
    const AssetImporter importer(m_assets, m_fonts);
    const QString path = source(QStringLiteral("Sans.ttf"), fileBytes(dejaVuSans));
    QVERIFY(importer.installFont(path));
    QCOMPARE(fonts(), QStringList{QStringLiteral("Sans.ttf")});
    QVERIFY(FontRegistry::isRegistered(QDir(m_fonts).filePath(QStringLiteral("Sans.ttf"))));
    QVERIFY(!importer.installFont(path)); // the same file is already registered
    QCOMPARE(fonts(), QStringList{QStringLiteral("Sans.ttf")});
}

// The number goes in front of the extension, so Regular.ttf becomes Regular-2.ttf. The names with
// % signs check that file names are not treated as patterns when the new name is put together.
void TestAssetImport::differentFontsUnderOneName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("second");
    QTest::newRow("plain") << "Regular.ttf"
                           << "Regular-2.ttf";
    QTest::newRow("a marker in the name keeps the extension") << "Neon%1Bold.ttf"
                                                              << "Neon%1Bold-2.ttf";
    QTest::newRow("markers everywhere") << "%1-%2.%3"
                                        << "%1-%2-2.%3";
    QTest::newRow("no extension") << "Neon%1"
                                  << "Neon%1-2";
}

void TestAssetImport::differentFontsUnderOneName()
{
    QFETCH(QString, name);
    QFETCH(QString, second);
    const AssetImporter importer(m_assets, m_fonts);
    // Two folders allow two sources with the same file name. They have to exist beforehand,
    // because writeFile does not create folders.
    QVERIFY(QDir().mkpath(m_sources + QStringLiteral("/packA")) && QDir().mkpath(m_sources + QStringLiteral("/packB")));
    const QString a = source(QStringLiteral("packA/") + name, fileBytes(dejaVuSerif));
    const QString b = source(QStringLiteral("packB/") + name, fileBytes(dejaVuMono));
    QVERIFY(importer.installFont(a));
    QVERIFY(importer.installFont(b));
    const QStringList installed = fonts();
    // Compared as sets, since the sorting of names with % and - does not matter here.
    QCOMPARE(QSet<QString>(installed.cbegin(), installed.cend()), (QSet<QString>{name, second}));
    // The font installed first keeps the plain name and its bytes; the later one is the one that
    // moves aside.
    QCOMPARE(fileBytes(QDir(m_fonts).filePath(name)), fileBytes(dejaVuSerif));
    QCOMPARE(fileBytes(QDir(m_fonts).filePath(second)), fileBytes(dejaVuMono));
    // The second font must be usable by its family name, not just lie in the folder.
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans Mono")));
    // Each pack again finds its own file and adds none.
    QVERIFY(!importer.installFont(b));
    QVERIFY(!importer.installFont(a));
    QCOMPARE(fonts().size(), 2);
}

void TestAssetImport::existingFontRegisteredAtStartUp()
{
    // Written straight into the fonts folder, as a font that an earlier run has installed would be
    // found.
    QVERIFY(writeFile(QDir(m_fonts).filePath(QStringLiteral("Brand.ttf")), fileBytes(dejaVuSans)));
    const AssetImporter importer(m_assets, m_fonts);
    importer.registerInstalledFonts();
    const QString path = source(QStringLiteral("Brand.ttf"), fileBytes(dejaVuSans));
    // After the registration at start-up, the same font counts as present, so nothing is added and
    // no numbered copy appears.
    QVERIFY(!importer.installFont(path));
    QCOMPARE(fonts(), QStringList{QStringLiteral("Brand.ttf")});
}

// Font failures are reported by a false result and not by an exception. A missing file, a file
// that is no font and a missing fonts folder are tried in turn.
void TestAssetImport::fontInstallFailures()
{
    const AssetImporter importer(m_assets, m_fonts);
    QVERIFY(!importer.installFont(QDir(m_sources).filePath(QStringLiteral("missing.ttf"))));
    QVERIFY(!importer.installFont(source(QStringLiteral("readme.ttf"), "not a font")));
    // The file that is no font must not stay in the folder, where the next start would try to
    // register it.
    QVERIFY(fonts().isEmpty());
    const AssetImporter homeless(m_assets, m_dir->filePath(QStringLiteral("no-fonts")));
    QVERIFY(!homeless.installFont(source(QStringLiteral("Sans.ttf"), fileBytes(dejaVuSans))));
}

void TestAssetImport::registerInstalledFonts()
{
    const QDir folder(m_fonts);
    // The capital extension has to be accepted as well as .otf.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("Upper.TTF")), fileBytes(dejaVuSans)));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("Open.otf")), fileBytes(dejaVuMono)));
    // Holds a real font under a .txt name, so only the extension can be the reason for leaving it
    // out. The nested font in turn shows that subfolders are not searched.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("notes.txt")), fileBytes(dejaVuSerif)));
    QVERIFY(folder.mkpath(QStringLiteral("nested")));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("nested/Inner.ttf")), fileBytes(dejaVuSerif)));
    AssetImporter(m_assets, m_fonts).registerInstalledFonts();
    QVERIFY(FontRegistry::isRegistered(folder.filePath(QStringLiteral("Upper.TTF"))));
    QVERIFY(FontRegistry::isRegistered(folder.filePath(QStringLiteral("Open.otf"))));
    QVERIFY(!FontRegistry::isRegistered(folder.filePath(QStringLiteral("notes.txt"))));
    QVERIFY(!FontRegistry::isRegistered(folder.filePath(QStringLiteral("nested/Inner.ttf"))));
    // A folder that cannot be listed changes nothing.
    AssetImporter(m_assets, m_dir->filePath(QStringLiteral("none"))).registerInstalledFonts();
}

// The font database and painting need a GUI application object, which QTEST_GUILESS_MAIN would not
// create.
QTEST_MAIN(TestAssetImport)
#include "tst_assetimport.moc"
