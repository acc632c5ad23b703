/*
 * Checks how PackImporter::importMedia() turns one picture or video file into stored media: what
 * it reuses, crops, converts and reports. A MediaState goes from call to call and carries the
 * cache, the assets written and the number of conversions, so calls that should share work must
 * share it. FakeAssetStore records the store's calls, holds and pictures, which lets most tests
 * compare the exact work done; realStore() repeats the main paths on a real TemplateStore. The
 * pictures encode each pixel's position in its colour, so a crop can be checked for its place as
 * well as its size.
 */
#include "Quorvel/importer/PackImporter.h"
#include "Quorvel/importer/TemplateStoreAssets.h"
#include "Quorvel/store/AssetLibrary.h"
#include "Quorvel/store/ImageDecoder.h"
#include "Quorvel/store/TemplateStore.h"
#include "tests/importer/FakeAssetStore.h"
#include "tests/store/TestPictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace quorvel;
using quorvel::test::FakeAssetStore;

// Lets a crop be a data column, with an empty optional for no crop at all.
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

// A picture whose every pixel tells where it came from: red = x, green = y.
QImage coordinates(QSize size)
{
    // Alpha is 255, so the premultiplied format leaves the colours unchanged. They repeat after
    // 256 pixels each way, which the default 200 × 100 picture stays below.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x % 256, y % 256, 0, 255));
    }
    return image;
}

// Whether the picture is exactly the part of a coordinates picture at `at`.
bool showsPart(const QImage &picture, QRect at)
{
    // Must come first: the loops run over the picture's own size, so a picture that is too small
    // would otherwise pass.
    if (picture.size() != at.size())
        return false;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // For a part at (10, 0), the pixel at (0, 0) must have red 10 and green 0.
            if (picture.pixel(x, y) != qRgba((x + at.x()) % 256, (y + at.y()) % 256, 0, 255))
                return false;
        }
    }
    return true;
}

std::optional<QString> assetOf(const LayerContent &content)
{
    // Layer content is a variant. Kinds other than picture and video give nothing, and callers
    // that dereference the result rely on having one of these two.
    if (const auto *image = std::get_if<ImageContent>(&content))
        return image->assetID;
    if (const auto *video = std::get_if<VideoContent>(&content))
        return video->assetID;
    return std::nullopt;
}

} // namespace

// The source files share one folder, but each test has its own store, importer and MediaState, so
// cached media and holds don't carry over.
class TestPackMedia : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        testpictures::writeFile(path, bytes);
        return path;
    }

    // The expected sizes in crops_data() depend on the default of 200 × 100.
    QString picture(const QString &name, QSize size = QSize(200, 100))
    {
        return file(name, testpictures::encoded(coordinates(size), "PNG"));
    }

private slots:
    void samePictureIsImportedOnce()
    {
        FakeAssetStore store;
        PackImporter importer(store);
        PackImporter::MediaState media;
        QStringList problems;
        const QString logo = picture(QStringLiteral("logo.png"));
        const auto first = importer.importMedia(logo, std::nullopt, true, problems, media);
        // The same file and crop again is answered from the MediaState: the store sees one import,
        // and the asset is neither listed nor held a second time.
        const auto second = importer.importMedia(logo, std::nullopt, true, problems, media);
        QVERIFY(first && second);
        QCOMPARE(*first, *second);
        QCOMPARE(store.calls, QStringList{"importImage logo.png"});
        QCOMPARE(first->size, QSizeF(200, 100));
        const auto *image = std::get_if<ImageContent>(&first->content);
        QVERIFY(image);
        QCOMPARE(image->fit, ImageFit::stretch);
        QCOMPARE(image->cornerRadius, 0.0);
        QCOMPARE(media.written, QStringList{*image->assetID});
        QCOMPARE(store.held.value(*image->assetID), 1);
        QVERIFY(problems.isEmpty());
    }

    void crops_data()
    {
        QTest::addColumn<std::optional<QRectF>>("crop");
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<QStringList>("calls");

        // What the store sees when the file is taken as it is. A crop that applies shows up as
        // writePNG instead.
        const QStringList whole{"importImage frame.png"};
        // Edges move outwards to whole pixels: left 10.4 to 10, top 0.6 to 0, right 110.6 to 111
        // and bottom 50.6 to 51, which gives 101 × 51.
        QTest::newRow("made integral outwards")
            << std::optional(QRectF(10.4, 0.6, 100.2, 50)) << QRect(10, 0, 101, 51) << QStringList{"writePNG 101×51"};
        QTest::newRow("whole pixels") << std::optional(QRectF(20, 10, 50, 40)) << QRect(20, 10, 50, 40)
                                      << QStringList{"writePNG 50×40"};
        // The crop spans x from -10 to 20 and y from 90 to 120; within 200 × 100 that leaves 0 to
        // 20 and 90 to 100.
        QTest::newRow("partly outside is cut, not padded")
            << std::optional(QRectF(-10, 90, 30, 30)) << QRect(0, 90, 20, 10) << QStringList{"writePNG 20×10"};
        // From x = 30 a width of -10 covers 20 to 30.
        QTest::newRow("negative width counts from the other side")
            << std::optional(QRectF(30, 0, -10, 10)) << QRect(20, 0, 10, 10) << QStringList{"writePNG 10×10"};
        // A crop that leaves nothing is dropped and the whole picture imported; it is neither a
        // failure nor a problem to report.
        QTest::newRow("wholly outside gives the whole picture")
            << std::optional(QRectF(500, 500, 10, 10)) << QRect(0, 0, 200, 100) << whole;
        // The last column is 199, so a crop that starts at 200 shares an edge with the picture but
        // no pixel.
        QTest::newRow("touching the edge leaves nothing")
            << std::optional(QRectF(200, 0, 10, 10)) << QRect(0, 0, 200, 100) << whole;
        QTest::newRow("empty crop") << std::optional(QRectF(10, 10, 0, 10)) << QRect(0, 0, 200, 100) << whole;
        QTest::newRow("no number") << std::optional(QRectF(qQNaN(), 0, 10, 10)) << QRect(0, 0, 200, 100) << whole;
        QTest::newRow("infinite") << std::optional(QRectF(0, 0, qInf(), 10)) << QRect(0, 0, 200, 100) << whole;
        // Huge but finite, so unlike the infinite crop it counts and covers the whole picture.
        // These numbers don't fit an int, so the crop has to be cut to the picture before it
        // becomes whole pixels.
        QTest::newRow("vast") << std::optional(QRectF(-1e300, -1e300, 2e300, 2e300)) << QRect(0, 0, 200, 100)
                              << QStringList{"writePNG 200×100"};
        QTest::newRow("no crop") << std::optional<QRectF>() << QRect(0, 0, 200, 100) << whole;
    }

    void crops()
    {
        QFETCH(std::optional<QRectF>, crop);
        QFETCH(QRect, pixels);
        QFETCH(QStringList, calls);
        FakeAssetStore store;
        PackImporter importer(store);
        PackImporter::MediaState media;
        QStringList problems;
        const auto made = importer.importMedia(picture(QStringLiteral("frame.png")), crop, true, problems, media);
        QVERIFY(made);
        QCOMPARE(store.calls, calls);
        QCOMPARE(made->size, QSizeF(pixels.size()));
        const QString asset = *assetOf(made->content);
        // Brought to the format of coordinates() first, whatever format the store kept the picture
        // in.
        QVERIFY(showsPart(store.pictures.value(asset).convertToFormat(QImage::Format_ARGB32_Premultiplied), pixels));
        QCOMPARE(media.written, QStringList{asset});
        QCOMPARE(store.held.value(asset), 1);
    }

    void differentCropsAreDifferentMedia()
    {
        FakeAssetStore store;
        PackImporter importer(store);
        PackImporter::MediaState media;
        QStringList problems;
        const QString frame = picture(QStringLiteral("frame.png"));
        const auto a = importer.importMedia(frame, QRectF(0, 0, 10, 10), true, problems, media);
        const auto b = importer.importMedia(frame, QRectF(0, 0, 20, 10), true, problems, media);
        // Repeats the first crop after another one, so it has to be found among several entries
        // for the same file.
        const auto c = importer.importMedia(frame, QRectF(0, 0, 10, 10), true, problems, media);
        QVERIFY(a && b && c);
        QVERIFY(assetOf(a->content) != assetOf(b->content));
        QCOMPARE(*c, *a);
        // Three calls but two writes, because the crop is part of what identifies the media.
        QCOMPARE(store.calls, (QStringList{"writePNG 10×10", "writePNG 20×10"}));
        QCOMPARE(media.written.size(), 2);
    }

    void animationsAreImportedWholeWithoutTheirCrop()
    {
        FakeAssetStore store;
        PackImporter importer(store);
        PackImporter::MediaState media;
        QStringList problems;
        const QString gif = file(QStringLiteral("spin.gif"), testpictures::gif(QSize(40, 30), {0, 1, 2}, {10, 10, 10}));
        // The crop asks for 10 × 10, but the size stays 40 × 30 and the file goes through
        // importImage. A crop is written as a PNG, which would leave a still picture.
        const auto made = importer.importMedia(gif, QRectF(5, 5, 10, 10), true, problems, media);
        QVERIFY(made);
        QCOMPARE(store.calls, QStringList{"importImage spin.gif"});
        QCOMPARE(made->size, QSizeF(40, 30));
    }

    void videos_data()
    {
        QTest::addColumn<QString>("name");
        // How many conversions the state must count. WebM and Matroska need one, QuickTime and MP4
        // don't, and the case of the suffix makes no difference.
        QTest::addColumn<int>("converted");
        QTest::newRow("WebM") << "clip.webm" << 1;
        QTest::newRow("Matroska in capitals") << "CLIP.MKV" << 1;
        QTest::newRow("QuickTime") << "clip.mov" << 0;
        QTest::newRow("MP4") << "clip.MP4" << 0;
    }

    // One asset serves a looping item and a non-looping one.
    void videos()
    {
        QFETCH(QString, name);
        QFETCH(int, converted);
        FakeAssetStore store;
        PackImporter importer(store);
        PackImporter::MediaState media;
        QStringList problems;
        // These bytes aren't a video, so the size of 64 × 48 checked below comes from the fake
        // store.
        const QString clip = file(name, "video bytes");
        const auto looping = importer.importMedia(clip, std::nullopt, true, problems, media);
        const auto once = importer.importMedia(clip, std::nullopt, false, problems, media);
        // Asks for a loop again after the call without one: looping belongs to each result, so the
        // call between must not have changed what the cache gives back.
        const auto again = importer.importMedia(clip, std::nullopt, true, problems, media);
        QVERIFY(looping && once && again);
        // The loop flag doesn't make it other media, so the store is asked once for all three
        // calls.
        QCOMPARE(store.calls, QStringList{"importVideo " + name});
        QCOMPARE(media.converted, converted);
        const auto *first = std::get_if<VideoContent>(&looping->content);
        const auto *second = std::get_if<VideoContent>(&once->content);
        QVERIFY(first && second);
        QVERIFY(first->loop);
        QVERIFY(!second->loop);
        QVERIFY(std::get<VideoContent>(again->content).loop);
        QCOMPARE(first->assetID, second->assetID);
        QCOMPARE(first->fit, ImageFit::stretch);
        QCOMPARE(looping->size, QSizeF(64, 48));
        QCOMPARE(media.written, QStringList{*first->assetID});
    }

    void failuresAreToldOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        // The null bytes mean that no file is written at all.
        QTest::newRow("missing video") << "gone.webm" << QByteArray() << "“gone.webm” couldn't be read.";
        // This suffix isn't taken as a video, so the file goes down the path for pictures and
        // fails with their message.
        QTest::newRow("a video of another kind is a picture")
            << "clip.flv" << QByteArray("FLV\x01")
            << "The file “clip.flv” couldn't be opened because it isn't a picture "
               "that Quorvel can read.";
        // The bytes are a complete PNG, so they aren't the cause of the failure. The copy already
        // exists when decoding fails, so it has to be taken back.
        QTest::newRow("a picture that copies but doesn't decode")
            << "undecodable.png" << testpictures::encoded(coordinates(QSize(4, 4)), "PNG")
            << "The file “undecodable.png” couldn't be opened because it isn't a picture that Quorvel can read.";
    }

    void failuresAreToldOnce()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        FakeAssetStore store;
        PackImporter importer(store);
        PackImporter::MediaState media;
        QStringList problems;
        // Tests for null, not for empty, because an empty file would still be a file on disk.
        const QString path = bytes.isNull() ? m_dir.filePath(name) : file(name, bytes);
        QVERIFY(!importer.importMedia(path, std::nullopt, true, problems, media));
        // The second call fails as well, but without a new message and without asking the store
        // again. The failure is remembered apart from media.cache, which stays empty, and for
        // either loop flag.
        QVERIFY(!importer.importMedia(path, std::nullopt, false, problems, media));
        QCOMPARE(problems, QStringList{problem});
        QCOMPARE(store.calls.size(), 1);
        QVERIFY(media.cache.isEmpty());
        // Whatever was written for it is gone again and no longer held.
        QVERIFY(media.written.isEmpty());
        QVERIFY(store.held.isEmpty());
        QCOMPARE(store.pictures.size(), 0);
    }

    void aFailedPictureWriteKeepsNothing()
    {
        FakeAssetStore store;
        // Makes the fake store's picture writing fail with this message, which must reach the
        // problems unchanged. Importing a file whole isn't affected, as the last step shows.
        store.writeFailure = QStringLiteral("The picture couldn't be saved as “x.png” (No space left on device).");
        PackImporter importer(store);
        PackImporter::MediaState media;
        QStringList problems;
        const QString frame = picture(QStringLiteral("frame.png"));
        QVERIFY(!importer.importMedia(frame, QRectF(0, 0, 10, 10), true, problems, media));
        QCOMPARE(problems, QStringList{store.writeFailure});
        QVERIFY(media.written.isEmpty());
        QVERIFY(store.held.isEmpty());
        // The asset of the failed write is removed once and its hold given up, so no part of a
        // picture stays behind.
        QCOMPARE(store.removed.size(), 1);
        // The same picture uncropped is other media and still imports.
        QVERIFY(importer.importMedia(frame, std::nullopt, true, problems, media));
        // Still the one message from the failed crop.
        QCOMPARE(problems.size(), 1);
    }

    void mediaKeys()
    {
        // A key is the path, a bar and the crop. Without a crop nothing follows the bar, so whole
        // and cropped media never share an entry.
        QCOMPARE(PackImporter::mediaKey(QStringLiteral("/p/a.png"), std::nullopt), QStringLiteral("/p/a.png|"));
        // 0.6 appears with 17 significant digits, enough to tell any two doubles apart, so crops
        // that differ by a hair keep separate keys.
        QCOMPARE(PackImporter::mediaKey(QStringLiteral("/p/a.png"), QRectF(10.4, 0.6, 100.2, 50)),
                 QStringLiteral("/p/a.png|10.4,0.59999999999999998,100.2,50"));
        QVERIFY(PackImporter::mediaKey(QStringLiteral("/p/a.png"), QRectF(0, 0, 1, 2))
                != PackImporter::mediaKey(QStringLiteral("/p/a.png"), QRectF(0, 0, 2, 1)));
    }

    // The real store: a cropped PNG asset, and a WebM converted once for two
    // items. Assets stay held until the run lets them go.
    void realStore()
    {
        QTemporaryDir base;
        TemplateStore store(base.path(), base.filePath(QStringLiteral("resources")));
        // The lambda refers to the store, which therefore has to outlive the library.
        AssetLibrary library([&](const QString &id) { return store.assetURL(id); });
        TemplateStoreAssets assets(store, library);
        PackImporter importer(assets);
        PackImporter::MediaState media;
        QStringList problems;

        const auto cropped = importer.importMedia(picture(QStringLiteral("frame.png")), QRectF(10.4, 0.6, 100.2, 50),
                                                  true, problems, media);
        QVERIFY2(cropped, qPrintable(problems.join(u'\n')));
        const QString pictureID = *assetOf(cropped->content);
        QVERIFY(pictureID.endsWith(QLatin1String(".png")));
        QCOMPARE(cropped->size, QSizeF(101, 51));
        // Decodes the stored file itself, so the check covers what was written to disk and not
        // just the size that importMedia() reports.
        ImageDecoder decoder(*store.assetURL(pictureID));
        const auto frame = decoder.frame(0);
        QVERIFY(frame);
        QVERIFY(showsPart(frame->image, QRect(10, 0, 101, 51)));

        const QString webm = QStringLiteral(QUORVEL_SOURCE_ROOT "/tests/media/data/opaque.webm");
        const auto looping = importer.importMedia(webm, std::nullopt, true, problems, media);
        const auto once = importer.importMedia(webm, std::nullopt, false, problems, media);
        // Prints the collected problems if an import failed, since the empty result doesn't say
        // why.
        QVERIFY2(looping && once, qPrintable(problems.join(u'\n')));
        QCOMPARE(media.converted, 1);
        const QString videoID = *assetOf(looping->content);
        QCOMPARE(*assetOf(once->content), videoID);
        QVERIFY(videoID.endsWith(QLatin1String(".mov")));
        QCOMPARE(looping->size, QSizeF(64, 64));
        // Assets are listed in the order they were written, the picture before the video, and the
        // video once although two items use it.
        QCOMPARE(media.written, (QStringList{pictureID, videoID}));
        QCOMPARE(QDir(store.assetsURL()).entryList(QDir::Files).size(), 2);

        // The store's own message reaches the problems, and nothing is left.
        const QString broken = file(QStringLiteral("broken.webm"), "not a video");
        // The suffix sends the file to the converter, which can't read it. The count of
        // conversions stays at 1, because a failed one doesn't count.
        QVERIFY(!importer.importMedia(broken, std::nullopt, true, problems, media));
        QCOMPARE(problems, QStringList{"“broken.webm” isn't a WebM video Quorvel can read."});
        QCOMPARE(media.converted, 1);
        // Hidden files are listed too, so a partly written one would be noticed.
        QCOMPARE(QDir(store.assetsURL()).entryList(QDir::Files | QDir::Hidden).size(), 2);

        // Held, the new assets survive a sweep that no template keeps them from…
        store.removeUnusedAssets({});
        QCOMPARE(QDir(store.assetsURL()).entryList(QDir::Files).size(), 2);
        // …and once released they are ordinary unused assets.
        for (const QString &id : media.written)
            store.releaseAsset(id);
        // No template names the two assets and their holds are gone, so this sweep removes what
        // the one before had to keep.
        store.removeUnusedAssets({});
        QCOMPARE(QDir(store.assetsURL()).entryList(QDir::Files).size(), 0);
    }
};

// Pictures are decoded with Qt's image readers, which need a GUI application.
QTEST_MAIN(TestPackMedia)
#include "tst_packmedia.moc"
