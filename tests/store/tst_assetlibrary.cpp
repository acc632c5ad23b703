/*
 * Tests how picture files become still images and animations: frame counts, delays, APNG
 * composition, fallback, size limits, memory budget, orientation and use from several threads. A
 * typical test builds file bytes with the helpers from TestPictures.h, writes them to one
 * temporary folder shared by the whole run, then asks a fresh AssetLibrary about the file by its
 * name. Composition, damage and size refusal are checked on ImageDecoder itself, and the timing
 * arithmetic on AnimatedImage objects built by hand. The tests that depend on a missing file use
 * names that no other test writes, since files stay in the folder from one test to the next.
 */
#include "Quorvel/store/AssetLibrary.h"
#include "Quorvel/store/ImageDecoder.h"

#include "tests/store/TestPictures.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace quorvel;
using namespace testpictures;

// QTest passes data columns through Qt's meta-type system, so the vector type of the "delays"
// column is declared to it here, at global scope.
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// A library whose identifiers are file names in one folder.
AssetLibrary libraryIn(const QString &folder, qint64 budget = AssetLibrary::defaultAnimationByteBudget)
{
    // The lambda captures the folder by value because the library calls it after libraryIn has
    // returned, when the reference parameter may be gone.
    return AssetLibrary(
        [folder](const QString &id) -> std::optional<QString> {
            const QString path = folder + QLatin1Char('/') + id;
            // Existence is looked up at every call, so a file written after the library was made
            // can still be found. missingAssetCountIsRemembered relies on this.
            if (!QFileInfo::exists(path))
                return std::nullopt;
            return path;
        },
        budget);
}

QByteArray threeFrameGif()
{
    // The delays are in GIF's unit, hundredths of a second. 5 is kept as 0.05 s, while 0 and 1 lie
    // below 0.02 s and are expected to come out as 0.1 s.
    return gif(QSize(4, 3), {0, 1, 2}, {0, 5, 1});
}

QColor pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

} // namespace

// QTest finds the tests through the private slots. A slot named like a test with _data added runs
// before it and supplies its rows; init runs before every test function and again for each row.
class TestAssetLibrary : public QObject {
    Q_OBJECT
private slots:
    void init();

    void frameCountsAndDelays_data();
    void frameCountsAndDelays();
    void gifFramesShowTheirColours();
    void timingOfAnAnimation();
    void frameAtTime_data();
    void frameAtTime();
    void tinyTotalDelayKeepsAPositiveDuration();
    void longAnimationStopsAt400Frames();
    void apngComposition_data();
    void apngComposition();
    void brokenApngFallsBackToItsDefaultImage();
    void apngBreakingTheAnimationRulesShowsItsDefaultImage_data();
    void apngBreakingTheAnimationRulesShowsItsDefaultImage();
    void damagedAnimatedPngsAreSafe();
    void missingAssetCountIsRemembered();
    void stillPictureIsNoAnimation();
    void undecodableFilesGiveNothing_data();
    void undecodableFilesGiveNothing();
    void oversizedPicturesAreRefused_data();
    void oversizedPicturesAreRefused();
    void framesPastTheBudgetAreDecodedWhenShown();
    void exifOrientationIsApplied();
    void concurrentUseGivesOneAnswer();
    void heicDecodes_data();
    void heicDecodes();

private:
    // Lives as long as the test object and deletes the folder at the end. Tests that reuse a name
    // such as three.gif overwrite the earlier file.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // QVERIFY leaves the function it stands in with a plain return, which is why this returns void
    // and not a success flag.
    void put(const QString &name, const QByteArray &bytes) { QVERIFY(writeFile(path(name), bytes)); }
};

void TestAssetLibrary::init()
{
    QVERIFY(m_dir.isValid());
}

void TestAssetLibrary::frameCountsAndDelays_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("frames");
    QTest::addColumn<std::vector<double>>("delays");

    QTest::newRow("gif, delays 0, 0.05, 0.01")
        << "three.gif" << threeFrameGif() << 3 << std::vector<double>{0.1, 0.05, 0.1};
    QTest::newRow("gif without timing") << "untimed.gif" << gif(QSize(2, 2), {0, 1}, {std::nullopt, std::nullopt}) << 2
                                        << std::vector<double>{0.1, 0.1};
    QTest::newRow("gif 0.07") << "seventy.gif" << gif(QSize(2, 2), {0, 1}, {7, 7}) << 2
                              << std::vector<double>{0.07, 0.07};

    // The numbers after each picture are x, y, delay numerator, delay denominator, dispose and
    // blend. A denominator of 0 counts as 100, so 3/0 gives 0.03 s, and 4/100 gives 0.04 s.
    const QSize s(6, 4);
    std::vector<ApngFrame> frames{{solid(s, Qt::red), 0, 0, 1, 10, 0, 0},
                                  {solid(s, Qt::green), 0, 0, 4, 100, 0, 0},
                                  {solid(s, Qt::blue), 0, 0, 3, 0, 0, 0}};
    QTest::newRow("apng, 1/10, 4/100, 3/0")
        << "three.png" << apng(s, frames) << 3 << std::vector<double>{0.1, 0.04, 0.03};
    // The earlier row already holds its finished bytes, so changing the vector here leaves it
    // alone. 1/1000 s is below 0.02 s and is therefore expected as 0.1 s, the same rule as for
    // GIF.
    frames[1].delayNum = 1;
    frames[1].delayDen = 1000;
    QTest::newRow("apng, a delay below 0.02")
        << "fast.png" << apng(s, frames) << 3 << std::vector<double>{0.1, 0.1, 0.03};

    QFile webp(QStringLiteral(QUORVEL_TEST_DATA "/animated.webp"));
    // If the sample can't be opened, QVERIFY returns here and the rows below are not added.
    QVERIFY(webp.open(QIODevice::ReadOnly));
    QTest::newRow("animated webp") << "animated.webp" << webp.readAll() << 3 << std::vector<double>{0.08, 0.08, 0.08};
    QTest::newRow("png of one frame") << "still.png" << encoded(solid(s, Qt::red), "PNG") << 1 << std::vector<double>{};
    QTest::newRow("webp of one frame") << "still.webp" << encoded(solid(s, Qt::red), "WEBP") << 1
                                       << std::vector<double>{};
}

void TestAssetLibrary::frameCountsAndDelays()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, frames);
    QFETCH(std::vector<double>, delays);
    put(name, bytes);
    AssetLibrary library = libraryIn(m_dir.path());

    // A fresh library for each row means that the answers come from this file and not from a cache
    // filled by an earlier row.
    QCOMPARE(library.frameCount(name), frames);
    QCOMPARE(library.isAnimated(name), frames > 1);
    QVERIFY(!library.image(name).isNull());
    const auto animation = library.animation(name);
    // A file of one frame still has an image but gives a null animation, so there are no delays to
    // compare and the column is left empty.
    if (frames < 2) {
        QVERIFY(!animation);
        return;
    }
    QVERIFY(animation);
    QCOMPARE(animation->frameCount(), frames);
    // Comparing the sizes first keeps the index in the loop below within both vectors.
    QCOMPARE(animation->delays().size(), delays.size());
    for (size_t i = 0; i < delays.size(); ++i)
        QVERIFY2(std::abs(animation->delays()[i] - delays[i]) < 1e-9,
                 qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(animation->delays()[i])));
    QCOMPARE(library.animation(name), animation); // cached, the same object
}

void TestAssetLibrary::gifFramesShowTheirColours()
{
    put(QStringLiteral("three.gif"), threeFrameGif());
    AssetLibrary library = libraryIn(m_dir.path());
    const auto animation = library.animation(QStringLiteral("three.gif"));
    QVERIFY(animation);
    for (int i = 0; i < 3; ++i) {
        const QImage frame = animation->frame(i);
        QCOMPARE(frame.size(), QSize(4, 3));
        // The last pixel of the 4 x 3 picture, (3, 2), shows that a frame is filled to its far
        // corner. The first frame is also checked through image() below, at the opposite corner.
        QCOMPARE(frame.pixel(3, 2), gifColour(i));
    }
    QCOMPARE(library.image(QStringLiteral("three.gif")).pixel(0, 0), gifColour(0));
}

void TestAssetLibrary::timingOfAnAnimation()
{
    // Null pictures are enough here, because starts, duration and frame index follow from the
    // delays alone.
    const AnimatedImage animation({QImage(), QImage(), QImage()}, {0.1, 0.05, 0.1});
    // The starts are the running sum of the delays: 0, then 0.1, then 0.1 + 0.05. In double
    // arithmetic that last sum is 0.15000000000000002, and comparing the vectors is exact, so the
    // literal has to be written this way.
    QCOMPARE(animation.starts(), (std::vector<double>{0, 0.1, 0.15000000000000002}));
    QVERIFY(std::abs(animation.duration() - 0.25) < 1e-12);
}

void TestAssetLibrary::frameAtTime_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("index");
    // The frames start at 0, 0.1 and 0.15 and the loop lasts 0.25. So 1.12 less four rounds is
    // 0.12, in frame 1, and -0.05 plus one round is 0.2, in frame 2. Times that are not finite
    // have no place in the loop and give frame 0.
    QTest::newRow("start") << 0.0 << 0;
    QTest::newRow("on the second start") << 0.1 << 1;
    QTest::newRow("1.12 wraps to 0.12") << 1.12 << 1;
    QTest::newRow("-0.05 wraps to 0.2") << -0.05 << 2;
    QTest::newRow("the duration wraps to 0") << 0.25 << 0;
    QTest::newRow("just before the end") << 0.2499 << 2;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0;
}

void TestAssetLibrary::frameAtTime()
{
    QFETCH(double, t);
    QFETCH(int, index);
    const AnimatedImage animation({QImage(), QImage(), QImage()}, {0.1, 0.05, 0.1});
    QCOMPARE(animation.frameIndex(t), index);
}

void TestAssetLibrary::tinyTotalDelayKeepsAPositiveDuration()
{
    // The delays add up to 0.003, but the duration has a floor of 0.01. AnimatedImage takes short
    // delays as they are: had it raised them to 0.1, as happens to delays read from files, the
    // duration would be 0.2.
    const AnimatedImage animation({QImage(), QImage()}, {0.001, 0.002});
    QCOMPARE(animation.duration(), 0.01);
    QCOMPARE(animation.frameIndex(0.0005), 0);
    // Past the sum of the delays but inside the duration: the last frame holds.
    QCOMPARE(animation.frameIndex(0.005), 1);
}

void TestAssetLibrary::longAnimationStopsAt400Frames()
{
    std::vector<int> colours(500);
    std::vector<std::optional<int>> delays(500);
    for (int i = 0; i < 500; ++i) {
        colours[size_t(i)] = i % 4;
        // Delays of 2, 3 and 4 hundredths stay at or above 0.02 s, so none is replaced by 0.1 and
        // the expected sum below can be worked out from the same formula.
        delays[size_t(i)] = 2 + i % 3;
    }
    put(QStringLiteral("long.gif"), gif(QSize(1, 1), colours, delays));
    AssetLibrary library = libraryIn(m_dir.path());
    // frameCount tells what the file holds, while the animation is cut at 400 frames, so the two
    // numbers differ on purpose.
    QCOMPARE(library.frameCount(QStringLiteral("long.gif")), 500);
    const auto animation = library.animation(QStringLiteral("long.gif"));
    QVERIFY(animation);
    QCOMPARE(animation->frameCount(), 400);
    // The sum covers the kept frames alone: 133 groups of 2 + 3 + 4 plus one more 2 make 1199
    // hundredths, or 11.99 s. All 500 frames would last 14.99 s.
    double sum = 0;
    for (int i = 0; i < 400; ++i)
        sum += (2 + i % 3) / 100.0;
    QVERIFY(std::abs(animation->duration() - sum) < 1e-9);
}

void TestAssetLibrary::apngComposition_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");

    const QSize canvas(8, 8);
    const QColor red(Qt::red), blue(Qt::blue), clear(0, 0, 0, 0);
    const QColor halfGreen(0, 255, 0, 128);
    // The dispose value belongs to the first frame and the blend value to the second, so frame 1
    // shows the effect of both. Dispose 0 leaves the canvas, 1 clears the frame's area and 2
    // restores it; blend 0 replaces pixels and 1 draws over them. The second frame covers x and y
    // from 2 to 5, so (3, 3) lies inside it and (0, 0) outside.
    auto frames = [&](quint8 dispose, quint8 blend) {
        return std::vector<ApngFrame>{{solid(canvas, red), 0, 0, 1, 10, dispose, 0},
                                      {solid(QSize(4, 4), halfGreen), 2, 2, 1, 10, 0, blend},
                                      {solid(QSize(2, 2), blue), 6, 6, 1, 10, 0, 1}};
    };
    // A half-transparent green drawn over red.
    const QImage over = [&] {
        // Letting QPainter do the blend gives the expected colour the rounding of a real drawing,
        // near red 127 and green 128, with full alpha.
        QImage image = solid(QSize(1, 1), red);
        QPainter p(&image);
        p.fillRect(0, 0, 1, 1, halfGreen);
        return image;
    }();

    QTest::newRow("offset frame blends over")
        << apng(canvas, frames(0, 1)) << 1 << QPoint(3, 3) << over.pixelColor(0, 0);
    QTest::newRow("outside the offset frame") << apng(canvas, frames(0, 1)) << 1 << QPoint(0, 0) << red;
    // The expected colour is read back from a picture, so it includes any rounding that storing a
    // half-transparent colour brings.
    QTest::newRow("source blend replaces")
        << apng(canvas, frames(0, 0)) << 1 << QPoint(3, 3) << solid(QSize(1, 1), halfGreen).pixelColor(0, 0);
    QTest::newRow("dispose to background clears") << apng(canvas, frames(1, 1)) << 1 << QPoint(0, 0) << clear;
    QTest::newRow("dispose to background, frame drawn on clear")
        << apng(canvas, frames(1, 0)) << 1 << QPoint(3, 3) << solid(QSize(1, 1), halfGreen).pixelColor(0, 0);

    // The second frame goes back to what was there before it.
    std::vector<ApngFrame> previous{{solid(canvas, red), 0, 0, 1, 10, 0, 0},
                                    {solid(QSize(4, 4), blue), 2, 2, 1, 10, 2, 0},
                                    {solid(QSize(1, 1), blue), 7, 7, 1, 10, 0, 0}};
    // The second frame's dispose takes effect after it has been shown: at the same point frame 1
    // is still blue, and frame 2, which touches just (7, 7), uncovers the red again.
    QTest::newRow("dispose to previous, while shown") << apng(canvas, previous) << 1 << QPoint(3, 3) << blue;
    QTest::newRow("dispose to previous, restored") << apng(canvas, previous) << 2 << QPoint(3, 3) << red;
    // The first frame has nothing before it: "previous" clears it.
    previous[0].dispose = 2;
    QTest::newRow("dispose to previous on the first frame") << apng(canvas, previous) << 1 << QPoint(0, 0) << clear;

    // The separate green default image is not part of the animation, so frame 0 has to be the blue
    // one. Green at this point would mean that the default image was counted as a frame.
    std::vector<ApngFrame> animated{{solid(canvas, blue), 0, 0, 1, 10, 0, 0}, {solid(canvas, red), 0, 0, 1, 10, 0, 0}};
    QTest::newRow("default image outside the animation")
        << apng(canvas, animated, solid(canvas, Qt::green)) << 0 << QPoint(4, 4) << blue;
}

void TestAssetLibrary::apngComposition()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, frame);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    put(QStringLiteral("a.png"), bytes);
    ImageDecoder decoder(path(QStringLiteral("a.png")));
    // A file whose animation was rejected would report one frame. Checking the count first tells
    // such a fallback apart from wrong composition.
    QVERIFY(decoder.frameCount() >= 2);
    // The row's frame is asked for directly, without its predecessors, so the decoder itself has
    // to bring the canvas to the state those earlier frames leave.
    const auto decoded = decoder.frame(frame);
    QVERIFY(decoded);
    // A decoded frame has the size of the canvas, even where the stored frame is a 4 x 4 or
    // smaller patch.
    QCOMPARE(decoded->image.size(), QSize(8, 8));
    const QColor got = pixel(decoded->image, at.x(), at.y());
    // Two steps of tolerance per channel allow for rounding when half-transparent colours are
    // blended or stored.
    QVERIFY2(std::abs(got.red() - expected.red()) <= 2 && std::abs(got.green() - expected.green()) <= 2
                 && std::abs(got.blue() - expected.blue()) <= 2 && std::abs(got.alpha() - expected.alpha()) <= 2,
             qPrintable(
                 QStringLiteral("got %1, expected %2").arg(got.name(QColor::HexArgb), expected.name(QColor::HexArgb))));
}

void TestAssetLibrary::brokenApngFallsBackToItsDefaultImage()
{
    const QSize canvas(4, 4);
    // The second frame reaches past the canvas.
    QByteArray bytes = apng(canvas, {{solid(canvas, Qt::red)}, {solid(canvas, Qt::blue), 2, 2}});
    put(QStringLiteral("broken.png"), bytes);
    AssetLibrary library = libraryIn(m_dir.path());
    // One bad frame discards the whole animation, including the sound first frame's role in it.
    // What is left is a still picture: count 1, no animation, and the red default image.
    QCOMPARE(library.frameCount(QStringLiteral("broken.png")), 1);
    QVERIFY(!library.animation(QStringLiteral("broken.png")));
    QCOMPARE(library.image(QStringLiteral("broken.png")).pixelColor(0, 0), QColor(Qt::red));
}

namespace {

// Edits of a valid animation's chunks.
using ChunkEdit = std::function<void(std::vector<PngChunk> &)>;

// Finds the nth chunk of a type, counting from 0, or gives -1. nth is lowered only on a matching
// type, since && stops before it otherwise: with nth 1 the first match lowers it to 0 and the
// second is returned. Callers use the result as an index unchecked, so an edit may ask only for
// chunks that are there.
qsizetype indexOf(const std::vector<PngChunk> &chunks, const char *type, int nth = 0)
{
    for (qsizetype i = 0; i < qsizetype(chunks.size()); ++i) {
        if (chunks[size_t(i)].type == type && nth-- == 0)
            return i;
    }
    return -1;
}

// Overwrites the first four bytes in PNG's big-endian order, so 5 becomes 0, 0, 0, 5. Those bytes
// are the frame count in acTL and the sequence number in fcTL and fdAT. The data must already hold
// at least four bytes.
void setU32(QByteArray &data, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        data[i] = char(value >> (24 - 8 * i));
}

// Numbers the fcTL and fdAT chunks 0, 1, 2, … again, so that an edit shows
// only the fault it is about.
void renumber(std::vector<PngChunk> &chunks)
{
    quint32 sequence = 0;
    for (PngChunk &c : chunks) {
        if (c.type == "fcTL" || c.type == "fdAT")
            setU32(c.data, sequence++);
    }
}

} // namespace

// Lets an edit travel through a test data column. It stands outside the unnamed namespace because
// the macro specialises a Qt template, which has to happen at global scope.
Q_DECLARE_METATYPE(ChunkEdit)

void TestAssetLibrary::apngBreakingTheAnimationRulesShowsItsDefaultImage_data()
{
    QTest::addColumn<ChunkEdit>("edit");
    QTest::addColumn<int>("frames"); // 1: the default image alone

    // The empty edit is the control: it shows that taking the file apart and putting it together
    // again keeps all three frames, so the fallback in the other rows comes from their edits.
    QTest::newRow("valid") << ChunkEdit([](std::vector<PngChunk> &) {}) << 3;
    const auto setFrameCount = [](quint32 count) {
        return ChunkEdit([count](std::vector<PngChunk> &c) { setU32(c[size_t(indexOf(c, "acTL"))].data, count); });
    };
    QTest::newRow("acTL counts more frames") << setFrameCount(4) << 1;
    QTest::newRow("acTL counts fewer frames") << setFrameCount(2) << 1;
    QTest::newRow("acTL counts no frames") << setFrameCount(0) << 1;
    QTest::newRow("second acTL") << ChunkEdit([](std::vector<PngChunk> &c) {
        const qsizetype at = indexOf(c, "acTL");
        c.insert(c.begin() + at + 1, c[size_t(at)]);
    }) << 1;
    // Removes the third frame's fcTL. After renumbering, the sequence runs from 0 to 3 without a
    // gap, and the fault left is that acTL announces three frames while two fcTL chunks remain.
    QTest::newRow("missing fcTL") << ChunkEdit([](std::vector<PngChunk> &c) {
        c.erase(c.begin() + indexOf(c, "fcTL", 2));
        renumber(c);
    }) << 1;
    // The acTL count is raised to 4 to match the four fcTL chunks and the numbers are made gapless
    // again. What stays wrong is an fcTL followed by another one, with no frame data between them.
    QTest::newRow("repeated fcTL") << ChunkEdit([](std::vector<PngChunk> &c) {
        const qsizetype at = indexOf(c, "fcTL", 1);
        c.insert(c.begin() + at + 1, c[size_t(at)]);
        setU32(c[size_t(indexOf(c, "acTL"))].data, 4);
        renumber(c);
    }) << 1;
    // Swaps the sequence numbers of the two fdAT chunks and leaves their data in place, so the
    // file reads 0, 1, 4, 3, 2. The references stay valid because nothing is inserted or erased,
    // and the first number is copied before it is overwritten.
    QTest::newRow("fdAT numbers out of order") << ChunkEdit([](std::vector<PngChunk> &c) {
        QByteArray &first = c[size_t(indexOf(c, "fdAT", 0))].data, &second = c[size_t(indexOf(c, "fdAT", 1))].data;
        const QByteArray number = first.left(4);
        first.replace(0, 4, second.left(4));
        second.replace(0, 4, number);
    }) << 1;
    // The last fdAT has number 4 in the valid file; with 5 the sequence reads 0, 1, 2, 3, 5.
    QTest::newRow("a gap in the numbers")
        << ChunkEdit([](std::vector<PngChunk> &c) { setU32(c[size_t(indexOf(c, "fdAT", 1))].data, 5); }) << 1;
    QTest::newRow("numbers from 1") << ChunkEdit([](std::vector<PngChunk> &c) {
        // renumber starts at 0, so this row needs its own loop to number the five chunks from 1 to
        // 5.
        quint32 sequence = 1;
        for (PngChunk &chunk : c) {
            if (chunk.type == "fcTL" || chunk.type == "fdAT")
                setU32(chunk.data, sequence++);
        }
    }) << 1;
    // Moves the second frame's fcTL and fdAT in front of IDAT. Both are copied before they are
    // erased, and since both lie behind IDAT, its index stays right after the erasing. Renumbering
    // then leaves the chunk order as the fault.
    QTest::newRow("frame data before the image data") << ChunkEdit([](std::vector<PngChunk> &c) {
        const qsizetype idat = indexOf(c, "IDAT");
        const PngChunk control = c[size_t(indexOf(c, "fcTL", 1))], data = c[size_t(indexOf(c, "fdAT", 0))];
        c.erase(c.begin() + indexOf(c, "fdAT", 0));
        c.erase(c.begin() + indexOf(c, "fcTL", 1));
        c.insert(c.begin() + idat, {control, data});
        renumber(c);
    }) << 1;
}

// The animation rules of the format, one broken at a time: the file shows
// its default image, as a viewer that knows no animation would.
void TestAssetLibrary::apngBreakingTheAnimationRulesShowsItsDefaultImage()
{
    QFETCH(ChunkEdit, edit);
    QFETCH(int, frames);
    const QSize canvas(4, 4);
    std::vector<PngChunk> chunks = pngChunks(
        apng(canvas, {{solid(canvas, Qt::red)}, {solid(canvas, Qt::blue)}, {solid(QSize(2, 2), Qt::green), 1, 1}}));
    // The edits pick chunks by type and position, so they depend on exactly this layout. A change
    // in what apng() writes shows up here and not as a puzzling failure in one of the edits.
    QCOMPARE(int(chunks.size()), 9); // IHDR acTL fcTL IDAT fcTL fdAT fcTL fdAT IEND
    edit(chunks);
    put(QStringLiteral("edited.png"), pngFromChunks(chunks));
    AssetLibrary library = libraryIn(m_dir.path());
    QCOMPARE(library.frameCount(QStringLiteral("edited.png")), frames);
    QCOMPARE(bool(library.animation(QStringLiteral("edited.png"))), frames > 1);
    // Red is right for the valid row as well, because the first frame and the default image share
    // the one IDAT chunk.
    QCOMPARE(library.image(QStringLiteral("edited.png")).pixelColor(0, 0), QColor(Qt::red));
}

void TestAssetLibrary::damagedAnimatedPngsAreSafe()
{
    // Seeded damage to lengths, sizes, offsets and data of a small animation;
    // every variant must decode or fail cleanly (the sanitizers watch).
    const QSize canvas(6, 5);
    const QByteArray original = apng(canvas,
                                     {{solid(canvas, Qt::red), 0, 0, 1, 10, 2, 0},
                                      {solid(QSize(3, 2), Qt::blue), 2, 1, 1, 10, 1, 1},
                                      {solid(QSize(2, 2), Qt::green), 4, 3, 1, 10, 0, 0}});
    // The fixed seed gives the same 300 variants in every run, so a failure can be repeated.
    QRandomGenerator random(4711);
    const QString file = path(QStringLiteral("damaged.png"));
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = original;
        // One to four bytes are changed, and every fifth round, 60 in all, also cuts the file to a
        // random shorter length, which may be 0.
        const int changes = 1 + int(random.bounded(4));
        for (int c = 0; c < changes; ++c)
            bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        if (round % 5 == 0)
            bytes.truncate(random.bounded(int(bytes.size())));
        QVERIFY(writeFile(file, bytes));
        ImageDecoder decoder(file);
        const int count = decoder.frameCount();
        // Damage can turn the frame count into a huge number, so at most eight frames are tried. A
        // frame that gives nothing is accepted; one that decodes has to respect the side limit.
        for (int i = 0; i < std::min(count, 8); ++i) {
            if (const auto frame = decoder.frame(i))
                QVERIFY(frame->image.width() <= ImageDecoder::maxSide
                        && frame->image.height() <= ImageDecoder::maxSide);
        }
    }
}

void TestAssetLibrary::missingAssetCountIsRemembered()
{
    AssetLibrary library = libraryIn(m_dir.path());
    const QString id = QStringLiteral("later.gif");
    // These questions have to come before the file is written: they make the library store a frame
    // count of 0 for this name. Once the file exists, the count and the animation keep that
    // answer, while image() tries again and succeeds.
    QVERIFY(library.image(id).isNull());
    QVERIFY(!library.animation(id));
    QCOMPARE(library.frameCount(id), 0);
    put(id, threeFrameGif());
    QCOMPARE(library.frameCount(id), 0);
    QVERIFY(!library.animation(id));
    QVERIFY(!library.image(id).isNull()); // failures of the first frame are not kept
}

void TestAssetLibrary::stillPictureIsNoAnimation()
{
    put(QStringLiteral("still.png"), encoded(solid(QSize(3, 2), Qt::blue), "PNG"));
    AssetLibrary library = libraryIn(m_dir.path());
    QVERIFY(!library.isAnimated(QStringLiteral("still.png")));
    QVERIFY(!library.animation(QStringLiteral("still.png")));
    const QImage image = library.image(QStringLiteral("still.png"));
    QCOMPARE(image.size(), QSize(3, 2));
    // The library hands out premultiplied ARGB even for a picture without transparency, so code
    // that draws it can count on one format here.
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(image.pixelColor(2, 1), QColor(Qt::blue));
}

void TestAssetLibrary::undecodableFilesGiveNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray png = encoded(solid(QSize(16, 16), Qt::red), "PNG");
    QTest::newRow("text") << QByteArray("just some words");
    // Half the file still carries a valid signature and header, so the failure has to be noticed
    // while the pixel data is read.
    QTest::newRow("truncated png") << png.left(png.size() / 2);
    QByteArray damaged = png;
    // The PNG signature and IHDR chunk take the first 33 bytes and the closing IEND chunk the last
    // 12. Both survive, so the file still states a proper size and ends correctly around ruined
    // contents.
    for (qsizetype i = 40; i < damaged.size() - 12; ++i)
        damaged[i] = char(0x5a);
    QTest::newRow("damaged png data") << damaged;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("gif header only") << QByteArray("GIF89a");
}

void TestAssetLibrary::undecodableFilesGiveNothing()
{
    QFETCH(QByteArray, bytes);
    // The rows that hold plain text or a GIF header are stored under the .png name too, so the
    // name alone must not lead to a picture.
    put(QStringLiteral("bad.png"), bytes);
    AssetLibrary library = libraryIn(m_dir.path());
    QVERIFY(library.image(QStringLiteral("bad.png")).isNull());
    QVERIFY(!library.animation(QStringLiteral("bad.png")));
}

void TestAssetLibrary::oversizedPicturesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    // The first three rows differ in what is too big. 20000 x 10 is a mere 200,000 pixels, so its
    // long side has to refuse it, while 16000 x 16000 comes to 256 million pixels.
    QTest::newRow("60000 x 60000 png") << pngHeaderOnly(QSize(60000, 60000)) << QSize(60000, 60000);
    QTest::newRow("one side too long") << pngHeaderOnly(QSize(20000, 10)) << QSize(20000, 10);
    QTest::newRow("too many pixels") << pngHeaderOnly(QSize(16000, 16000)) << QSize(16000, 16000);
    QByteArray bigScreen = gif(QSize(1, 1), {0, 1}, {5, 5});
    // Bytes 6 to 9 of a GIF hold the screen's width and height, low byte first. 60000 is 0xEA60,
    // so 0x60 goes before 0xEA. The frames remain 1 x 1, which means that the screen size has to
    // cause the refusal.
    bigScreen[6] = bigScreen[8] = char(60000 & 0xff);
    bigScreen[7] = bigScreen[9] = char(60000 >> 8);
    QTest::newRow("gif on a 60000 x 60000 screen") << bigScreen << QSize(60000, 60000);
    // Here too the pictures are 1 x 1 and the canvas alone is too large.
    QTest::newRow("60000 x 60000 apng") << apng(
        QSize(60000, 60000), {{solid(QSize(1, 1), Qt::red)}, {solid(QSize(1, 1), Qt::red)}},
        solid(QSize(1, 1), Qt::red)) << QSize(60000, 60000);
}

void TestAssetLibrary::oversizedPicturesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    put(QStringLiteral("huge.png"), bytes);
    ImageDecoder decoder(path(QStringLiteral("huge.png")));
    // The frame is asked for before error(), which reports why that attempt failed. The stored
    // size remains available after the refusal.
    QVERIFY(!decoder.frame(0));
    QCOMPARE(decoder.error(), DecodeError::tooLarge);
    QCOMPARE(decoder.storedSize(), size);
    AssetLibrary library = libraryIn(m_dir.path());
    QVERIFY(library.image(QStringLiteral("huge.png")).isNull());
    QVERIFY(!library.animation(QStringLiteral("huge.png")));
}

void TestAssetLibrary::framesPastTheBudgetAreDecodedWhenShown()
{
    std::vector<int> colours{0, 1, 2, 3, 0, 1};
    put(QStringLiteral("six.gif"), gif(QSize(8, 8), colours, {5, 5, 5, 5, 5, 5}));
    const qint64 frameBytes = 8 * 8 * 4;
    // A frame takes 8 x 8 x 4 = 256 bytes, so the budget is 522: two frames fit in 512 bytes, and
    // a third would need 768. The other four frames have to be decoded on request, yet they still
    // count towards frameCount and duration.
    AssetLibrary tight = libraryIn(m_dir.path(), 2 * frameBytes + 10);
    const auto animation = tight.animation(QStringLiteral("six.gif"));
    QVERIFY(animation);
    QCOMPARE(animation->frameCount(), 6);
    QCOMPARE(animation->keptFrameCount(), 2);
    QVERIFY(animation->keptBytes() <= 2 * frameBytes + 10);
    QVERIFY(std::abs(animation->duration() - 0.3) < 1e-9);
    // Out of order, and round again, as a looping layer asks.
    for (int i : {3, 2, 5, 4, 0, 1, 2, 3, 4, 5}) {
        const QImage frame = animation->frame(i);
        QCOMPARE(frame.size(), QSize(8, 8));
        // Neighbouring frames differ in colour, so returning the frame before or after the wanted
        // one would be noticed.
        QCOMPARE(frame.pixel(1, 1), gifColour(colours[size_t(i)]));
    }
    // An index past the last frame gives a null image.
    QVERIFY(animation->frame(6).isNull());
}

void TestAssetLibrary::exifOrientationIsApplied()
{
    // Stored sideways: left half red, right half blue; orientation 6 turns it a
    // quarter clockwise, so red ends up on top.
    QImage sideways(40, 20, QImage::Format_RGB32);
    sideways.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the picture is encoded.
    QPainter(&sideways).fillRect(0, 0, 20, 20, Qt::red);
    put(QStringLiteral("portrait.jpg"), jpegWithOrientation(sideways, 6));
    AssetLibrary library = libraryIn(m_dir.path());
    const QImage upright = library.image(QStringLiteral("portrait.jpg"));
    QCOMPARE(upright.size(), QSize(20, 40));
    // JPEG is lossy, so the colours are tested against wide bounds. The points at y 5 and 35 keep
    // well away from the border between red and blue at y 20.
    QVERIFY(upright.pixelColor(10, 5).red() > 200 && upright.pixelColor(10, 5).blue() < 60);
    QVERIFY(upright.pixelColor(10, 35).blue() > 200 && upright.pixelColor(10, 35).red() < 60);
}

void TestAssetLibrary::concurrentUseGivesOneAnswer()
{
    put(QStringLiteral("three.gif"), threeFrameGif());
    put(QStringLiteral("still.png"), encoded(solid(QSize(5, 5), Qt::red), "PNG"));
    AssetLibrary library = libraryIn(m_dir.path());
    // The jobs bring back plain values and the comparing is done afterwards on the test's own
    // thread, because QCOMPARE returns without a value and could not stand in a lambda that
    // returns an Answer.
    struct Answer {
        int gifCount, stillCount, missingCount, animationFrames;
        QRgb still;
    };
    // The number of entries is what matters, not their values: it makes 16 calls that share one
    // library whose caches start empty.
    QList<int> jobs(16);
    // blockingMapped returns after every job is done, so the lambda may hold the local library by
    // reference. A null animation is reported as -1, which can't be mistaken for a frame count.
    const QList<Answer> answers = QtConcurrent::blockingMapped(jobs, [&](int) {
        const auto animation = library.animation(QStringLiteral("three.gif"));
        return Answer{library.frameCount(QStringLiteral("three.gif")), library.frameCount(QStringLiteral("still.png")),
                      library.frameCount(QStringLiteral("none.png")), animation ? animation->frameCount() : -1,
                      library.image(QStringLiteral("still.png")).pixel(0, 0)};
    });
    for (const Answer &a : answers) {
        QCOMPARE(a.gifCount, 3);
        QCOMPARE(a.stillCount, 1);
        QCOMPARE(a.missingCount, 0);
        QCOMPARE(a.animationFrames, 3);
        QCOMPARE(a.still, qRgb(255, 0, 0));
    }
}

void TestAssetLibrary::heicDecodes_data()
{
    QTest::addColumn<QByteArray>("majorBrand");
    QTest::addColumn<bool>("compatibleHeic");
    QTest::newRow("heic") << QByteArray("heic") << true;
    // As libheif's own sample photos and many cameras write them.
    QTest::newRow("mif1, compatible with heic") << QByteArray("mif1") << true;
    // Even without heic among the compatible brands the file is expected to decode like the other
    // two rows.
    QTest::newRow("mif1 only") << QByteArray("mif1") << false;
}

void TestAssetLibrary::heicDecodes()
{
    QFETCH(QByteArray, majorBrand);
    QFETCH(bool, compatibleHeic);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(0, 0, 64, 24, Qt::red);
    const QByteArray encoded = heic(picture);
    // An empty result means that no HEVC encoder was found. The row is then skipped, since
    // decoding can't be tested without a file to decode.
    if (encoded.isEmpty())
        QSKIP("libheif has no HEVC encoder on this machine");
    const QByteArray bytes = withBrands(encoded, majorBrand.constData(), compatibleHeic);
    QVERIFY(!bytes.isEmpty());
    put(QStringLiteral("photo.heic"), bytes);
    AssetLibrary library = libraryIn(m_dir.path());
    QCOMPARE(library.frameCount(QStringLiteral("photo.heic")), 1);
    const QImage image = library.image(QStringLiteral("photo.heic"));
    QCOMPARE(image.size(), QSize(64, 48));
    // HEVC is lossy as well, hence the wide bounds and the points at y 6 and 42, far from the
    // colour border at y 24.
    QVERIFY(image.pixelColor(32, 6).red() > 200 && image.pixelColor(32, 6).blue() < 60);
    QVERIFY(image.pixelColor(32, 42).blue() > 200 && image.pixelColor(32, 42).red() < 60);
}

// The .moc file has to be included after the class because a Q_OBJECT class defined in a .cpp file
// gets its meta-object code that way, and QTest needs it to find the test slots.
QTEST_MAIN(TestAssetLibrary)
#include "tst_assetlibrary.moc"
